// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/ui/sequence_command.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "core/command_ids.h"
#include "core/message_answer.h"
#include "core/read_file.h"
#include "core/safe_file.h"
#include "files/point_collection.h"
#include "measure/acquisition_engine.h"
#include "platform/prompts.h"
#include "platform/window_services.h"
#include "quant/table_file.h"
#include "quant/ui/quantitation_command.h"
#include "quant/ui/quantitation_window.h"
#include "session/sequence_runner.h"
#include "session/session.h"

namespace velmor {

namespace {

constexpr const char* kCaption = "Sequence";
// The longest checkpoint read (a line per saved run).
constexpr std::size_t kMaxCheckpointBytes = 1024 * 1024;

QString q(const std::string& text) { return QString::fromStdString(text); }
std::string s(const QString& text) { return text.toStdString(); }

// NAME: the table's path without ".samples.csv" or ".csv".
QString sequenceName(const QString& table) {
    for (const QString& tail : {QStringLiteral(".samples.csv"), QStringLiteral(".csv")}) {
        if (table.endsWith(tail, Qt::CaseInsensitive) && table.size() > tail.size())
            return table.left(table.size() - tail.size());
    }
    return table;
}

QString rowName(const SequencePlan& plan, std::size_t row) {
    const SampleRow& r = plan.table.rows[row];
    QString text = q(r.name) + " (" + q(std::string(roleName(r.role)));
    if (r.position) text += QObject::tr(", position %1").arg(*r.position);
    return text + ")";
}

}  // namespace

SequencePanel::SequencePanel(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setWindowTitle(tr(kCaption));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Shown by a prompt while the operator types elsewhere: it takes no focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* top = new QVBoxLayout(this);
    state_ = new QLabel(this);
    state_->setWordWrap(true);
    state_->setMinimumWidth(360);
    top->addWidget(state_);
    prompt_ = new QWidget(this);
    auto* promptLayout = new QHBoxLayout(prompt_);
    promptLayout->setContentsMargins(0, 0, 0, 0);
    promptText_ = new QLabel(prompt_);
    promptText_->setWordWrap(true);
    promptText_->setStyleSheet("font-weight: bold");
    promptLayout->addWidget(promptText_, 1);
    confirm_ = new QPushButton(tr("&Moved"), prompt_);
    promptLayout->addWidget(confirm_);
    prompt_->hide();
    top->addWidget(prompt_);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    stopAfterRow_ = new QPushButton(tr("&Stop after this row"), this);
    abort_ = new QPushButton(tr("&Abort"), this);
    buttons->addStretch();
    buttons->addWidget(stopAfterRow_);
    buttons->addWidget(abort_);
}

SequenceCommand::SequenceCommand(Session& session, WindowServices& window,
                                 QuantitationCommand& quantitation)
    : s_(session), w_(window), quantitation_(quantitation) {
    countdown_.setInterval(kCountdownMs);
    QObject::connect(&countdown_, &QTimer::timeout, [this] { showPrompt(); });
}

// The main window owns the panel and normally destroys it first.
SequenceCommand::~SequenceCommand() {
    runner_.reset();
    delete panel_.data();
}

bool SequenceCommand::running() const { return runner_ && runner_->running(); }

void SequenceCommand::tell(const QString& text) {
    w_.prompts.messageBox(w_.owner, text, QObject::tr(kCaption), MessageIcon::Exclamation,
                          MessageButtons::Ok);
}

void SequenceCommand::open() {
    if (running()) {
        panel_->show();
        panel_->raise();
        return;
    }
    const FileAnswer answer = w_.prompts.openFile(
        FileRequest{w_.owner,
                    QObject::tr("Run a sequence"),
                    tablePath_.isEmpty() ? QString() : QFileInfo(tablePath_).absolutePath(),
                    {},
                    {QObject::tr("Sample tables (*.samples.csv)"), QObject::tr("CSV files (*.csv)"),
                     QObject::tr("All files (*)")},
                    1,
                    "csv"});
    if (answer.accepted) start(answer.path);
}

bool SequenceCommand::start(const QString& path) {
    if (running()) return false;
    if (s_.runState() != RunState::Idle) {
        tell(QObject::tr("A run is measuring: a sequence starts once it is stopped."));
        return false;
    }
    auto read = readSampleTableFile(s(path));
    if (auto* problem = std::get_if<std::string>(&read)) {
        tell(q(*problem));
        return false;
    }
    const SampleTable table = std::get<SampleTable>(std::move(read));
    const QString name = sequenceName(path);
    const QString directory = QFileInfo(name).absolutePath();
    const QString stem = QFileInfo(name).fileName();
    if (!s_.settings().usingValves()) {
        tell(
            QObject::tr("A sequence injects with the valve program, but the option \"Using "
                        "solenoid valves\" is off; nothing measured."));
        return false;
    }
    if (!(s_.valveProgram().cycleLength > 0)) {
        tell(
            QObject::tr("The valve program of the current method has no cycle; nothing measured."));
        return false;
    }
    const std::optional<int> positions = selectorPositions(s_.instrument());
    SequenceSetup setup;
    setup.name = s(stem);
    setup.cycleLength = s_.valveProgram().cycleLength;
    setup.intervalMs = samplingIntervalMs(s_.method().period());
    setup.storeLimit = kPointLimit;
    setup.selectorPositions = positions;
    auto planned = planSequence(table, setup);
    if (auto* err = std::get_if<TableError>(&planned)) {
        tell(QObject::tr("%1: %2; nothing measured.").arg(path, q(err->text())));
        return false;
    }
    SequencePlan plan = std::get<SequencePlan>(std::move(planned));
    const PeakSettings peakSettings = PeakSettings::fromGlobal(s_.settings());

    // A sequence of this name that died left its checkpoint: going on from
    // it, or nothing, never measuring over its files unasked.
    const std::string checkpointPath = s(name) + ".sequence";
    const std::string tableAbsolute = s(QFileInfo(path).absoluteFilePath());
    SequenceKeeping keeping{checkpointPath, SequenceCheckpoint{tableAbsolute, {}, 0, "", ""}, 0};
    std::optional<SequenceProgress> progress;
    std::error_code ec;
    if (std::filesystem::exists(checkpointPath, ec)) {
        const int answer = w_.prompts.messageBox(
            w_.owner,
            QObject::tr("A sequence of this name did not finish (%1).\n\nGo on from its first "
                        "row not complete? (No measures nothing; without that file the "
                        "sequence starts again.)")
                .arg(q(checkpointPath)),
            QObject::tr(kCaption), MessageIcon::Question, MessageButtons::YesNo);
        if (answer != kAnswerYes) return false;
        auto text = readOrdinaryFile(checkpointPath, kMaxCheckpointBytes);
        if (auto* err = std::get_if<FileError>(&text)) {
            tell(q(err->message()));
            return false;
        }
        const auto checkpoint = parseCheckpoint(std::get<FileContents>(text).bytes);
        if (!checkpoint || checkpoint->table != tableAbsolute) {
            tell(QObject::tr("%1: not the checkpoint of a sequence of %2; nothing measured.")
                     .arg(q(checkpointPath), path));
            return false;
        }
        auto ready = resumeSequence(plan, *checkpoint, s(directory), peakSettings);
        if (auto* message = std::get_if<std::string>(&ready)) {
            tell(q(checkpointPath + ": " + *message));
            return false;
        }
        auto& resumed = std::get<ResumedSequence>(ready);
        keeping = resumed.keeping;
        keeping.path = checkpointPath;
        plan = resumed.progress.plan();
        progress.emplace(std::move(resumed.progress));
    } else {
        progress.emplace(plan);
    }

    // Every file it will write, checked before the first injection.
    std::vector<std::string> outputs;
    for (int f = 0; f < plan.fileCount(); ++f)
        outputs.push_back(s(QDir(directory).filePath(q(plan.fileName(f)))));
    for (const char* tail : {".samples.csv", ".results.csv", ".results.pdf"})
        outputs.push_back(s(name) + tail);
    for (const std::string& out : outputs) {
        if (std::filesystem::is_directory(out, ec)) {
            tell(QObject::tr("%1: this is a directory, not a file; nothing measured.").arg(q(out)));
            return false;
        }
        if (auto err = checkCanCreateFileFor(out)) {
            tell(q(err->message()) + QObject::tr("; nothing measured."));
            return false;
        }
    }

    // The Quantitation window shows the sequence in place of its table.
    quantitation_.open();
    QuantitationWindow* window = quantitation_.window();
    if (window && !window->askSaveChanges(false)) return false;

    runner_.reset();
    runner_ = std::make_unique<SequenceRunner>(s_, std::move(*progress), s(directory), peakSettings,
                                               positions.has_value(), std::move(keeping));
    runner_->onProgress = [this] { post(); };
    name_ = name;
    tablePath_ = path;
    selector_ = positions.has_value();
    confirmed_.reset();
    endedShown_ = false;
    if (!panel_) {
        panel_ = new SequencePanel(w_.owner);
        QObject::connect(&panel_->stopAfterRowButton(), &QPushButton::clicked,
                         [this] { stopAfterRow(); });
        QObject::connect(&panel_->abortButton(), &QPushButton::clicked, [this] { abort(); });
        QObject::connect(&panel_->confirmButton(), &QPushButton::clicked, [this] { confirm(); });
    }
    panel_->stopAfterRowButton().setEnabled(true);
    panel_->abortButton().setEnabled(true);
    panel_->setWindowTitle(QObject::tr("Sequence: %1").arg(stem));
    panel_->show();
    if (!runner_->start()) {
        // The session said why (the instrument not ready, in use).
        runner_.reset();
        panel_->hide();
        return false;
    }
    refresh();
    return true;
}

void SequenceCommand::post() {
    if (posted_) return;
    posted_ = true;
    QTimer::singleShot(0, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) refresh();
    });
}

