// SPDX-License-Identifier: GPL-3.0-or-later
// The access keys of the window's menus as the whole program builds them
// (the menu table, the methods and File > Recent files added by their
// modules): within the menu bar and within each menu and submenu no letter
// is the access key of two items, so a pressed letter always chooses.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <fstream>
#include <map>

#include "window_fakes.h"

namespace velmor {
namespace {

// The access key of a menu text as Qt reads it ("&&" is a plain "&"); 0: none.
int accessKey(const QString& text) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? 0 : key[0].key();
}

// Every clash of `actions`, and of every submenu among them, as
// "menu: "item" and "item"" lines.
void findClashes(const QString& menuName, const QList<QAction*>& actions,
                 std::vector<std::string>& clashes) {
    std::map<int, QString> taken;
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        const QString text = a->menu() ? a->menu()->title() : a->text();
        if (const int key = accessKey(text)) {
            const auto [it, fresh] = taken.emplace(key, text);
            if (!fresh)
                clashes.push_back(QStringLiteral("%1: \"%2\" and \"%3\"")
                                      .arg(menuName, it->second, text)
                                      .toStdString());
        }
        if (a->menu()) findClashes(menuName + " > " + text, a->menu()->actions(), clashes);
    }
}

std::vector<std::string> clashesOf(MeasurementWindow& window) {
    std::vector<std::string> clashes;
    findClashes(QStringLiteral("menu bar"), window.menuBar()->actions(), clashes);
    return clashes;
}

TEST(MenuKeys, TheKeyReaderFollowsQt) {
    testing::testApplication();
    const std::pair<const char*, char> cases[] = {
        {"&Config write", 'C'}, {"Save &as...", 'A'}, {"E&xit", 'X'},
        {"Methods", 0},         {"&&1 a&&b", 0},      {"&1 /runs/a&&b.vlm", '1'},
    };
    for (auto [text, key] : cases) EXPECT_EQ(accessKey(QString::fromUtf8(text)), key) << text;
    std::vector<std::string> clashes;
    QMenu menu(QStringLiteral("&File"));
    menu.addAction(QStringLiteral("&Report"));
    menu.addSeparator();
    menu.addMenu(QStringLiteral("&Recent files"));
    findClashes(QStringLiteral("File"), menu.actions(), clashes);
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes[0], "File: \"&Report\" and \"&Recent files\"");
}

TEST(MenuKeys, NoTwoItemsOfAMenuShareTheirAccessKey) {
    testing::WindowRig rig;
    const std::string listPath = rig.path() + "/recent-files";
    std::ofstream(listPath) << rig.path() << "/run1.vlm\n" << rig.path() << "/run&2.vlm\n";
    Program program(ProgramSeams{rig.instrument, rig.clock, rig.wallClock, rig.prompts, rig.dialogs,
                                 rig.path(), QString::fromStdString(listPath)});
    MeasurementWindow& w = program.window();
    QMenu* file = w.menu().popup(0);
    ASSERT_TRUE(file);
    emit file->aboutToShow();  // fills File > Recent files
    bool recent = false;
    for (QAction* a : file->actions()) recent = recent || (a->menu() && !a->menu()->isEmpty());
    ASSERT_TRUE(recent) << "the submenu is part of the check";

    const std::vector<std::string> clashes = clashesOf(w);
    for (const std::string& c : clashes) ADD_FAILURE() << c;
}

}  // namespace
}  // namespace velmor
