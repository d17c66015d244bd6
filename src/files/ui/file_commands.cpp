#include "files/ui/file_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/text_encoding.h"
#include "files/data_file.h"
#include "files/text_export.h"
#include "files/ui/description_dialog.h"
#include "files/ui/file_drop.h"
#include "measure/ui/measurement_window.h"
#include "platform/prompts.h"

namespace velmor {

namespace {

constexpr int kNew = 101, kOpen = 102, kSave = 103, kSaveAs = 104;
constexpr int kStatus = MeasurementWindow::kStatusField;
constexpr int kFullDiskMessage = 4;
// The status text a file action remembers is at most this long.
constexpr std::size_t kStatusTextLimit = 20;

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string rememberedStatus(MeasurementWindow& w) {
    return w.statusFieldText(kStatus).substr(0, kStatusTextLimit);
}

QString captionFor(const QString& path) {
    return QStringLiteral("Velmor - [") + QFileInfo(path).fileName() + QStringLiteral("]");
}

void showFileError(MeasurementWindow& w, const QString& what, const FileError& err,
                   const QString& consequence = {}) {
    QString text = what + QStringLiteral("\n") + QFile::decodeName(err.path.c_str()) +
                   QStringLiteral("\n\n") + QString::fromStdString(err.reason);
    if (!consequence.isEmpty()) text += QStringLiteral("\n\n") + consequence;
    w.prompts().messageBox(&w, text, QStringLiteral("Velmor"), MessageIcon::Exclamation,
                           MessageButtons::Ok);
}

// Where the file dialogs start: the data directory, or the start-up
// directory while there is none (or it lies in a pseudo file system, as an
// older velmor.ini may have kept).
QString dataDirectory(MeasurementWindow& w) {
    const QString dir = QString::fromStdString(cp1252ToUtf8(w.settings().dataDirectory()));
    if (!dir.isEmpty() && pseudoFileSystemOf(dir).isEmpty()) return dir;
    return QFile::decodeName(w.startupDirectory().c_str());
}

// A file in a pseudo file system is refused before anything is written,
// with the reason; true when it was refused.
bool refusePseudoFile(MeasurementWindow& w, const QString& what, const QString& path) {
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
void rememberDataDirectory(MeasurementWindow& w, const QString& directory) {
    if (directory.isEmpty() || !pseudoFileSystemOf(directory).isEmpty()) return;
    const auto ansi = utf8ToCp1252(directory.toStdString());
    if (!ansi || ansi->size() > GlobalSettings::kDataDirectorySize - 1) return;
    w.settings().setDataDirectory(*ansi);
}

void newCommand(MeasurementWindow& w) {
    if (!w.askSaveChanges()) return;
    w.resetMeasurement();
    w.repaintGraph();
}

void openCommand(MeasurementWindow& w) {
    if (!w.askSaveChanges()) return;
    w.resetMeasurement();
    w.repaintGraph();
    FileRequest request;
    request.owner = &w;
    request.directory = dataDirectory(w);
    request.filters = QStringList{QString::fromLatin1(kDataFilter)};
    request.filterIndex = w.openFilterIndex();
    request.defaultSuffix = QStringLiteral("vlm");
    const FileAnswer answer = w.prompts().openFile(request);
    w.openFilterIndex() = answer.filterIndex;
    rememberDataDirectory(w, answer.accepted ? directoryOf(answer.path) : answer.directory);
    if (answer.accepted && answer.filterIndex == 1) {
        dataFileState(w).path = answer.path;
        loadDataFileFrom(w, answer.path);
    }
}

void fileUsed(MeasurementWindow& w, const QString& path) {
    for (const auto& step : dataFileState(w).onFileUsed) step(path);
}

void saveAsCommand(MeasurementWindow& w) {
    FileRequest request;
    request.owner = &w;
    request.directory = dataDirectory(w);
    request.filters =
        QStringList{QString::fromLatin1(kDataFilter), QString::fromLatin1(kTextFilter)};
    request.filterIndex = w.saveFilterIndex();
    // The suffix follows the chosen filter (withFilterSuffix), so the dialog
    // itself adds none.
    const FileAnswer answer = w.prompts().saveFile(request);
    w.saveFilterIndex() = answer.filterIndex;
    rememberDataDirectory(w, answer.accepted ? directoryOf(answer.path) : answer.directory);
    if (!answer.accepted) return;
    const QString path = withFilterSuffix(answer.path, answer.filterIndex);
    if (path != answer.path && QFileInfo::exists(path)) {
        // The dialog asked about the name as typed; the name with its suffix
        // is asked about here.
        const int replace = w.prompts().messageBox(
            &w,
            QFileInfo(path).fileName() +
                QStringLiteral(" already exists.\nDo you want to replace it?"),
            QStringLiteral("Save as"), MessageIcon::Exclamation, MessageButtons::YesNo);
        if (replace != kAnswerYes) return;
    }
    if (answer.filterIndex == 2)
        exportTextTo(w, path);
    else
        saveDataFileTo(w, path);
}

void saveCommand(MeasurementWindow& w) {
    if (w.untitled())
        saveAsCommand(w);
    else
        saveDataFileTo(w, dataFileState(w).path);
}

}  // namespace

QString DataFileState::name() const { return QFileInfo(path).fileName(); }

DataFileState& dataFileState(MeasurementWindow& window) {
    if (auto* state = window.attachment<DataFileState>()) return *state;
    return window.attach(std::make_shared<DataFileState>());
}

QString withFilterSuffix(const QString& path, int filterIndex) {
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name.contains(u'.')) return path;
    return path + (filterIndex == 2 ? QStringLiteral(".txt") : QStringLiteral(".vlm"));
}

bool saveDataFileTo(MeasurementWindow& w, const QString& path) {
    if (refusePseudoFile(w, QStringLiteral("Cannot save the measuring-data file"), path))
        return false;
    const std::string status = rememberedStatus(w);
    const QString caption = w.windowTitle();
    w.setStatusField(kStatus, "   Saving");
    w.setWindowTitle(captionFor(path));
    const auto err = writeDataFile(localPath(path), w.points(), w.method());
    if (err) {
        // Nothing was saved: the older file, the unsaved flag, the data file,
        // the caption and the status text stay as they were.
        w.setStatusField(kStatus, status);
        w.setWindowTitle(caption);
        if (err->kind == SaveError::Kind::kLowSpace)
            w.showMessageCode(kFullDiskMessage);
        else
            showFileError(w, QStringLiteral("Cannot save the measuring-data file"), err->file,
                          QStringLiteral("The data are not saved."));
        return false;
    }
    dataFileState(w).path = path;
    dataFileState(w).caption = captionFor(path);
    w.dataModified() = false;
    w.untitled() = false;
    w.setStatusField(kStatus, status);
    w.repaintGraph();
    fileUsed(w, path);
    return true;
}

bool loadDataFileFrom(MeasurementWindow& w, const QString& path) {
    w.setStatusField(kStatus, "  Loading");
    auto read = readDataFile(localPath(path));
    if (auto* err = std::get_if<FileError>(&read)) {
        // Nothing of the file is kept: the store stays empty, the parameters
        // unchanged, the window untitled.
        w.setStatusField(kStatus, "");
        showFileError(w, QStringLiteral("Cannot open the measuring-data file"), *err);
        w.configuration().storeCurrentMethod();
        w.repaintGraph();
        return false;
    }
    auto& contents = std::get<DataFileContents>(read);
    w.stopRun();
    w.points() = std::move(contents.points);
    w.method() = contents.method.params;
    w.setWindowTitle(captionFor(path));
    dataFileState(w).caption = captionFor(path);
    w.applyMethodParams();
    w.setStatusField(kStatus, "");
    w.dataModified() = false;
    w.untitled() = false;
    w.configuration().storeCurrentMethod();
    w.repaintGraph();
    fileUsed(w, path);
    return true;
}

bool openDataFile(MeasurementWindow& w, const QString& path) {
    if (!w.askSaveChanges()) return false;
    w.resetMeasurement();
    w.repaintGraph();
    rememberDataDirectory(w, directoryOf(path));
    dataFileState(w).path = path;
    return loadDataFileFrom(w, path);
}

bool exportTextTo(MeasurementWindow& w, const QString& path) {
    if (refusePseudoFile(w, QStringLiteral("Cannot write the text file"), path)) return false;
    const std::string status = rememberedStatus(w);
    w.setStatusField(kStatus, "  Writting");
    const auto err =
        exportText(localPath(path), w.points(), w.method(), w.timeAxis(), w.currentAxis());
    w.setStatusField(kStatus, status);
    if (err) {
        if (err->kind == SaveError::Kind::kLowSpace) {
            w.showMessageCode(kFullDiskMessage);
            return false;
        }
        showFileError(w, QStringLiteral("Cannot write the text file"), err->file);
    }
    w.repaintGraph();
    return !err;
}

void installFileCommands(MeasurementWindow& window) {
    MeasurementWindow* w = &window;
    dataFileState(window);
    window.setCommandHandler(kNew, [w] { newCommand(*w); });
    window.setCommandHandler(kOpen, [w] { openCommand(*w); });
    window.setCommandHandler(kSave, [w] { saveCommand(*w); });
    window.setCommandHandler(kSaveAs, [w] { saveAsCommand(*w); });
    window.setCommandHandler(kDescriptionCommand, [w] { runDescriptionDialog(*w); });
    installFileDrop(window);
    installStandardFileKeys(window);
}

}  // namespace velmor
