// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/ui/quantitation_window.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "core/safe_file.h"
#include "platform/prompts.h"
#include "quant/csv_text.h"
#include "quant/result_tables.h"
#include "quant/run_files.h"
#include "quant/run_peaks.h"
#include "quant/table_file.h"
#include "quant/ui/calibration_plot.h"
#include "quant/ui/results_pdf.h"

namespace velmor {

namespace {

constexpr const char* kCaption = "Quantitation";
const QStringList kTableFilters{"Sample tables (*.samples.csv)", "CSV files (*.csv)",
                                "All files (*)"};

QString q(const std::string& text) { return QString::fromStdString(text); }
std::string s(const QString& text) { return text.toStdString(); }

// A problem of the table as the view shows it: rows, not lines of a file.
QString rowText(const TableError& err) {
    TableError shown = err;
    shown.line = 0;
    const QString rest = q(shown.text());
    if (err.line <= 0) return rest;
    return (err.column.empty() ? QObject::tr("Row %1: %2") : QObject::tr("Row %1, %2"))
        .arg(err.line)
        .arg(rest);
}

QPushButton* button(QLayout* layout, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    layout->addWidget(b);
    return b;
}

}  // namespace

QuantitationWindow::QuantitationWindow(QuantRunSource& source, Prompts& prompts, QWidget* owner)
    : QWidget(owner, Qt::Window), source_(source), prompts_(prompts) {
    setWindowTitle(tr(kCaption));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1100, 720);

    auto* top = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    auto* load = button(buttons, tr("&Load table..."), this);
    auto* save = button(buttons, tr("&Save table"), this);
    auto* saveAs = button(buttons, tr("Save table &as..."), this);
    auto* add = button(buttons, tr("Add &row"), this);
    auto* remove = button(buttons, tr("Re&move rows"), this);
    buttons->addSpacing(12);
    buttons->addWidget(new QLabel(tr("Unit:"), this));
    unit_ = new QLineEdit(this);
    unit_->setMaximumWidth(80);
    buttons->addWidget(unit_);
    buttons->addWidget(new QLabel(tr("Response:"), this));
    response_ = new QComboBox(this);
    response_->addItem(tr("Peak height"), "height");
    response_->addItem(tr("Peak area"), "area");
    buttons->addWidget(response_);
    buttons->addWidget(new QLabel(tr("Model:"), this));
    model_ = new QComboBox(this);
    model_->addItem(tr("Linear"), "linear");
    model_->addItem(tr("Linear through origin"), "origin");
    model_->addItem(tr("Weighted 1/x"), "weighted-1/x");
    model_->addItem(tr("Weighted 1/x²"), "weighted-1/x2");
    model_->addItem(tr("Quadratic"), "quadratic");
    buttons->addWidget(model_);
    buttons->addStretch();
    auto* exportButton = button(buttons, tr("&Export..."), this);

