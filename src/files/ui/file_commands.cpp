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
    return w.statusFieldText(status_field::kStatus).substr(0, kStatusTextLimit);
}

QString captionFor(const QString& path) {
    return QStringLiteral("Velmor - [") + QFileInfo(path).fileName() + QStringLiteral("]");
}

void showFileError(WindowServices& w, const QString& what, const FileError& err,
                   const QString& consequence = {}) {
    QString text = what + QStringLiteral("\n") + QFile::decodeName(err.path.c_str()) +
                   QStringLiteral("\n\n") + QString::fromStdString(err.reason);
    if (!consequence.isEmpty()) text += QStringLiteral("\n\n") + consequence;
    w.prompts().messageBox(w.widget(), text, QStringLiteral("Velmor"), MessageIcon::Exclamation,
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
    s.settings().setDataDirectory(*ansi);
}

void newCommand(Session& s, WindowServices& w) {
    if (!w.hooks().mayCloseDocument(false) || !s.askSaveChanges()) return;
    s.resetMeasurement();
    w.repaintGraph();
}

void openCommand(Session& s, WindowServices& w) {
    if (!w.hooks().mayCloseDocument(false) || !s.askSaveChanges()) return;
    s.resetMeasurement();
    w.repaintGraph();
    FileRequest request;
    request.owner = w.widget();
    request.directory = dataDirectory(s);
    request.filters = QStringList{QString::fromLatin1(kDataFilter)};
    request.filterIndex = w.openFilterIndex();
    request.defaultSuffix = QStringLiteral("vlm");
    const FileAnswer answer = w.prompts().openFile(request);
    w.openFilterIndex() = answer.filterIndex;
    rememberDataDirectory(s, answer.accepted ? directoryOf(answer.path) : answer.directory);
    if (answer.accepted && answer.filterIndex == 1) {
        s.dataFile().path = answer.path.toStdString();
        loadDataFileFrom(s, w, answer.path);
    }
}

void saveAsCommand(Session& s, WindowServices& w) {
    FileRequest request;
    request.owner = w.widget();
    request.directory = dataDirectory(s);
    request.filters =
        QStringList{QString::fromLatin1(kDataFilter), QString::fromLatin1(kTextFilter)};
    request.filterIndex = w.saveFilterIndex();
    // The suffix follows the chosen filter (withFilterSuffix), so the dialog
    // itself adds none.
    const FileAnswer answer = w.prompts().saveFile(request);
    w.saveFilterIndex() = answer.filterIndex;
    rememberDataDirectory(s, answer.accepted ? directoryOf(answer.path) : answer.directory);
    if (!answer.accepted) return;
    const QString path = withFilterSuffix(answer.path, answer.filterIndex);
    if (path != answer.path && QFileInfo::exists(path)) {
        // The dialog asked about the name as typed; the name with its suffix
        // is asked about here.
        const int replace = w.prompts().messageBox(
            w.widget(),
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
    const QString caption = w.caption();
    w.setStatusField(status_field::kStatus, "   Saving");
    w.setCaption(captionFor(path));
    const auto err = s.saveDataFile(
        localPath(path), DataFileName{path.toStdString(), captionFor(path).toStdString()});
    if (err) {
        // Nothing was saved: the older file, the unsaved flag, the data file,
        // the caption and the status text stay as they were.
        w.setStatusField(status_field::kStatus, status);
        w.setCaption(caption);
        if (err->kind == SaveError::Kind::kLowSpace)
            w.showMessageCode(message_code::kFullDisk);
        else
            showFileError(w, QStringLiteral("Cannot save the measuring-data file"), err->file,
                          QStringLiteral("The data are not saved."));
        return false;
    }
    w.setStatusField(status_field::kStatus, status);
    w.repaintGraph();
    s.noteFileUsed(path.toStdString());
    return true;
}

namespace {

// An ANDI chromatography file becomes an untitled run that is not saved
// yet: Save asks for the name of its measuring-data file.
bool loadAndiFileFrom(Session& s, WindowServices& w, const QString& path) {
    const QString what = QStringLiteral("Cannot open the ANDI chromatography file");
    auto fail = [&](const FileError& err) {
        w.setStatusField(status_field::kStatus, "");
        showFileError(w, what, err);
        s.configuration().storeCurrentMethod();
        w.repaintGraph();
        return false;
    };
    auto read = readOrdinaryFile(localPath(path), kMaxAndiFileSize);
    if (auto* err = std::get_if<FileError>(&read)) return fail(*err);
    const FileContents& contents = std::get<FileContents>(read);
    if (contents.more)
        return fail(FileError{localPath(path), "the file is larger than " +
                                                   std::to_string(kMaxAndiFileSize >> 20) +
                                                   " MiB, too large for one run"});
    auto decoded = decodeAndiFile(contents.bytes, s.method());
    if (auto* reason = std::get_if<std::string>(&decoded))
        return fail(FileError{localPath(path), *reason});
    ImportedRun& run = std::get<ImportedRun>(decoded);
    DataFileContents loaded;
    loaded.points = std::move(run.points);
    loaded.method.params = run.params;
    s.takeDataFile(std::move(loaded), "Velmor");
    s.dataFile() = DataFileName{};
    s.untitled() = true;
    s.dataModified() = true;
    w.setCaption(QStringLiteral("Velmor"));
    w.setStatusField(status_field::kStatus, "");
    w.repaintGraph();
    return true;
}

}  // namespace

bool loadDataFileFrom(Session& s, WindowServices& w, const QString& path) {
    w.setStatusField(status_field::kStatus, "  Loading");
    // The reader follows the content, not the name.
    if (auto start = readOrdinaryFile(localPath(path), 4);
        std::holds_alternative<FileContents>(start) &&
        hasNetcdfSignature(std::get<FileContents>(start).bytes))
        return loadAndiFileFrom(s, w, path);
    auto read = readDataFile(localPath(path));
    if (auto* err = std::get_if<FileError>(&read)) {
        // Nothing of the file is kept: the store stays empty, the parameters
        // unchanged, the window untitled.
        w.setStatusField(status_field::kStatus, "");
        showFileError(w, QStringLiteral("Cannot open the measuring-data file"), *err);
        s.configuration().storeCurrentMethod();
        w.repaintGraph();
        return false;
    }
    s.takeDataFile(std::get<DataFileContents>(std::move(read)), captionFor(path).toStdString());
    w.setCaption(captionFor(path));
    w.setStatusField(status_field::kStatus, "");
    w.repaintGraph();
    s.noteFileUsed(path.toStdString());
    return true;
}

bool openDataFile(Session& s, WindowServices& w, const QString& path) {
    if (!w.hooks().mayCloseDocument(false) || !s.askSaveChanges()) return false;
    s.resetMeasurement();
    w.repaintGraph();
    rememberDataDirectory(s, directoryOf(path));
    s.dataFile().path = path.toStdString();
    return loadDataFileFrom(s, w, path);
}

bool exportTextTo(Session& s, WindowServices& w, const QString& path) {
    if (refusePseudoFile(w, QStringLiteral("Cannot write the text file"), path)) return false;
    const std::string status = rememberedStatus(w);
    w.setStatusField(status_field::kStatus, "  Writting");
    const auto err = s.exportText(localPath(path));
    w.setStatusField(status_field::kStatus, status);
    if (err) {
        if (err->kind == SaveError::Kind::kLowSpace) {
            w.showMessageCode(message_code::kFullDisk);
            return false;
        }
        showFileError(w, QStringLiteral("Cannot write the text file"), err->file);
    }
    w.repaintGraph();
    return !err;
}

void installFileCommands(Session& session, WindowServices& window) {
    Session* s = &session;
    WindowServices* w = &window;
    window.setCommandHandler(cmd::kNew, [s, w] { newCommand(*s, *w); });
    window.setCommandHandler(cmd::kOpen, [s, w] { openCommand(*s, *w); });
    window.setCommandHandler(cmd::kSave, [s, w] { saveCommand(*s, *w); });
    window.setCommandHandler(cmd::kSaveAs, [s, w] { saveAsCommand(*s, *w); });
    window.setCommandHandler(cmd::kDescription, [s, w] { runDescriptionDialog(*s, *w); });
    installFileDrop(session, window);
    installStandardFileKeys(window);
}

}  // namespace velmor
