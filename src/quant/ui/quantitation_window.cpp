// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/ui/quantitation_window.h"

#include <QComboBox>
#include <QDateTime>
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
#include <set>

#include "core/message_answer.h"
#include "core/read_file.h"
#include "core/safe_file.h"
#include "drawing/calibration/calibration_plot.h"
#include "drawing/calibration/results_pdf.h"
#include "platform/prompts.h"
#include "quant/csv_text.h"
#include "quant/result_display.h"
#include "quant/result_tables.h"
#include "quant/run_files.h"
#include "quant/run_peaks.h"
#include "quant/table_file.h"

namespace velmor {

namespace {

constexpr const char* kCaption = "Quantitation";
// Marks the cells of a row that Add row made and nobody has edited yet.
constexpr int kNewRowRole = Qt::UserRole + 1;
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

// The editor's columns: every column a table may have, position last (a
// table whose rows give no position is written without it).
const std::vector<std::string>& editorColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> all(std::begin(kSampleColumns), std::end(kSampleColumns));
        all.emplace_back(kPositionColumn);
        return all;
    }();
    return columns;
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
    table_ = new QTableWidget(0, int(editorColumns().size()), left);
    QStringList headers;
    for (const std::string& c : editorColumns()) headers << q(c);
    table_->setHorizontalHeaderLabels(headers);
    table_->horizontalHeader()->setStretchLastSection(true);
    leftLayout->addWidget(table_, 2);
    sequenceTable_ = new QTableWidget(0, 7, left);
    sequenceTable_->setHorizontalHeaderLabels({tr("Name"), tr("Role"), tr("Concentration"),
                                               tr("Injections"), tr("Position"), tr("State"),
                                               tr("Peaks")});
    sequenceTable_->horizontalHeader()->setStretchLastSection(true);
    sequenceTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sequenceTable_->hide();
    leftLayout->addWidget(sequenceTable_, 2);
    tableButtons_ = {load, save, saveAs, add, remove, unit_};
    loadButton_ = load;
    status_ = new QLabel(left);
    status_->setWordWrap(true);
    status_->setStyleSheet("color: #b00000");
    leftLayout->addWidget(status_);
    results_ = new QTableWidget(0, 0, left);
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
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_) cellEdited(item);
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
    std::string text = csvLine(editorColumns());
    for (int r = 0; r < table_->rowCount(); ++r) {
        std::vector<std::string> fields;
        // A row just added and not yet edited is no row (its line stays, so
        // the rows after it keep their numbers).
        if (isNewRow(r)) {
            text += csvLine(std::vector<std::string>(editorColumns().size()));
            continue;
        }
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
    table.checkLimitPercent = checkLimitPercent_;
    for (SampleRow& row : table.rows) row.line -= 1;
    return table;
}

