// SPDX-License-Identifier: GPL-3.0-or-later
// The name and number dialogs of the Methods menu, run through the scripted
// dialog runner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "platform/dialog_runner.h"
#include "platform/template_dialog.h"
#include "valves/ui/method_dialogs.h"

namespace velmor {
namespace {

// Queues one scripted step for each expected dialog, then calls the ask functions in the same
// order and compares what they return. A step receives the dialog, puts text into edit item 101
// and clicks 1 to accept or 2 to cancel. The runner's ran list then holds one template name per
// call.
int argc = 1;
char arg0[] = "methods_dialog_test";
char* argv[] = {arg0, nullptr};
// QApplication refers to argc and argv for its whole lifetime, so both live at namespace scope. It
// must exist before a widget is built, so each test calls this first.
QApplication& app() {
    static QApplication a(argc, argv);
    return a;
}

ScriptedDialogRunner::Step type(const QString& text, int button) {
    return [text, button](TemplateDialog& d) {
        EXPECT_EQ(d.itemText(101), "");  // initially empty
        d.setItemText(101, text);
        d.clickItem(button);
    };
}

QStringList labels(TemplateDialog& d) {
    QStringList texts;
    for (QLabel* l : d.findChildren<QLabel*>()) texts << l->text();
    return texts;
}

TEST(MethodDialogs, InsertAsksForTheNameAndCutsItTo20Characters) {
    app();
    ScriptedDialogRunner runner;
    runner.then([](TemplateDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Insert method");
        EXPECT_TRUE(labels(d).contains("Name of the method:"));
        d.setItemText(101, "Acetate buffer");
        d.clickItem(1);
    });
    // Of these 28 characters 20 stay: a, b, é, € and the 16 letters c to r.
    runner.then(type(QStringLiteral("ab\u00e9\u20accdefghijklmnopqrstuvwxyz"), 1));
    runner.then(type("ignored", 2));
    runner.then(type("", 1));

    EXPECT_EQ(askNewMethodName(runner, nullptr), "Acetate buffer");
    // Single-byte text: é is E9 and € is 80 in the stored code page.
    EXPECT_EQ(askNewMethodName(runner, nullptr),
              "ab\xE9\x80"
              "cdefghijklmnopqr");
    // Cancel gives nullopt although text was typed; accepting an empty field gives an empty string
    // instead.
    EXPECT_EQ(askNewMethodName(runner, nullptr), std::nullopt);
    EXPECT_EQ(askNewMethodName(runner, nullptr), "");
    EXPECT_EQ(runner.ran, (std::vector<std::string>(4, "METHOD_INSERT")));
}

TEST(MethodDialogs, DeleteAsksForTheNumber) {
    app();
    ScriptedDialogRunner runner;
    runner.then([](TemplateDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Delete method");
        EXPECT_TRUE(labels(d).contains("Number of the"));
        EXPECT_TRUE(labels(d).contains("method deleted"));
        d.setItemText(101, " 2");
        d.clickItem(1);
    });
    runner.then(type("1", 2));
    // The leading blank comes back as typed, so the dialog does not parse the number.
    EXPECT_EQ(askMethodNumberToDelete(runner, nullptr), " 2");
    EXPECT_EQ(askMethodNumberToDelete(runner, nullptr), std::nullopt);
    EXPECT_EQ(runner.ran, (std::vector<std::string>(2, "METHOD_DELETE")));
}

}  // namespace
}  // namespace velmor
