// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/ui/run_commands.h"

#include <QPlainTextEdit>
#include <algorithm>
#include <memory>

#include "core/command_ids.h"
#include "core/message_codes.h"
#include "core/text_encoding.h"
#include "hardware_dialogs.h"
#include "measure/acquisition_engine.h"
#include "measure/calibration_text.h"
#include "measure/hardware_setup.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

namespace {

// Connects the run, option, calibration and module commands to the session and runs the two
// dialogs among them. Calibration text is read as Windows-1252 with CR LF breaks, turned into
// UTF-8 with plain LF for the edit, and converted back when OK saves it. The size limit is counted
// in file characters, so each line break in the edit weighs two. Saving happens inside the OK
// handler, which closes the editor only after the write succeeded.
const char* const kCalibrationCaption = "Hardware calibration";

void calibrationMessage(WindowServices& w, const QString& text) {
    w.prompts.messageBox(w.owner, text, QString::fromUtf8(kCalibrationCaption),
                         MessageIcon::Exclamation, MessageButtons::Ok);
}

// With "Cannot read", a path of "a.ini" and the reason "denied" the result is "Cannot read a.ini:
// denied".
QString fileErrorText(const char* what, const FileError& error) {
    return QString::fromUtf8(what) + QStringLiteral(" ") + QString::fromStdString(error.path) +
           QStringLiteral(": ") + QString::fromStdString(error.reason);
}

// The length the edit's text has in the file, where a line break is CR LF.
qsizetype fileLength(const QString& text) { return text.size() + text.count(u'\n'); }

// The multi-line edit holds at most 2000 characters of the file: an edit
// that would make it longer is taken back.
void limitCalibrationEdit(TemplateDialog& dialog) {
    // If the item is missing or is another kind of widget the cast gives null, and no limit is
    // installed.
    auto* edit = qobject_cast<QPlainTextEdit*>(dialog.item(kCalibrationEdit));
    if (!edit) return;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        // With a limit of 2000, a text of 1990 characters that include 11 line breaks counts as
        // 2001 and is too long.
        if (fileLength(edit->toPlainText()) <= qsizetype(kCalibrationTextLimit)) return;
        // Both undo and setPlainText change the text and would call this handler again from within
        // itself; the block lasts until the handler returns.
        const QSignalBlocker block(edit);
        // Undo comes first because it takes back the edit where it was made. The cut below removes
        // text from the end and serves only when undo is unavailable or not enough.
        if (edit->document()->isUndoAvailable()) edit->undo();
        QString text = edit->toPlainText();
        while (fileLength(text) > qsizetype(kCalibrationTextLimit)) text.chop(1);
        // setPlainText clears the undo history and moves the cursor to the start, so it is used
        // only when something was really cut.
        if (text != edit->toPlainText()) {
            edit->setPlainText(text);
            edit->moveCursor(QTextCursor::End);
        }
    });
}

}  // namespace

void calibrationEditorCommand(Session& s, WindowServices& w) {
    if (w.messages.show(message_code::kDoNotChange) != kAnswerOk) {
        w.repaintGraph();
        return;
    }
    // Read from the current directory, written into the start-up directory.
    auto read = readCalibrationFile(".");
    // Without a file the command ends quietly: no editor opens and nothing is created.
    if (std::holds_alternative<CalibrationFileMissing>(read)) return;
    if (auto* error = std::get_if<FileError>(&read)) {
        calibrationMessage(w, fileErrorText("Cannot read", *error));
        return;
    }
    // std::get throws if the variant holds another alternative, so the missing file and the read
    // error must be handled above.
    const CalibrationText loaded = std::get<CalibrationText>(read);
    if (loaded.truncated)
        calibrationMessage(
            w, QStringLiteral("nivral.ini is longer than %1 characters. Only the first %1 "
                              "characters were loaded; the rest is not shown.")
                   .arg(kCalibrationTextLimit));

    TemplateDialog dialog(calibrationDialogResource(), w.owner);
    dialog.setSetupHandler([&] {
        // The edit shows line breaks; it gives them back as CR LF.
        QString text = QString::fromStdString(cp1252ToUtf8(loaded.text));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        dialog.setItemText(kCalibrationEdit, text);
        // Installed after the text is set, so that loading the file does not set off the limit
        // handler.
        limitCalibrationEdit(dialog);
    });
    dialog.setCommandHandler(kIdOk, [&] {
        // Asked only for a file that was cut on loading. Any answer but OK returns to the open
        // editor with nothing written.
        if (loaded.truncated &&
            w.prompts.messageBox(
                w.owner,
                QStringLiteral("nivral.ini holds more than the editor loaded. Saving "
                               "writes only the text shown; the rest of the file is lost."),
                QString::fromUtf8(kCalibrationCaption), MessageIcon::Exclamation,
                MessageButtons::OkCancel) != kAnswerOk)
            return;
        // Characters that Windows-1252 does not have cannot be kept in the file.
        const std::string text = calibrationTextForFile(
            utf8ToCp1252Lossy(dialog.itemText(kCalibrationEdit).toStdString()));
        if (auto error = saveCalibrationFile(s.startupDirectory(), text, s.instrument())) {
            // The dialog stays open: nothing typed is lost, and a run goes on.
            calibrationMessage(w, fileErrorText("Cannot write", *error));
            return;
        }
        dialog.endDialog(kIdOk);
    });
    w.dialogs.run(dialog);
    w.repaintGraph();
}

void moduleInfoCommand(Session& s, WindowServices& w) {
    // Read once before the dialog opens; the rows shown are not refreshed while it is up.
    const auto rows = readModuleInfo(s.instrument());
    // Lab devices get a line each for their identity and port.
    const bool devices = std::any_of(rows.begin(), rows.end(),
                                     [](const ModuleInfo& row) { return !row.device.empty(); });
    TemplateDialog dialog(devices ? modulesWithDevicesDialogResource() : modulesDialogResource(),
                          w.owner);
    dialog.setSetupHandler([&] {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Name and status fields alternate: row 2 uses the first id plus 4 for its name and
            // plus 5 for its status. The device lines have their own run of ids, one per row.
            dialog.setItemText(kModulesFirstField + 2 * int(i), std::string_view(rows[i].name));
            dialog.setItemText(kModulesFirstField + 2 * int(i) + 1,
                               std::string_view(rows[i].status));
            if (devices)
                dialog.setItemText(kModulesFirstDeviceLine + int(i),
                                   std::string_view(rows[i].device));
        }
    });
    w.dialogs.run(dialog);
    w.repaintGraph();
}

void installRunCommands(Session& session, WindowServices& window) {
    Session* s = &session;
    WindowServices* w = &window;
    window.commands.set(cmd::kRun, [s] { s->run(); });
    window.commands.set(cmd::kPause, [s] { s->pause(); });
    window.commands.set(cmd::kStop, [s] { s->stop(); });

    for (int command : {cmd::kVoltageOnIfPause, cmd::kStopIfMaxTime, cmd::kUsingValves}) {
        // `command` is captured by value because the loop variable is gone when the handler runs.
        window.commands.set(command, [s, w, command] {
            // The mark takes the state toggleOption returns; if it returns none, the mark stays as
            // it was.
            if (auto on = s->toggleOption(command)) w->menu.setChecked(command, *on);
        });
    }
    window.commands.set(cmd::kCalibration, [s, w] { calibrationEditorCommand(*s, *w); });
    window.commands.set(cmd::kModuleInfo, [s, w] { moduleInfoCommand(*s, *w); });
}

}  // namespace velmor