void QuantitationWindow::setTable(const SampleTable& table) {
    filling_ = true;
    unit_->setText(q(table.unit));
    checkLimitPercent_ = table.checkLimitPercent;
    table_->setRowCount(int(table.rows.size()));
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const SampleRow& row = table.rows[std::size_t(r)];
        const QString cells[] = {q(row.file),
                                 q(row.name),
                                 q(std::string(roleName(row.role))),
                                 row.concentration ? q(shortestNumber(*row.concentration)) : "",
                                 QString::number(row.injections),
                                 row.position ? QString::number(*row.position) : QString()};
        for (int c = 0; c < int(std::size(cells)); ++c) {
            table_->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
    filling_ = false;
    recompute();
}

bool QuantitationWindow::loadTable(const QString& path) {
    leaveSequence();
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

std::string QuantitationWindow::typedTableText() const {
    std::string text = s(unit_->text().trimmed()).empty()
                           ? std::string()
                           : "# unit: " + s(unit_->text().trimmed()) + "\n";
    if (checkLimitPercent_) {
        text += "# check limit: " + shortestNumber(*checkLimitPercent_) + " %\n";
    }
    // The rows as typed; the position column only when a row has one, as
    // a table read without it is written.
    std::vector<std::vector<std::string>> rows;
    bool positions = false;
    const int positionColumn = int(editorColumns().size()) - 1;
    for (int r = 0; r < table_->rowCount(); ++r) {
        if (isNewRow(r)) continue;
        std::vector<std::string> fields;
        for (int c = 0; c < table_->columnCount(); ++c) {
            const QTableWidgetItem* item = table_->item(r, c);
            fields.push_back(item ? s(item->text()) : std::string());
        }
        positions = positions || !fields[std::size_t(positionColumn)].empty();
        rows.push_back(std::move(fields));
    }
    std::vector<std::string> header = editorColumns();
    if (!positions) header.pop_back();
    text += csvLine(header);
    for (auto& fields : rows) {
        fields.resize(header.size());
        text += csvLine(fields);
    }
    return text;
}

bool QuantitationWindow::askSaveChanges(bool revert) {
    if (!edited_) return true;
    const auto table = currentTable();
    const TableError* err = std::get_if<TableError>(&table);
    const QString text =
        err ? tr("Sample table not saved, and it cannot be read yet:\n%1\n\nSave the table as "
                 "typed?")
                  .arg(rowText(*err))
            : tr("Sample table not saved. Save the table?");
    switch (prompts_.messageBox(this, text, tr(kCaption), MessageIcon::Exclamation,
                                MessageButtons::YesNoCancel)) {
        case kAnswerYes: {
            QString path = tablePath_;
            if (path.isEmpty()) {
                const FileAnswer answer = prompts_.saveFile(
                    fileRequest(tr("Save sample table"), proposedTablePath(), kTableFilters));
                if (!answer.accepted) return false;
                path = answer.path;
            }
            if (!err) return saveTable(path);
            // As typed: the cells as they stand, to be mended later.
            if (auto failed = saveFileAtomically(s(path), std::string_view(typedTableText()))) {
                message(q(failed->message()));
                return false;
            }
            tablePath_ = path;
            edited_ = false;
            return true;
        }
        case kAnswerNo:
            edited_ = false;
            // Given up: the table as it was last loaded or saved comes back.
            if (revert) revertTable();
            return true;
        default:
            return false;
    }
}

void QuantitationWindow::revertTable() {
    if (!tablePath_.isEmpty() && QFileInfo::exists(tablePath_)) {
        auto read = readSampleTableFile(s(tablePath_));
        if (auto* t = std::get_if<SampleTable>(&read)) {
            setTable(*t);
            edited_ = false;
            return;
        }
    }
    tablePath_.clear();
    setTable(SampleTable{});
    edited_ = false;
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

std::optional<QString> QuantitationWindow::inputAt(const QString& path) const {
    // Every file the results were made from: the table and the runs it names.
    std::vector<std::string> inputs;
    if (!tablePath_.isEmpty()) inputs.push_back(s(tablePath_));
    if (!source_.dataFilePath().empty()) inputs.push_back(source_.dataFilePath());
    std::vector<std::vector<InjectionPeak>> injections;
    auto table = sequence_
                     ? std::variant<SampleTable, TableError>(sequence_->filledTable(injections))
                     : currentTable();
    if (auto* t = std::get_if<SampleTable>(&table)) {
        for (const SampleRow& row : t->rows) {
            if (auto run = resolveRunFile(row.file, s(proposedTablePath()), {}, std::nullopt))
                inputs.push_back(*run);
        }
    }
    const std::string target = s(path);
    for (const std::string& input : inputs) {
        if (sameFile(target, input)) return q(input);
    }
    return std::nullopt;
}

bool QuantitationWindow::exportResults(const QString& csvPath) {
    if (!result_) {
        message(tr("There are no results to export: %1").arg(statusText()));
        return false;
    }
    QString pdfPath = csvPath;
    if (pdfPath.endsWith(".csv", Qt::CaseInsensitive)) pdfPath.chop(4);
    pdfPath += ".pdf";
    auto failed = [this](const QString& reason) {
        prompts_.messageBox(this, tr("Cannot write the results.\n\n") + reason, tr(kCaption),
                            MessageIcon::Stop, MessageButtons::Ok);
        return false;
    };
    for (const QString& out : {csvPath, pdfPath}) {
        if (auto input = inputAt(out))
            return failed(tr("%1: this is %2, which the results are made from").arg(out, *input));
    }
    if (auto err =
            saveFileAtomically(s(csvPath), std::string_view(velmor::resultsTable(*result_)))) {
        return failed(q(err->message()));
    }
    const ResultsPage page =
        resultsPage(*result_, tablePath_, source_.currentAxis(), QDateTime::currentDateTime());
    if (auto problem = writeResultsPdf(pdfPath, page, *plot_)) return failed(*problem);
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
    for (int c = 0; c < 5; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setData(kNewRowRole, true);
        table_->setItem(r, c, item);
    }
    filling_ = false;
    tableEdited();
}

bool QuantitationWindow::isNewRow(int row) const {
    const QTableWidgetItem* item = table_->item(row, 0);
    return item && item->data(kNewRowRole).toBool();
}

void QuantitationWindow::cellEdited(QTableWidgetItem* item) {
    if (item && isNewRow(item->row())) {
        // The first edit makes the new row one of the table.
        filling_ = true;
        for (int c = 0; c < table_->columnCount(); ++c)
            if (QTableWidgetItem* cell = table_->item(item->row(), c))
                cell->setData(kNewRowRole, QVariant());
        filling_ = false;
    }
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
    // A sequence's results change with its injections, not with its samples.
    if (sequence_) return;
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
    if (sequence_) {
        recomputeSequence();
        return;
    }
    auto table = currentTable();
    if (auto* err = std::get_if<TableError>(&table)) {
        showStatus(rowText(*err));
        showResult();
        return;
    }
    SampleTable& t = std::get<SampleTable>(table);
    QStringList notes;
    for (int r = 0; r < table_->rowCount(); ++r) {
        if (isNewRow(r))
            notes
                << tr("Row %1 is new: it takes its peaks once a cell of it is edited.").arg(r + 1);
    }
    if (t.rows.empty()) {
        notes.prepend(tr("Enter the rows of the sample table or load it."));
        showStatus(notes.join("\n"));
        showResult();
        return;
    }
    const PeakSettings settings = source_.reportSettings();
    const Response response = *parseResponse(s(response_->currentData().toString()));
    const CalibrationModel model = *parseModel(s(model_->currentData().toString()));
    const std::string tablePath = s(proposedTablePath());
    // An empty file is the run the window shows, and so is its data file
    // named in a row (as velmor-tool quant has it): those rows share the
    // run's peaks, which come from memory, as the window shows them.
    const std::string shown = source_.dataFilePath();
    auto pathOf = [&](const std::string& file) -> std::optional<std::string> {
        if (file.empty()) return shown.empty() ? std::nullopt : std::optional<std::string>(shown);
        return resolveRunFile(file, tablePath, {}, std::nullopt);
    };
    unifyRunNames(t, pathOf);
    RunPeakMap runs;
    std::set<std::string> measuring;
    for (const SampleRow& row : t.rows) {
        if (runs.count(row.file)) continue;
        const auto path = pathOf(row.file);
        const bool inMemory = !path || (!shown.empty() && sameRunFile(*path, shown));
        auto peaks = inMemory ? runPeaks(source_.points(), source_.currentShift(),
                                         source_.currentAxis().magnitude, settings)
                              : filePeaks(*path, settings);
        if (auto* problem = std::get_if<std::string>(&peaks)) {
            showStatus(q(*problem));
            showResult();
            return;
        }
        auto& found = std::get<std::vector<PeakResult>>(peaks);
        if (inMemory && source_.measuring()) {
            // A run still measuring: only the peaks that have ended count.
            found.resize(endedPeakCount(source_.points(), source_.currentShift(),
                                        source_.currentAxis().magnitude, settings, found,
                                        response == Response::area));
            measuring.insert(row.file);
        }
        runs[row.file] = std::move(found);
    }
    auto computed = quantitate(t, runs, response, model, measuring);
    if (auto* err = std::get_if<TableError>(&computed)) {
        showStatus(rowText(*err));
        showResult();
        return;
    }
    result_ = std::get<QuantResult>(std::move(computed));
    QStringList problems;
    for (const std::string& p : result_->problems()) problems << q(p);
    problems << notes;
    showStatus(problems.join("\n"));
    showResult();
}

void QuantitationWindow::showResult() {
    results_->clear();
    results_->setRowCount(0);
    if (!result_) {
        results_->setColumnCount(0);
        summary_->clear();
        plot_->showResult(QuantResult{});
        return;
    }
    const AxisRange axis = source_.currentAxis();
    const ResultsDisplay shown = displayResults(*result_, axis);
    results_->setColumnCount(int(shown.headers.size()));
    QStringList headers;
    for (const std::string& h : shown.headers) headers << q(h);
    results_->setHorizontalHeaderLabels(headers);
    results_->setRowCount(int(shown.rows.size()));
    for (std::size_t r = 0; r < shown.rows.size(); ++r) {
        for (std::size_t c = 0; c < shown.rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(q(shown.rows[r][c]));
            if (c >= 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            results_->setItem(int(r), int(c), item);
        }
    }
    results_->resizeColumnsToContents();
    QStringList lines;
    for (const std::string& line : shown.summary) lines << q(line);
    summary_->setText(lines.join("\n"));
    plot_->showResult(*result_, responseUnit(result_->response, axis));
}

void QuantitationWindow::showSequence(const SequenceProgress& progress, const QString& tablePath,
                                      const QStringList& problems, bool running) {
    if (!sequence_) {
        tableBeforeSequence_ = tablePath_;
        table_->hide();
        sequenceTable_->show();
        for (QWidget* b : tableButtons_) b->setEnabled(false);
    }
    loadButton_->setEnabled(!running);
    sequence_ = progress;
    sequenceProblems_ = problems;
    tablePath_ = tablePath;
    recompute();
}

void QuantitationWindow::leaveSequence() {
    if (!sequence_) return;
    sequence_.reset();
    sequenceProblems_.clear();
    // The cells are the table they were before: so is their file.
    tablePath_ = tableBeforeSequence_;
    sequenceTable_->hide();
    table_->show();
    for (QWidget* b : tableButtons_) b->setEnabled(true);
}

void QuantitationWindow::fillSequenceTable() {
    const SampleTable& table = sequence_->plan().table;
    const Response response = *parseResponse(s(response_->currentData().toString()));
    const ResponseUnit unit = responseUnit(response, source_.currentAxis());
    sequenceTable_->setRowCount(int(table.rows.size()));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const SampleRow& row = table.rows[r];
        QStringList peaks;
        for (const InjectionPeak& p : sequence_->rowPeaks(r)) {
            if (!p.flag.empty()) {
                peaks << q(p.flag);
            } else if (p.peak == 0) {
                peaks << tr("no peak");
            } else {
                const double value = response == Response::area ? p.result.area : p.result.height;
                peaks << q(significant(value / unit.factor, 4) + " " + unit.text);
            }
        }
        const QString cells[] = {
            q(row.name),
            q(std::string(roleName(row.role))),
            row.concentration ? q(significant(*row.concentration, 6)) : QString(),
            QString::number(row.injections),
            row.position ? QString::number(*row.position) : QString(),
            q(rowStateText(sequence_->rowState(r), sequence_->injectionsDone(r), row.injections)),
            peaks.join("; ")};
        for (int c = 0; c < int(std::size(cells)); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 2 || c == 3 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sequenceTable_->setItem(int(r), c, item);
        }
    }
    sequenceTable_->resizeColumnsToContents();
}

void QuantitationWindow::recomputeSequence() {
    // The response may have changed: the peaks are shown in it.
    fillSequenceTable();
    const Response response = *parseResponse(s(response_->currentData().toString()));
    const CalibrationModel model = *parseModel(s(model_->currentData().toString()));
    auto computed = sequence_->results(response, model);
    QStringList problems = sequenceProblems_;
    if (auto* err = std::get_if<TableError>(&computed)) {
        problems.prepend(q(err->text()));
    } else {
        result_ = std::get<QuantResult>(std::move(computed));
        QStringList own;
        for (const std::string& p : result_->problems()) own << q(p);
        problems = own + problems;
    }
    showStatus(problems.join("\n"));
    showResult();
}

void QuantitationWindow::showStatus(const QString& text) { status_->setText(text); }

QString QuantitationWindow::statusText() const { return status_->text(); }

QString QuantitationWindow::summaryText() const { return summary_->text(); }

void QuantitationWindow::message(const QString& text) {
    prompts_.messageBox(this, text, tr(kCaption), MessageIcon::Exclamation, MessageButtons::Ok);
}

}  // namespace velmor
