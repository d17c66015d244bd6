// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/recent_files.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <iostream>

#include "core/safe_file.h"
#include "files/recent_file_list.h"
#include "files/ui/file_commands.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

namespace {

constexpr int kFilePopup = 0;
constexpr int kExitCommand = 109;

RecentFileList readList(const QString& listPath) {
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return RecentFileList::parse(file.readAll().toStdString());
}

void writeList(const QString& listPath, const RecentFileList& list) {
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    if (auto err = saveFileAtomically(QFile::encodeName(listPath).toStdString(), list.text()))
        std::cerr << "velmor: cannot keep the recent files: " << err->message() << "\n";
}

void fillMenu(QMenu& menu, Session& session, WindowServices& window, const RecentFileList& list) {
    menu.clear();
    int number = 0;
    for (const std::string& file : list.files()) {
        const QString path = QFile::decodeName(file.c_str());
        QString text = path;
        text.replace(u'&', QStringLiteral("&&"));
        QAction* a = menu.addAction(QStringLiteral("&%1 %2").arg(++number).arg(text));
        QObject::connect(a, &QAction::triggered, window.widget(),
                         [&session, &window, path] { openDataFile(session, window, path); });
    }
    menu.setEnabled(number > 0);
}

}  // namespace

QString defaultRecentFilesPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmor/recent-files");
}

void installRecentFiles(Session& session, WindowServices& window, const QString& listPath) {
    QMenu* file = window.popup(kFilePopup);
    QAction* exit = window.menuAction(kExitCommand);
    if (!file || !exit) return;
    auto* menu = new QMenu(QStringLiteral("Recent &files"), file);
    file->insertMenu(exit, menu);
    file->insertSeparator(exit);
    fillMenu(*menu, session, window, readList(listPath));
    QObject::connect(file, &QMenu::aboutToShow, menu, [menu, &session, &window, listPath] {
        fillMenu(*menu, session, window, readList(listPath));
    });
    QPointer<QMenu> alive(menu);
    session.addFileUsedListener([alive, &session, &window, listPath](const std::string& used) {
        const QString path = QString::fromStdString(used);
        RecentFileList list = readList(listPath);
        list.add(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString());
        writeList(listPath, list);
        if (alive) fillMenu(*alive, session, window, list);
    });
}

}  // namespace velmor
