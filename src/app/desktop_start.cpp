// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop_start.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <string_view>

#include "core/read_file.h"
#include "core/safe_file.h"
#include "measure/driver_library.h"

namespace velmor {

namespace {

// The nivral.ini that ships beside the driver library: beside the program in
// a build tree, in the library's directory when installed.
QString shippedNivralIni() {
    // The program's own directory comes first, so a build tree's file wins over an installed one.
    for (const std::string& dir :
         {DriverLibrary::programDirectory(), DriverLibrary::installedDirectory()}) {
        // An empty directory would turn the path into "/nivral.ini" at the root.
        if (dir.empty()) continue;
        const QString path = QString::fromStdString(dir) + QStringLiteral("/nivral.ini");
        if (QFile::exists(path)) return path;
    }
    return {};
}

}  // namespace

QString desktopDataDirectory() {
    // A variable that is set but empty counts as unset.
    const QString chosen = qEnvironmentVariable("VELMOR_DATA");
    if (!chosen.isEmpty()) return QDir::cleanPath(chosen);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/velmor");
}

QString enterDesktopDataDirectory() {
    const QString dir = desktopDataDirectory();
    if (!QDir().mkpath(dir)) return QStringLiteral("cannot make the data directory ") + dir;
    const QString ini = dir + QStringLiteral("/nivral.ini");
    const QString shipped = shippedNivralIni();
    if (!QFile::exists(ini) && !shipped.isEmpty()) {
        // The shipped calibration is small; a file that is not one, or far
        // larger than any, is not copied.
        constexpr std::size_t kMaxIniBytes = 64 * 1024;
        auto read = readOrdinaryFile(QFile::encodeName(shipped).toStdString(), kMaxIniBytes);
        if (auto* err = std::get_if<FileError>(&read))
            return QString::fromStdString("cannot read the shipped nivral.ini: " + err->message());
        const FileContents& contents = std::get<FileContents>(read);
        if (contents.more)
            return QStringLiteral("cannot read the shipped nivral.ini: ") + shipped +
                   QStringLiteral(" is larger than 64 KiB");
        if (auto err = saveFileAtomically(QFile::encodeName(ini).toStdString(), contents.bytes))
            return QString::fromStdString("cannot put nivral.ini there: " + err->message());
    }
    if (!QDir::setCurrent(dir)) return QStringLiteral("cannot change to the data directory ") + dir;
    return {};
}

}  // namespace velmor
