// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/file_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/command_ids.h"
#include "core/control_ids.h"
#include "core/message_codes.h"
#include "core/read_file.h"
#include "core/text_encoding.h"
#include "files/andi_file.h"
#include "files/data_file.h"
#include "files/text_export.h"
#include "files/ui/description_dialog.h"
#include "files/ui/file_drop.h"
#include "platform/prompts.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

namespace {

// The status text a file action remembers is at most this long.
constexpr std::size_t kStatusTextLimit = 20;

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string rememberedStatus(WindowServices& w) {
    return w.status.text(status_field::kStatus).substr(0, kStatusTextLimit);
}

QString captionFor(const QString& path) {
    return QStringLiteral("Velmor - [") + QFileInfo(path).fileName() + QStringLiteral("]");
}

void showFileError(WindowServices& w, const QString& what, const FileError& err,
                   const QString& consequence = {}) {
    QString text = what + QStringLiteral("\n") + QFile::decodeName(err.path.c_str()) +
                   QStringLiteral("\n\n") + QString::fromStdString(err.reason);
    if (!consequence.isEmpty()) text += QStringLiteral("\n\n") + consequence;
    w.prompts.messageBox(w.owner, text, QStringLiteral("Velmor"), MessageIcon::Exclamation,
                         MessageButtons::Ok);
}

// A file in a pseudo file system is refused before anything is written,
// with the reason; true when it was refused.
bool refusePseudoFile(WindowServices& w, const QString& what, const QString& path) {
    const QString root = pseudoFileSystemOf(path);
    if (root.isEmpty()) return false;
    FileError err;
    err.path = localPath(path);
    err.reason = root.toStdString() +
                 " is a file system of the running system, not a place for files: "
                 "choose another directory.";
    showFileError(w, what, err);
    return true;
}

QString directoryOf(const QString& path) { return QDir::cleanPath(QFileInfo(path).absolutePath()); }

// The data directory holds at most 67 single-byte characters: a directory
// that does not fit (or has no single-byte form) leaves the previous one.
void rememberDataDirectory(Session& s, const QString& directory) {
    if (directory.isEmpty() || !pseudoFileSystemOf(directory).isEmpty()) return;
    const auto ansi = utf8ToCp1252(directory.toStdString());
    if (!ansi || ansi->size() > GlobalSettings::kDataDirectorySize - 1) return;
    s.setDataDirectory(*ansi);
}

void newCommand(Session& s) { s.newDocument(); }

void openCommand(Session& s, WindowServices& w) {
    if (!s.newDocument()) return;
    FileRequest request;
    request.directory = dataDirectory(s);
    request.filters = QStringList{QString::fromLatin1(kDataFilter)};
    request.defaultSuffix = QStringLiteral("vlm");
    const FileAnswer answer = w.fileDialogs.open(request);
    rememberDataDirectory(s, answer.accepted ? directoryOf(answer.path) : answer.directory);
    if (answer.accepted && answer.filterIndex == 1) s.loadFile(localPath(answer.path));
}

void saveAsCommand(Session& s, WindowServices& w) {
    FileRequest request;
    request.directory = dataDirectory(s);
    request.filters =
        QStringList{QString::fromLatin1(kDataFilter), QString::fromLatin1(kTextFilter)};
    // The suffix follows the chosen filter (withFilterSuffix), so the dialog
    // itself adds none.
    const FileAnswer answer = w.fileDialogs.save(request);
    rememberDataDirectory(s, answer.accepted ? directoryOf(answer.path) : answer.directory);
    if (!answer.accepted) return;
    const QString path = withFilterSuffix(answer.path, answer.filterIndex);
    if (path != answer.path && QFileInfo::exists(path)) {
        // The dialog asked about the name as typed; the name with its suffix
        // is asked about here.
        const int replace = w.prompts.messageBox(
            w.owner,
            QFileInfo(path).fileName() +
                QStringLiteral(" already exists.\nDo you want to replace it?"),
            QStringLiteral("Save as"), MessageIcon::Exclamation, MessageButtons::YesNo);
        if (replace != kAnswerYes) return;
    }
    if (answer.filterIndex == 2)
        exportTextTo(s, w, path);
    else
        saveDataFileTo(s, w, path);
}

void saveCommand(Session& s, WindowServices& w) {
    if (s.untitled())
        saveAsCommand(s, w);
    else
        saveDataFileTo(s, w, QString::fromStdString(s.dataFile().path));
}

}  // namespace

QString dataDirectory(Session& s) {
    const QString dir = QString::fromStdString(cp1252ToUtf8(s.settings().dataDirectory()));
    if (!dir.isEmpty() && pseudoFileSystemOf(dir).isEmpty()) return dir;
    return QFile::decodeName(s.startupDirectory().c_str());
}

QString withFilterSuffix(const QString& path, int filterIndex) {
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name.contains(u'.')) return path;
    return path + (filterIndex == 2 ? QStringLiteral(".txt") : QStringLiteral(".vlm"));
}

bool saveDataFileTo(Session& s, WindowServices& w, const QString& path) {
    if (refusePseudoFile(w, QStringLiteral("Cannot save the measuring-data file"), path))
        return false;
    const std::string status = rememberedStatus(w);
    const QString caption = w.status.caption();
    w.status.set(status_field::kStatus, "   Saving");
    w.status.setCaption(captionFor(path));
    const auto err = s.saveDataFile(
        localPath(path), DataFileName{path.toStdString(), captionFor(path).toStdString()});
    if (err) {
        // Nothing was saved: the older file, the unsaved flag, the data file,
        // the caption and the status text stay as they were.
        w.status.set(status_field::kStatus, status);
        w.status.setCaption(caption);
        if (err->kind == SaveError::Kind::kLowSpace)
            w.messages.show(message_code::kFullDisk);
        else
            showFileError(w, QStringLiteral("Cannot save the measuring-data file"), err->file,
                          QStringLiteral("The data are not saved."));
        return false;
    }
    w.status.set(status_field::kStatus, status);
    return true;
}

bool exportTextTo(Session& s, WindowServices& w, const QString& path) {
    if (refusePseudoFile(w, QStringLiteral("Cannot write the text file"), path)) return false;
    const std::string status = rememberedStatus(w);
    w.status.set(status_field::kStatus, "  Writting");
    const auto err = s.exportText(localPath(path));
    w.status.set(status_field::kStatus, status);
    if (err) {
        if (err->kind == SaveError::Kind::kLowSpace) {
            w.messages.show(message_code::kFullDisk);
            return false;
        }
        showFileError(w, QStringLiteral("Cannot write the text file"), err->file);
    }
    return !err;
}

void installFileCommands(Session& session, WindowServices& window) {
    Session* s = &session;
    WindowServices* w = &window;
    window.commands.set(cmd::kNew, [s] { newCommand(*s); });
    window.commands.set(cmd::kOpen, [s, w] { openCommand(*s, *w); });
    window.commands.set(cmd::kSave, [s, w] { saveCommand(*s, *w); });
    window.commands.set(cmd::kSaveAs, [s, w] { saveAsCommand(*s, *w); });
    window.commands.set(cmd::kDescription, [s, w] { runDescriptionDialog(*s, *w); });
    installFileDrop(session, window);
    installStandardFileKeys(window);
}

}  // namespace velmor
