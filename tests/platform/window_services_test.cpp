// SPDX-License-Identifier: GPL-3.0-or-later
// The small objects the command modules get instead of the window: the
// command table, the menu by command numbers and the data files' file
// dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <functional>
#include <vector>

#include "platform/command_table.h"
#include "platform/file_dialogs.h"
#include "platform/prompts.h"
#include "platform/window_menu.h"
#include "test_application.h"

namespace velmor {
namespace {

// A table whose deliveries wait in `held` until the test lets them run, as
// the session holds commands back while a reading is in flight.
struct HeldTable {
    std::vector<CommandTable::Job> held;
    std::vector<int> after;
    // Both callbacks capture this, so a HeldTable must stay where it was built; a copy would still
    // push into the first one's lists. The lists are declared ahead of the table, so they exist
    // before it and outlive it.
    CommandTable table{[this](CommandTable::Job job) { held.push_back(std::move(job)); },
                       [this](int id) { after.push_back(id); }};
    void release() {
        // The jobs are taken out before any runs, so one that issues a further command adds to a
        // fresh list instead of growing the vector being walked.
        auto jobs = std::move(held);
        held.clear();
        for (auto& job : jobs) job();
    }
};

TEST(CommandTable, AHeldBackCommandRunsTheHandlerInForceWhenItIsCarriedOut) {
    HeldTable t;
    std::vector<std::string> ran;
    t.table.set(201, [&] { ran.push_back("old"); });
    t.table.command(201);
    // Replaced while the job is still held: that only "new" runs shows the handler is looked up by
    // number on delivery, not kept from the time of the command.
    t.table.set(201, [&] { ran.push_back("new"); });
    EXPECT_TRUE(ran.empty());
    t.release();
    EXPECT_EQ(ran, std::vector<std::string>{"new"});
    EXPECT_EQ(t.after, std::vector<int>{201});
}

TEST(CommandTable, OnlyACommandCarriedOutIsReportedAfterwards) {
    struct Case {
        const char* name;
        bool install;
        bool empty;
        bool reported;
    };
    // An empty function counts as no handler: has() is false for it, and the command neither runs
    // anything nor reports its number.
    const Case cases[] = {{"a handler", true, false, true},
                          {"no handler", false, false, false},
                          {"an empty handler", true, true, false}};
    for (const Case& c : cases) {
        HeldTable t;
        int runs = 0;
        if (c.install)
            t.table.set(303, c.empty ? CommandTable::Job{} : CommandTable::Job{[&] { ++runs; }});
        EXPECT_EQ(t.table.has(303), c.reported) << c.name;
        t.table.command(303);
        t.release();
        EXPECT_EQ(runs, c.reported ? 1 : 0) << c.name;
        EXPECT_EQ(t.after, c.reported ? std::vector<int>{303} : std::vector<int>{}) << c.name;
    }
}

struct MenuRig {
    // Members are built in the order declared, and Qt needs the application before the first
    // widget; the menu in turn needs the window's menu bar.
    QApplication& app = testing::platformTestApp();
    QMainWindow window;
    std::vector<int> sent;
    WindowMenu menu{*window.menuBar(), [this](int id) { sent.push_back(id); }};
    MenuRig() {
        // Items go to the popup added last, so 101, 0 and 109 land in popup 0 and 519 in popup 1.
        menu.addPopup(QStringLiteral("&File"));
        menu.addItem(101, QStringLiteral("&New"));
        menu.addItem(0, {});
        menu.addItem(109, QStringLiteral("E&xit"));
        menu.addPopup(QStringLiteral("&Methods"));
        menu.addItem(519, QStringLiteral(" "));
    }
};

TEST(WindowMenu, ItemsKeepTheProgramsCheckMarkAndSendTheirNumber) {
    MenuRig r;
    r.menu.setChecked(101, true);
    // Qt flips a checkable action when it is triggered; the mark set by the program must still be
    // there afterwards.
    r.menu.action(101)->trigger();
    r.menu.action(109)->trigger();
    EXPECT_EQ(r.sent, (std::vector<int>{101, 109}));
    EXPECT_TRUE(r.menu.isChecked(101));
    EXPECT_FALSE(r.menu.isChecked(109));  // never checked: no mark either
    // Made checkable by hand, so that Qt's own flip would mark 109 if the menu did not keep the
    // program's state.
    r.menu.action(109)->setCheckable(true);
    r.menu.action(109)->trigger();
    EXPECT_FALSE(r.menu.isChecked(109));
}

TEST(WindowMenu, InsertingAndRemovingItems) {
    MenuRig r;
    // The last argument names the item to insert before: 518 ahead of 519 gives 518, 519.
    r.menu.insertItem(518, QStringLiteral(" "), 519);
    r.menu.insertItem(518, QStringLiteral("again"), 519);  // exists: nothing
    r.menu.insertItem(517, QStringLiteral(" "), 4711);     // no such item: nothing
    EXPECT_EQ(r.menu.popupIds(1), (std::vector<int>{518, 519}));
    EXPECT_EQ(r.menu.popupIds(0), (std::vector<int>{101, 0, 109}));
    EXPECT_EQ(r.menu.action(517), nullptr);
    r.menu.setChecked(518, true);
    r.menu.action(518)->trigger();
    EXPECT_EQ(r.sent, std::vector<int>{518});
    // A removed item forgets its mark: the one inserted again is unmarked.
    r.menu.removeItem(518);
    EXPECT_EQ(r.menu.popupIds(1), std::vector<int>{519});
    r.menu.insertItem(518, QStringLiteral(" "), 519);
    EXPECT_FALSE(r.menu.isChecked(518));
    r.menu.action(518)->setCheckable(true);
    r.menu.action(518)->trigger();
    EXPECT_FALSE(r.menu.isChecked(518));
    // Popups count from 0, so with two of them index 2 is past the end and gives null.
    EXPECT_EQ(r.menu.popup(2), nullptr);
}

TEST(FileDialogs, OpenAndSaveEachStartWithTheFilterChosenLastEvenAfterCancel) {
    testing::platformTestApp();
    QWidget owner;
    ScriptedPrompts prompts;
    FileDialogs dialogs(prompts, &owner);
    prompts.saveAnswers = {ScriptedPrompts::cancel({}, 2), ScriptedPrompts::accept("/t/a.txt", 2)};
    prompts.openAnswers = {ScriptedPrompts::accept("/t/a.vlm", 1)};
    FileRequest request;
    // With no owner in the request, the widget given to the constructor is used.
    request.owner = nullptr;
    request.filterIndex = 7;  // the remembered one wins
    dialogs.save(request);
    dialogs.open(request);
    dialogs.save(request);
    // These stop the test before a list that is too short is indexed.
    ASSERT_EQ(prompts.saveRequests.size(), 2u);
    ASSERT_EQ(prompts.openRequests.size(), 1u);
    // The first save starts with 1, not the requested 7. Its cancelled answer carries 2, so the
    // second save starts with 2.
    EXPECT_EQ(prompts.saveRequests[0].filterIndex, 1);
    EXPECT_EQ(prompts.saveRequests[1].filterIndex, 2);
    // Open comes after the save that left 2 behind, yet starts with 1: the two filters are
    // remembered apart.
    EXPECT_EQ(prompts.openRequests[0].filterIndex, 1);
    EXPECT_EQ(prompts.openRequests[0].owner, &owner);
    EXPECT_EQ(prompts.saveRequests[1].owner, &owner);
    EXPECT_EQ(dialogs.saveFilterIndex(), 2);
    dialogs.reset();
    EXPECT_EQ(dialogs.saveFilterIndex(), 1);
    EXPECT_EQ(dialogs.openFilterIndex(), 1);
}

}  // namespace
}  // namespace velmor