void SequenceCommand::refresh() {
    posted_ = false;
    if (!runner_ || !panel_) return;
    // Stopped by the Stop command or a fault's end: the sequence is over.
    if (runner_->running() && s_.runState() == RunState::Idle) runner_->noteRunEnded();
    const SequenceProgress& progress = runner_->progress();
    const SequencePlan& plan = progress.plan();
    QStringList problems;
    for (const std::string& p : runner_->problems()) problems << q(p);
    if (QuantitationWindow* window = quantitation_.window())
        window->showSequence(progress, name_ + ".samples.csv", problems, runner_->running());
    if (runner_->running()) {
        QString text;
        if (auto row = progress.currentRow()) {
            text = QObject::tr("Row %1 of %2: %3, %4")
                       .arg(*row + 1)
                       .arg(plan.table.rows.size())
                       .arg(rowName(plan, *row),
                            q(rowStateText(progress.rowState(*row), progress.injectionsDone(*row),
                                           plan.table.rows[*row].injections)));
        }
        if (runner_->stoppingAfterRow()) text += QObject::tr("\nStopping after this row.");
        panel_->stateLabel().setText(text);
    }
    showPrompt();
    if (!runner_->running() && !endedShown_) ended();
}

void SequenceCommand::showPrompt() {
    SequencePanel* panel = panel_.data();
    if (!panel) return;
    const auto hide = [&] {
        countdown_.stop();
        panel->prompt().hide();
    };
    if (selector_ || !runner_ || !runner_->running()) return hide();
    const SequenceProgress& progress = runner_->progress();
    const SequencePlan& plan = progress.plan();
    const auto current = progress.current();
    if (!current || *current + 1 >= plan.injections.size() || !runner_->rowEndsWith(*current) ||
        confirmed_ == current)
        return hide();
    const PlannedInjection& now = plan.injections[*current];
    const double end = double(now.cycle) * plan.setup.cycleLength;
    const double last = s_.points().empty() ? 0.0 : s_.points().back().time;
    const int seconds = int(std::ceil(std::max(0.0, end - last)));
    panel->promptLabel().setText(
        QObject::tr("Move the sample line to %1: the next row starts in %2 s.")
            .arg(rowName(plan, plan.injections[*current + 1].row))
            .arg(seconds));
    if (panel->prompt().isHidden()) {
        panel->prompt().show();
        panel->show();
        QApplication::beep();
        countdown_.start();
    }
}

