// SPDX-License-Identifier: GPL-3.0-or-later
// Work > "S&equence…" (208): a sequence from a sample table chosen in a
// file dialog, run by the session's SequenceRunner in the window. While it
// runs a small non-modal "Sequence" window shows where it stands and offers
// "Stop after this row" and "Abort"; the Quantitation window shows the
// sequence's table with each row's state and the results so far, updated
// after every injection (a job posted after the injection's tick, never on
// the sampling tick). Without a sample selector the same small window asks
// the operator to move the sample line during the last cycle of each row:
// the next solution and a countdown to the row's end, with a beep; the run
// goes on meanwhile, and at the boundary as planned whether confirmed or not.
// At the end the runs, NAME.samples.csv, NAME.results.csv and
// NAME.results.pdf are saved beside the table (NAME: the table's name
// without ".samples.csv" or ".csv").
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace velmor {

class QuantitationCommand;
class SequenceRunner;
class Session;
class WindowServices;

// The small window of a running sequence.
class SequencePanel : public QWidget {
  public:
    explicit SequencePanel(QWidget* owner);
    QLabel& stateLabel() { return *state_; }
    // The operator's prompt: shown only while the sample line is to be moved.
    QWidget& prompt() { return *prompt_; }
    QLabel& promptLabel() { return *promptText_; }
    QPushButton& confirmButton() { return *confirm_; }
    QPushButton& stopAfterRowButton() { return *stopAfterRow_; }
    QPushButton& abortButton() { return *abort_; }

  private:
    QLabel* state_ = nullptr;
    QWidget* prompt_ = nullptr;
    QLabel* promptText_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* stopAfterRow_ = nullptr;
    QPushButton* abort_ = nullptr;
};

class SequenceCommand {
  public:
    // How often the countdown of the operator's prompt is shown anew.
    static constexpr int kCountdownMs = 250;

    SequenceCommand(Session& session, WindowServices& window, QuantitationCommand& quantitation);
    ~SequenceCommand();
    SequenceCommand(const SequenceCommand&) = delete;
    SequenceCommand& operator=(const SequenceCommand&) = delete;

    // The command: while a sequence runs, its window in front; else the
    // table is asked for and its sequence started.
    void open();
    // Starts the sequence of the table at `path`; false (with a message)
    // when the table or the set-up does not allow one: nothing is measured.
    bool start(const QString& path);
    // A run of the sequence is measuring or paused.
    bool running() const;
    // The current row is the last one measured: its run is saved there.
    void stopAfterRow();
    // Stops the run at once; its samples stay in memory (and in their
    // recovery journal) for File > Save, the runs saved before stay.
    void abort();
    // The operator has moved the sample line: the prompt goes until the next row's end.
    void confirm();

    // The runner of the last sequence (null before the first).
    const SequenceRunner* runner() const { return runner_.get(); }
    SequencePanel* panel() const { return panel_.data(); }
    // Looks at the runner now (normally posted after its news).
    void refresh();
    // The same, after the events waiting now (the runner's jobs).
    void post();

  private:
    void showPrompt();
    void ended();
    void tell(const QString& text);

    Session& s_;
    WindowServices& w_;
    QuantitationCommand& quantitation_;
    std::unique_ptr<SequenceRunner> runner_;
    QPointer<SequencePanel> panel_;
    QTimer countdown_;
    QString name_;  // NAME: the files are NAME.vlm, NAME.samples.csv, ...
    QString tablePath_;
    bool selector_ = false;
    bool posted_ = false;
    bool endedShown_ = false;
    // The injection whose prompt the operator confirmed.
    std::optional<std::size_t> confirmed_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Installs command 208; the composition keeps what it returns.
std::unique_ptr<SequenceCommand> installSequenceCommand(Session& session, WindowServices& window,
                                                        QuantitationCommand& quantitation);

}  // namespace velmor