    auto* split = new QSplitter(Qt::Horizontal, this);
    top->addWidget(split, 1);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableWidget(0, int(std::size(kSampleColumns)), left);
    QStringList headers;
    for (std::string_view c : kSampleColumns) headers << q(std::string(c));
    table_->setHorizontalHeaderLabels(headers);
    table_->horizontalHeader()->setStretchLastSection(true);
    leftLayout->addWidget(table_, 2);
    status_ = new QLabel(left);
    status_->setWordWrap(true);
    status_->setStyleSheet("color: #b00000");
    leftLayout->addWidget(status_);
    results_ = new QTableWidget(0, 8, left);
    results_->setHorizontalHeaderLabels({"name", "injections", "mean_response", "rsd_percent",
                                         "concentration", "ci95_low", "ci95_high", "unit"});
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setWordWrap(false);
    leftLayout->addWidget(results_, 1);
    summary_ = new QLabel(left);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    leftLayout->addWidget(summary_);
    plot_ = new CalibrationPlot(split);
    plot_->setMinimumSize(420, 360);
    split->addWidget(left);
    split->addWidget(plot_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    connect(load, &QPushButton::clicked, this, &QuantitationWindow::loadTableDialog);
    connect(save, &QPushButton::clicked, this, &QuantitationWindow::saveTableDialog);
    connect(saveAs, &QPushButton::clicked, this, &QuantitationWindow::saveTableAsDialog);
    connect(add, &QPushButton::clicked, this, &QuantitationWindow::addRow);
    connect(remove, &QPushButton::clicked, this, &QuantitationWindow::removeRows);
    connect(exportButton, &QPushButton::clicked, this, &QuantitationWindow::exportDialog);
    connect(table_, &QTableWidget::itemChanged, this, [this] {
        if (!filling_) tableEdited();
    });
    connect(unit_, &QLineEdit::textEdited, this, [this] { tableEdited(); });
    connect(model_, &QComboBox::currentIndexChanged, this, &QuantitationWindow::recompute);
    connect(response_, &QComboBox::currentIndexChanged, this, &QuantitationWindow::recompute);

    runChanged();
}

QString QuantitationWindow::defaultTablePath() const {
    const std::string run = source_.dataFilePath();
    return run.empty() ? QStringLiteral("run.samples.csv") : q(defaultTableOf(run));
}

std::variant<SampleTable, TableError> QuantitationWindow::currentTable() const {
    // The cells as table text, so each cell is checked exactly as a file's
    // field is; line k + 2 of that text is row k + 1 of the view.
    std::string text = csvLine({std::begin(kSampleColumns), std::end(kSampleColumns)});
    for (int r = 0; r < table_->rowCount(); ++r) {
        std::vector<std::string> fields;
        for (int c = 0; c < table_->columnCount(); ++c) {
            const QTableWidgetItem* item = table_->item(r, c);
            std::string field = item ? s(item->text()) : std::string();
            // A cell is one field: line ends typed into it do not split it.
            std::replace(field.begin(), field.end(), '\n', ' ');
            fields.push_back(field);
        }
        text += csvLine(fields);
    }
    auto parsed = parseSampleTable(text);
    if (auto* err = std::get_if<TableError>(&parsed)) {
        TableError shown = *err;
        if (shown.line >= 2) shown.line -= 1;  // rows of the view count from 1
        return shown;
    }
    SampleTable table = std::get<SampleTable>(std::move(parsed));
    table.unit = s(unit_->text().trimmed());
    for (SampleRow& row : table.rows) row.line -= 1;
    return table;
}

void QuantitationWindow::setTable(const SampleTable& table) {
    filling_ = true;
    unit_->setText(q(table.unit));
    table_->setRowCount(int(table.rows.size()));
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const SampleRow& row = table.rows[std::size_t(r)];
        const QString cells[] = {q(row.file), q(row.name), q(std::string(roleName(row.role))),
                                 row.concentration ? q(shortestNumber(*row.concentration)) : "",
                                 QString::number(row.injections)};
        for (int c = 0; c < int(std::size(cells)); ++c) {
            table_->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
    filling_ = false;
    recompute();
}

bool QuantitationWindow::loadTable(const QString& path) {
    auto read = readSampleTableFile(s(path));
    if (auto* problem = std::get_if<std::string>(&read)) {
        message(q(*problem));
        return false;
    }
    tablePath_ = path;
    setTable(std::get<SampleTable>(read));
    edited_ = false;
    return true;
}

bool QuantitationWindow::saveTable(const QString& path) {
    auto table = currentTable();
    if (auto* err = std::get_if<TableError>(&table)) {
        message(tr("The table is not saved. %1").arg(rowText(*err)));
        return false;
    }
    if (auto problem = writeSampleTableFile(s(path), std::get<SampleTable>(table))) {
        message(q(*problem));
        return false;
    }
    tablePath_ = path;
    edited_ = false;
    return true;
}

FileRequest QuantitationWindow::fileRequest(const QString& title, const QString& proposed,
                                            const QStringList& filters) {
    return FileRequest{
        this, title, QFileInfo(proposed).absolutePath(), QFileInfo(proposed).fileName(), filters,
        1,    "csv"};
}

QString QuantitationWindow::proposedTablePath() const {
    return tablePath_.isEmpty() ? defaultTablePath() : tablePath_;
}

void QuantitationWindow::loadTableDialog() {
    const FileAnswer answer =
        prompts_.openFile(fileRequest(tr("Load sample table"), proposedTablePath(), kTableFilters));
    if (answer.accepted) loadTable(answer.path);
}

void QuantitationWindow::saveTableDialog() {
    if (tablePath_.isEmpty()) {
        saveTableAsDialog();
    } else {
        saveTable(tablePath_);
    }
}

void QuantitationWindow::saveTableAsDialog() {
    const FileAnswer answer =
        prompts_.saveFile(fileRequest(tr("Save sample table"), proposedTablePath(), kTableFilters));
    if (answer.accepted) saveTable(answer.path);
}

bool QuantitationWindow::exportResults(const QString& csvPath) {
    if (!result_) {
        message(tr("There are no results to export: %1").arg(statusText()));
        return false;
    }
    if (auto err =
            saveFileAtomically(s(csvPath), std::string_view(velmor::resultsTable(*result_)))) {
        message(q(err->message()));
        return false;
    }
    QString pdfPath = csvPath;
    if (pdfPath.endsWith(".csv", Qt::CaseInsensitive)) pdfPath.chop(4);
    pdfPath += ".pdf";
    const QString run = source_.dataFilePath().empty()
                            ? tr("the run in memory")
                            : QFileInfo(q(source_.dataFilePath())).fileName();
    if (auto problem =
            writeResultsPdf(pdfPath, tr("Quantitation of %1").arg(run), *result_, *plot_)) {
        message(*problem);
        return false;
    }
    return true;
}

void QuantitationWindow::exportDialog() {
    QString proposed = proposedTablePath();
    if (proposed.endsWith(".samples.csv")) {
        proposed.chop(int(std::strlen(".samples.csv")));
    } else if (proposed.endsWith(".csv")) {
        proposed.chop(4);
    }
    const FileAnswer answer = prompts_.saveFile(fileRequest(
        tr("Export results (CSV and PDF)"), proposed + ".results.csv", {"Results (*.csv)"}));
    if (answer.accepted) exportResults(answer.path);
}

void QuantitationWindow::addRow() {
    filling_ = true;
    const int r = table_->rowCount();
    table_->insertRow(r);
    const QString cells[] = {"", "", "sample", "", "1"};
    for (int c = 0; c < 5; ++c) table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    filling_ = false;
    tableEdited();
}

void QuantitationWindow::removeRows() {
    QList<int> rows;
    for (const QTableWidgetItem* item : table_->selectedItems()) {
        if (!rows.contains(item->row())) rows << item->row();
    }
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int r : rows) table_->removeRow(r);
    if (!rows.isEmpty()) tableEdited();
}

void QuantitationWindow::tableEdited() {
    edited_ = true;
    recompute();
}

void QuantitationWindow::runChanged() {
    const std::string path = source_.dataFilePath();
    if (path != runPath_) {
        runPath_ = path;
        const QString beside = defaultTablePath();
        if (!edited_ && !path.empty() && QFileInfo::exists(beside)) {
            loadTable(beside);
            return;  // loading computed the results
        }
    }
    recompute();
}

void QuantitationWindow::recompute() {
    result_.reset();
    auto table = currentTable();
    if (auto* err = std::get_if<TableError>(&table)) {
        showStatus(rowText(*err));
        showResult();
        return;
    }
    SampleTable& t = std::get<SampleTable>(table);
    if (t.rows.empty()) {
        showStatus(tr("Enter the rows of the sample table or load it."));
        showResult();
        return;
    }
    const PeakSettings settings = source_.reportSettings();
    RunPeakMap runs;
    const std::string tablePath = s(proposedTablePath());
    // Rows that name one file in different ways share its peaks; an empty
    // file is the run in memory, whatever is saved on disk.
    unifyRunNames(t, [&](const std::string& file) -> std::optional<std::string> {
        if (file.empty()) return std::nullopt;
        return resolveRunFile(file, tablePath, {}, std::nullopt);
    });
    for (const SampleRow& row : t.rows) {
        if (runs.count(row.file)) continue;
        auto peaks =
            row.file.empty()
                ? runPeaks(source_.points(), source_.currentShift(),
                           source_.currentAxis().magnitude, settings)
                : filePeaks(*resolveRunFile(row.file, tablePath, {}, std::nullopt), settings);
        if (auto* problem = std::get_if<std::string>(&peaks)) {
            showStatus(q(*problem));
            showResult();
            return;
        }
        runs[row.file] = std::get<std::vector<PeakResult>>(std::move(peaks));
    }
    const Response response = *parseResponse(s(response_->currentData().toString()));
    const CalibrationModel model = *parseModel(s(model_->currentData().toString()));
    auto computed = quantitate(t, runs, response, model);
    if (auto* err = std::get_if<TableError>(&computed)) {
        showStatus(rowText(*err));
        showResult();
        return;
    }
    result_ = std::get<QuantResult>(std::move(computed));
    QStringList problems;
    for (const std::string& p : result_->problems()) problems << q(p);
    showStatus(problems.join("\n"));
    showResult();
}

void QuantitationWindow::showResult() {
    results_->setRowCount(0);
    if (!result_) {
        summary_->clear();
        plot_->showResult(QuantResult{});
        return;
    }
    const CsvRead rows = readCsv(velmor::resultsTable(*result_));
    results_->setRowCount(int(rows.records.size()) - 1);
    for (std::size_t r = 1; r < rows.records.size(); ++r) {
        const auto& fields = rows.records[r].fields;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            // Six digits on screen; the exported CSV keeps every digit.
            QString text = q(fields[c]);
            if (c >= 2 && c <= 6 && !text.isEmpty())
                text = QString::number(text.toDouble(), 'g', 6);
            results_->setItem(int(r - 1), int(c), new QTableWidgetItem(text));
        }
    }
    QStringList lines;
    for (const std::string& line : calibrationSummary(*result_)) lines << q(line);
    summary_->setText(lines.join("\n"));
    plot_->showResult(*result_);
}

void QuantitationWindow::showStatus(const QString& text) { status_->setText(text); }

QString QuantitationWindow::statusText() const { return status_->text(); }

void QuantitationWindow::message(const QString& text) {
    prompts_.messageBox(this, text, tr(kCaption), MessageIcon::Exclamation, MessageButtons::Ok);
}

}  // namespace velmor