void SequenceCommand::confirm() {
    if (!runner_) return;
    confirmed_ = runner_->progress().current();
    showPrompt();
}

void SequenceCommand::stopAfterRow() {
    if (!running()) return;
    runner_->stopAfterRow();
    refresh();
}

void SequenceCommand::abort() {
    if (!running()) return;
    // As the Stop command does: after a reading in flight, its sample kept.
    w_.commands.command(cmd::kStop);
    if (runner_->running() && s_.runState() == RunState::Idle) runner_->noteRunEnded();
    refresh();
}

void SequenceCommand::ended() {
    endedShown_ = true;
    panel_->stopAfterRowButton().setEnabled(false);
    panel_->abortButton().setEnabled(false);
    QStringList lines;
    QuantitationWindow* window = quantitation_.window();
    const QString directory = QDir::toNativeSeparators(QFileInfo(name_).absolutePath());
    if (runner_->finished()) {
        std::vector<std::vector<InjectionPeak>> injections;
        const SampleTable filled = runner_->progress().filledTable(injections);
        bool saved = true;
        if (auto err = writeSampleTableFile(s(name_) + ".samples.csv", filled)) {
            lines << q(*err);
            saved = false;
        }
        // The results CSV and the PDF beside it, as Export writes them.
        if (window && !window->exportResults(name_ + ".results.csv")) saved = false;
        lines.prepend(saved ? QObject::tr("Done: the runs, %1.samples.csv, %1.results.csv and "
                                          "%1.results.pdf are saved in %2.")
                                  .arg(QFileInfo(name_).fileName(), directory)
                            : QObject::tr("Done, but not every file could be saved:"));
    } else if (runner_->stoppedAfterRow()) {
        lines << QObject::tr(
                     "Stopped after a row: the runs are saved in %1; the sequence can go "
                     "on from the next row (Work > Sequence with the same table).")
                     .arg(directory);
    } else {
        lines << QObject::tr(
                     "The sequence ended unfinished. The runs saved so far stay in %1; the "
                     "run in memory is not saved yet (File > Save); the sequence can go on "
                     "from its first row not complete (Work > Sequence with the same table).")
                     .arg(directory);
    }
    for (const std::string& p : runner_->problems()) lines << q(p);
    panel_->stateLabel().setText(lines.join("\n"));
    panel_->show();
}

std::unique_ptr<SequenceCommand> installSequenceCommand(Session& session, WindowServices& window,
                                                        QuantitationCommand& quantitation) {
    auto command = std::make_unique<SequenceCommand>(session, window, quantitation);
    SequenceCommand* c = command.get();
    window.commands.set(cmd::kSequence, [c] { c->open(); });
    // Stop, Pause and the rest may have ended the sequence's run; a new
    // document or run after it brings back the Quantitation window's own table.
    window.events.afterCommand.push_back([c, &quantitation](int id) {
        if (id == cmd::kSequence) return;
        if (c->running()) {
            c->post();
        } else if (id == cmd::kNew || id == cmd::kOpen || id == cmd::kRun) {
            QuantitationWindow* q = quantitation.window();
            if (q && q->showingSequence()) {
                q->leaveSequence();
                q->runChanged();
            }
        }
    });
    window.events.onClose.push_back([c] {
        if (SequencePanel* p = c->panel()) p->close();
    });
    return command;
}

}  // namespace velmor
