// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/recent_files.h"

#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <cerrno>
#include <iostream>
#include <memory>

#include "core/command_ids.h"
#include "core/safe_file.h"
#include "files/recent_file_list.h"
#include "files/ui/file_commands.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

namespace {

constexpr int kFilePopup = 0;

// The list's file and what was last said about it.
struct ListFile {
    QString path;
    std::string problem;  // the damage last reported, so it is said once
};

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A damaged list is ignored (the menu shows none) with one line on stderr.
RecentFileList readList(ListFile& list) {
    auto read = RecentFileList::read(localPath(list.path));
    if (auto* err = std::get_if<FileError>(&read)) {
        if (err->message() != list.problem) {
            list.problem = err->message();
            std::cerr << "velmor: the recent files are ignored: " << list.problem << "\n";
        }
        return {};
    }
    list.problem.clear();
    return std::get<RecentFileList>(std::move(read));
}

void writeList(const QString& listPath, const RecentFileList& list) {
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    if (auto err = saveFileAtomically(localPath(listPath), list.text()))
        std::cerr << "velmor: cannot keep the recent files: " << err->message() << "\n";
}

// The file is not there any more (not just unreadable).
bool gone(const QString& path) {
    struct stat st {};
    return ::stat(localPath(path).c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void fillMenu(QMenu& menu, Session& session, WindowServices& window,
              const std::shared_ptr<ListFile>& listFile, const RecentFileList& list) {
    menu.clear();
    int number = 0;
    for (const std::string& file : list.files()) {
        const QString path = QFile::decodeName(file.c_str());
        QString text = path;
        text.replace(u'&', QStringLiteral("&&"));
        QAction* a = menu.addAction(QStringLiteral("&%1 %2").arg(++number).arg(text));
        QPointer<QMenu> alive(&menu);
        QObject::connect(a, &QAction::triggered, window.owner,
                         [&session, &window, listFile, alive, path, file] {
                             if (session.openFile(file) || !gone(path)) return;
                             // "Cannot open" was said: a file that has gone leaves the list.
                             RecentFileList now = readList(*listFile);
                             now.remove(file);
                             writeList(listFile->path, now);
                             if (alive) fillMenu(*alive, session, window, listFile, now);
                         });
    }
    menu.setEnabled(number > 0);
}

}  // namespace

QString defaultRecentFilesPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmor/recent-files");
}

void installRecentFiles(Session& session, WindowServices& window, const QString& listPath) {
    QMenu* file = window.menu.popup(kFilePopup);
    QAction* exit = window.menu.action(cmd::kExit);
    if (!file || !exit) return;
    auto* menu = new QMenu(QStringLiteral("Recent &files"), file);
    file->insertMenu(exit, menu);
    file->insertSeparator(exit);
    auto listFile = std::make_shared<ListFile>(ListFile{listPath, {}});
    fillMenu(*menu, session, window, listFile, readList(*listFile));
    QObject::connect(file, &QMenu::aboutToShow, menu, [menu, &session, &window, listFile] {
        fillMenu(*menu, session, window, listFile, readList(*listFile));
    });
    QPointer<QMenu> alive(menu);
    session.addFileUsedListener([alive, &session, &window, listFile](const std::string& used) {
        const QString path = QString::fromStdString(used);
        RecentFileList list = readList(*listFile);
        list.add(localPath(QFileInfo(path).absoluteFilePath()));
        writeList(listFile->path, list);
        if (alive) fillMenu(*alive, session, window, listFile, list);
    });
}

}  // namespace velmor
