// SPDX-License-Identifier: GPL-3.0-or-later
// The Quantitation window: a non-modal window on the run in memory with the
// sample table (editable; loaded from and saved to the CSV beside the run,
// run.vlm <-> run.samples.csv), the calibration plot, the results table and
// "Export..." (the results CSV and a one-page PDF of table and plot). Its
// owner calls runChanged() whenever the run in memory changes (a new point,
// a load, new report settings); the window then computes everything again.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "platform/prompts.h"
#include "quant/quantitation.h"
#include "quant/sequence.h"
#include "quant/ui/quant_run_source.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace velmor {

class CalibrationPlot;

class QuantitationWindow : public QWidget {
    Q_OBJECT
  public:
    QuantitationWindow(QuantRunSource& source, Prompts& prompts, QWidget* owner = nullptr);

    // The table as the cells hold it, or the problem of a cell.
    std::variant<SampleTable, TableError> currentTable() const;
    void setTable(const SampleTable& table);
    // Loads / saves the table file; a problem is shown in a message box.
    bool loadTable(const QString& path);
    bool saveTable(const QString& path);
    // The results CSV at `csvPath` and the PDF beside it (same name, .pdf).
    bool exportResults(const QString& csvPath);
    // The file the table was last loaded from or saved to (empty: none yet).
    const QString& tablePath() const { return tablePath_; }
    // The table file offered by default: beside the run's data file.
    QString defaultTablePath() const;

    // Whether the table has edits that are not in its file.
    bool modified() const { return edited_; }
    // The question before the table's edits would be lost (Exit, New, Open,
    // the end of the desktop session), like the one for unsaved data: Yes
    // saves them (as typed when they cannot be read yet), No gives them up
    // (with `revert`, the table as last loaded or saved comes back), Cancel
    // answers false and keeps everything. True at once without edits.
    bool askSaveChanges(bool revert);

    const std::optional<QuantResult>& result() const { return result_; }
    // The problems shown under the table (empty when there are none).
    QString statusText() const;
    // The calibration summary under the results.
    QString summaryText() const;

    // A sequence's live view, given after every injection: its table with
    // each row's state and peaks in place of the editable table, and the
    // results of the injections ended so far, saved as `tablePath` (its
    // NAME.samples.csv) names them. While it is shown the run in memory does
    // not change what the window shows; loading a table ends it, and so does
    // leaveSequence(), which gives back the table shown before.
    // Once it is over (`running` false) "Load table..." is offered again.
    void showSequence(const SequenceProgress& progress, const QString& tablePath,
                      const QStringList& problems, bool running);
    void leaveSequence();
    bool showingSequence() const { return sequence_.has_value(); }
    // Columns: name, role, concentration, injections, position, state, peaks.
    QTableWidget& sequenceTable() { return *sequenceTable_; }

    QTableWidget& sampleTable() { return *table_; }
    QTableWidget& resultsTable() { return *results_; }
    QLineEdit& unitEdit() { return *unit_; }
    QComboBox& modelBox() { return *model_; }
    QComboBox& responseBox() { return *response_; }
    CalibrationPlot& plot() { return *plot_; }

  public slots:
    // The run in memory changed: find its peaks and compute again. A new data
    // file with its table beside it loads that table when this one is unedited.
    void runChanged();
    void recompute();
    void loadTableDialog();
    void saveTableDialog();
    void saveTableAsDialog();
    void exportDialog();
    void addRow();
    void removeRows();

  private:
    FileRequest fileRequest(const QString& title, const QString& proposed,
                            const QStringList& filters);
    QString proposedTablePath() const;
    // The cells as a table file, whether they can be read or not.
    std::string typedTableText() const;
    void revertTable();
    // The results PDF's title: after the table's file ("Quantitation: series").
    // The input of the results (the table, a run) that `path` is, if any.
    std::optional<QString> inputAt(const QString& path) const;
    void tableEdited();
    void cellEdited(QTableWidgetItem* item);
    // A row that Add row made and no cell of which was edited since.
    bool isNewRow(int row) const;
    void showResult();
    void recomputeSequence();
    void fillSequenceTable();
    void showStatus(const QString& text);
    void message(const QString& text);

    QuantRunSource& source_;
    Prompts& prompts_;
    QLineEdit* unit_ = nullptr;
    QTableWidget* table_ = nullptr;
    // The loaded table's check limit, which the cells do not show.
    std::optional<double> checkLimitPercent_;
    QComboBox* model_ = nullptr;
    QComboBox* response_ = nullptr;
    CalibrationPlot* plot_ = nullptr;
    QTableWidget* results_ = nullptr;
    QTableWidget* sequenceTable_ = nullptr;
    QList<QWidget*> tableButtons_;  // the editing buttons, off during a sequence
    QPushButton* loadButton_ = nullptr;
    std::optional<SequenceProgress> sequence_;
    QStringList sequenceProblems_;
    QString tableBeforeSequence_;
    QLabel* summary_ = nullptr;
    QLabel* status_ = nullptr;
    QString tablePath_;
    std::string runPath_;
    bool edited_ = false;
    bool filling_ = false;
    std::optional<QuantResult> result_;
};

}  // namespace velmor
