// SPDX-License-Identifier: GPL-3.0-or-later
// TemplateDialog built from a table, DialogRunner (Qt and scripted) and the
// scripted Prompts.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/message_answer.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"

using namespace velmor;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "dialog_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);  // never destroyed
    return *a;
}

DialogTemplate sample() {
    DialogTemplate t;
    t.name = "SAMPLE";
    t.caption = "Sample";
    t.width = 150;
    t.height = 100;
    t.controls = {
        {ControlKind::Edit, 102, "", 25, 44, 39, 12, cs::kBorder | cs::kTabStop | cs::kAutoHScroll,
         20},
        {ControlKind::Edit, 101, "", 25, 31, 39, 12, cs::kBorder | cs::kTabStop, 0},
        {ControlKind::StaticText, -1, "Time", 27, 7, 19, 8, 0, 0},
        {ControlKind::DefPushButton, 1, "&OK", 75, 7, 34, 14, cs::kTabStop, 0},
        {ControlKind::PushButton, 2, "&Cancel", 75, 24, 34, 14, cs::kTabStop, 0},
        {ControlKind::RadioButton, 103, "none", 5, 60, 40, 10, cs::kTabStop, 0},
        {ControlKind::AutoRadioButton, 104, "a", 5, 70, 40, 10, cs::kGroup, 0},
        {ControlKind::AutoRadioButton, 105, "b", 5, 80, 40, 10, 0, 0},
        {ControlKind::AutoRadioButton, 106, "c", 50, 70, 40, 10, cs::kGroup, 0},
        {ControlKind::CheckBox, 107, "manual", 90, 60, 40, 10, 0, 0},
        {ControlKind::AutoCheckBox, 108, "auto", 90, 70, 40, 10, 0, 0},
        {ControlKind::GroupBox, 109, "Group", 2, 56, 90, 40, 0, 0},
        {ControlKind::Edit, 110, "", 100, 80, 45, 18,
         cs::kMultiline | cs::kVScroll | cs::kWantReturn, 0},
        {ControlKind::BlackFrame, -1, "", 0, 0, 10, 10, 0, 0},
        {ControlKind::Icon, 111, "ICON_1", 130, 5, 0, 0, 0, 0},
    };
    return t;
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override { app(); }
};

TEST_F(DialogTest, ControlsByIdAtTwoPixelsPerDialogUnit) {
    TemplateDialog d(sample());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Sample"));
    EXPECT_EQ(d.size(), QSize(300, 200));
    struct Row {
        int id;
        const char* type;
        QRect geometry;
    };
    const Row rows[] = {
        {102, "QLineEdit", QRect(50, 88, 78, 24)},
        {101, "QLineEdit", QRect(50, 62, 78, 24)},
        {1, "QPushButton", QRect(150, 14, 68, 28)},
        {2, "QPushButton", QRect(150, 48, 68, 28)},
        {103, "QRadioButton", QRect(10, 120, 80, 20)},
        {107, "QCheckBox", QRect(180, 120, 80, 20)},
        {109, "QGroupBox", QRect(4, 112, 180, 80)},
        {110, "QPlainTextEdit", QRect(200, 160, 90, 36)},
        {111, "QLabel", QRect(260, 10, 32, 32)},
    };
    for (const Row& r : rows) {
        QWidget* w = d.item(r.id);
        ASSERT_TRUE(w) << r.id;
        EXPECT_TRUE(w->inherits(r.type)) << r.id;
        EXPECT_EQ(w->geometry(), r.geometry) << r.id;
    }
    EXPECT_EQ(d.item(4711), nullptr);
    EXPECT_TRUE(qobject_cast<QPushButton*>(d.item(1))->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(d.item(2))->isDefault());
    EXPECT_FALSE(qobject_cast<QLabel*>(d.item(111))->pixmap().isNull());
    // The group box lies under the radio buttons it surrounds, so they get the clicks.
    EXPECT_LT(d.children().indexOf(d.item(109)), d.children().indexOf(d.item(103)));
}

TEST_F(DialogTest, TextsReadAndWrittenById) {
    TemplateDialog d(sample());
    d.setItemText(101, "100 s");
    EXPECT_EQ(d.itemText(101), QStringLiteral("100 s"));
    d.setItemText(101, std::string_view("\xb5"
                                        "A"));  // single-byte text: micro sign
    EXPECT_EQ(d.itemText(101), QStringLiteral("\u00b5A"));
    EXPECT_EQ(d.itemTextAnsi(101), std::string("\xb5"
                                               "A"));
    d.setItemText(102, QString(30, u'x'));
    EXPECT_EQ(d.itemText(102).size(), 20);  // the edit holds at most 20 characters
    d.setItemText(101, "123456789");
    EXPECT_EQ(d.itemTextAnsi(101, 4), "1234");
    d.setItemText(110, "line 1\r\nline 2");
    EXPECT_EQ(d.itemText(110), QStringLiteral("line 1\r\nline 2"));
    d.setItemText(1, "&Yes");
    EXPECT_EQ(d.itemText(1), QStringLiteral("&Yes"));
}

TEST_F(DialogTest, OkCancelEscapeAndARefusingOkHandler) {
    {
        TemplateDialog d(sample());
        d.clickItem(1);
        EXPECT_TRUE(d.ended());
        EXPECT_EQ(d.resultCode(), kIdOk);
    }
    {
        TemplateDialog d(sample());
        d.reject();  // Esc and the close box
        EXPECT_EQ(d.resultCode(), kIdCancel);
    }
    {
        TemplateDialog d(sample());
        int tries = 0;
        d.setCommandHandler(kIdOk, [&] {
            if (++tries == 2) d.endDialog(kIdOk);
        });
        std::vector<int> seen;
        d.setAnyCommandHandler([&](int id) { seen.push_back(id); });
        d.clickItem(1);
        EXPECT_FALSE(d.ended());
        d.clickItem(1);
        EXPECT_TRUE(d.ended());
        EXPECT_EQ(seen, std::vector<int>{1});  // nothing after the dialog has ended
    }
    {
        // Enter presses the default button.
        TemplateDialog d(sample());
        d.show();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(d.item(101), &enter);
        EXPECT_EQ(d.resultCode(), kIdOk);
    }
}

TEST_F(DialogTest, ManualAndAutomaticMarks) {
    TemplateDialog d(sample());
    std::vector<int> cmds;
    for (int id : {103, 104, 105, 106, 107, 108})
        d.setCommandHandler(id, [&cmds, id] { cmds.push_back(id); });
    d.clickItem(103);
    d.clickItem(107);
    EXPECT_FALSE(d.isItemChecked(103));  // the program sets these marks
    EXPECT_FALSE(d.isItemChecked(107));
    d.clickItem(108);
    EXPECT_TRUE(d.isItemChecked(108));
    d.clickItem(106);
    d.clickItem(104);
    d.clickItem(105);
    EXPECT_FALSE(d.isItemChecked(104));  // same group as 105
    EXPECT_TRUE(d.isItemChecked(105));
    EXPECT_TRUE(d.isItemChecked(106));  // its own group
    EXPECT_EQ(cmds, (std::vector<int>{103, 107, 108, 106, 104, 105}));
    d.checkRadioButton(103, 106, 103);
    EXPECT_TRUE(d.isItemChecked(103));
    EXPECT_FALSE(d.isItemChecked(105));
}

// The accessibility interface toggles a mark without a click: the dialog
// treats it as a click, so automatic radio groups stay exclusive, manual
// marks stay the program's, and every toggle is a command.
TEST_F(DialogTest, MarksToggledThroughAccessibilityActAsClicks) {
    TemplateDialog d(sample());
    std::vector<int> cmds;
    for (int id : {103, 104, 105, 106, 107, 108})
        d.setCommandHandler(id, [&cmds, id] { cmds.push_back(id); });
    const auto toggle = [&d](int id) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d.item(id));
        ASSERT_TRUE(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle(104);
    toggle(105);
    EXPECT_FALSE(d.isItemChecked(104));  // same group as 105
    EXPECT_TRUE(d.isItemChecked(105));
    toggle(105);
    EXPECT_TRUE(d.isItemChecked(105));  // a marked radio button stays marked
    toggle(103);
    toggle(107);
    EXPECT_FALSE(d.isItemChecked(103));  // the program sets these marks
    EXPECT_FALSE(d.isItemChecked(107));
    toggle(108);
    EXPECT_TRUE(d.isItemChecked(108));
    toggle(108);
    EXPECT_FALSE(d.isItemChecked(108));
    EXPECT_EQ(cmds, (std::vector<int>{104, 105, 105, 103, 107, 108, 108}));
    // Marks the program sets are no commands.
    d.checkRadioButton(103, 106, 104);
    d.checkItem(108);
    EXPECT_EQ(cmds.size(), 7u);
    EXPECT_TRUE(d.isItemChecked(104));
    EXPECT_FALSE(d.isItemChecked(105));
}

// An edit counts as edited once its text differs from what the set-up left
// in it; typing the shown text back makes it unedited again.
TEST_F(DialogTest, EditedEditsAreThoseWhoseTextChanged) {
    TemplateDialog d(sample());
    d.setSetupHandler([&d] { d.setItemText(101, "0.06"); });
    d.runSetup();
    EXPECT_FALSE(d.itemEdited(101));
    EXPECT_FALSE(d.itemEdited(102));  // left empty
    EXPECT_EQ(editedValue(d, 101, std::optional<double>(0.06), 0.055), 0.055);
    d.setItemText(101, "0.07");
    EXPECT_TRUE(d.itemEdited(101));
    EXPECT_EQ(editedValue(d, 101, std::optional<double>(0.07), 0.055), 0.07);
    d.setItemText(101, "0.06");
    EXPECT_FALSE(d.itemEdited(101));
    // A text that does not parse stays refused.
    EXPECT_EQ(editedValue(d, 102, std::optional<double>(), 1.0), std::nullopt);
}

// Every message box is wide enough for its caption in a bold title font,
// with room left for the title bar's buttons, whatever its text.
TEST_F(DialogTest, MessageBoxesAreWideEnoughForTheirCaptions) {
    const struct {
        const char* caption;
        const char* text;
        MessageIcon icon;
    } cases[] = {
        {"Measurement period", "Invalid value of period", MessageIcon::Exclamation},
        {"Hardware calibration", "Do not change this data!", MessageIcon::Stop},
        {"External hardware setup", "OK", MessageIcon::None},
        {"Velmor", "Cannot write. Full disk.", MessageIcon::Exclamation},
    };
    for (const auto& c : cases) {
        QMessageBox box;
        setUpMessageBox(box,
                        MessageRequest{nullptr, c.text, c.caption, c.icon, MessageButtons::Ok});
        box.show();
        QFont title = box.font();
        title.setBold(true);
        const int need = QFontMetrics(title).horizontalAdvance(c.caption) + 100;
        EXPECT_GE(box.width(), need) << c.caption;
        EXPECT_EQ(box.windowTitle(), c.caption);
        EXPECT_EQ(box.text(), c.text);
        box.hide();
    }
}

// The start-up offer of a run left behind: Yes (the default), No and
// Delete; each button gives its own answer, and closing the box keeps the run.
TEST_F(DialogTest, TheYesNoDeleteBoxAnswersWithEachButton) {
    const MessageRequest request{nullptr, "An unsaved run ... Restore it?", "Velmor",
                                 MessageIcon::Question, MessageButtons::YesNoDelete};
    struct Case {
        const char* name;
        std::function<QAbstractButton*(QMessageBox&)> press;  // null: Escape
        int answer;
    };
    const auto deleteButton = [](QMessageBox& box) -> QAbstractButton* {
        for (QAbstractButton* b : box.buttons())
            if (b->text() == QLatin1String(kDeleteButtonText)) return b;
        return nullptr;
    };
    const Case cases[] = {
        {"Yes", [](QMessageBox& box) { return box.button(QMessageBox::Yes); }, kAnswerYes},
        {"No", [](QMessageBox& box) { return box.button(QMessageBox::No); }, kAnswerNo},
        {"Delete", deleteButton, kAnswerDelete},
        {"Escape", nullptr, kAnswerNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox box;
        setUpMessageBox(box, request);
        ASSERT_EQ(box.buttons().size(), 3);
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
        ASSERT_NE(deleteButton(box), nullptr);
        box.show();
        if (c.press) {
            QAbstractButton* b = c.press(box);
            ASSERT_NE(b, nullptr);
            b->click();
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&box, &escape);
        }
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(messageBoxAnswer(box, box.result(), request.buttons), c.answer);
    }
}

// The offer of a run left behind, as QtPrompts shows it: Delete after Yes
// and No, never between them, and the box centred on the window it
// belongs to, whatever its size and text.
TEST_F(DialogTest, TheYesNoDeleteBoxHasDeleteLastAndIsCentredOnItsOwner) {
    QWidget owner;
    owner.setGeometry(260, 180, 820, 600);
    owner.show();
    QApplication::processEvents();
    const QString longText = QStringLiteral(
        "An unsaved run with 1234 points was found. The header of its recovery journal is "
        "damaged: the run's date, time and method are lost, and its samples come with the "
        "default method. Restore it?");
    for (const QString& text : {QStringLiteral("An unsaved run ... Restore it?"), longText}) {
        SCOPED_TRACE(text.toStdString());
        const MessageRequest request{&owner, text, "Velmor", MessageIcon::Question,
                                     MessageButtons::YesNoDelete};
        auto box = makeMessageBox(request);
        box->show();
        QApplication::processEvents();
        const QList<QAbstractButton*> buttons = box->buttons();
        std::vector<QAbstractButton*> order(buttons.begin(), buttons.end());
        ASSERT_EQ(order.size(), 3u);
        std::sort(order.begin(), order.end(), [&](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(box.get(), QPoint()).x() < b->mapTo(box.get(), QPoint()).x();
        });
        EXPECT_EQ(order[0], box->button(QMessageBox::Yes));
        EXPECT_EQ(order[1], box->button(QMessageBox::No));
        EXPECT_EQ(order[2]->text(), QLatin1String(kDeleteButtonText));
        const QPoint off = box->frameGeometry().center() - owner.frameGeometry().center();
        EXPECT_LE(std::abs(off.x()), 1) << off.x() << "," << off.y();
        EXPECT_LE(std::abs(off.y()), 1) << off.x() << "," << off.y();
        order[2]->click();
        EXPECT_EQ(messageBoxAnswer(*box, box->result(), request.buttons), kAnswerDelete);
    }
    // The question after Delete has No as its default.
    MessageRequest sure{&owner, "Delete the unsaved run?", "Velmor", MessageIcon::Exclamation,
                        MessageButtons::YesNo};
    sure.noIsDefault = true;
    auto box = makeMessageBox(sure);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
}

// The printouts are one page: the print dialog offers no page range, even
// where the print system could select pages itself.
TEST_F(DialogTest, ThePrintDialogOffersNoPageRange) {
    QPrinter printer;
    auto dlg = makePrintDialog(printer, nullptr);
    dlg->show();
    int found = 0;
    for (const char* name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit"}) {
        auto* w = dlg->findChild<QWidget*>(QString::fromLatin1(name));
        if (!w) continue;
        ++found;
        EXPECT_FALSE(w->isEnabled()) << name;
    }
    EXPECT_GT(found, 0);
    EXPECT_FALSE(dlg->testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(dlg->testOption(QAbstractPrintDialog::PrintToFile));
    EXPECT_TRUE(dlg->testOption(QAbstractPrintDialog::PrintSelection));
    dlg->hide();
}

TEST_F(DialogTest, TimersFireUntilStoppedOrEnded) {
    TemplateDialog d(sample());
    std::vector<int> fired;
    d.setTimerHandler([&](int id) { fired.push_back(id); });
    d.setTimer(0, 10);
    EXPECT_TRUE(d.timerActive(0));
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(fired.empty());
    d.stopTimer(0);
    EXPECT_FALSE(d.timerActive(0));
    fired.clear();
    d.fireTimer(3);
    EXPECT_EQ(fired, std::vector<int>{3});
    d.setTimer(1, 10);
    d.endDialog(kIdCancel);
    EXPECT_FALSE(d.timerActive(1));
    d.fireTimer(1);
    EXPECT_EQ(fired, std::vector<int>{3});
}

TEST_F(DialogTest, OwnFontScalesDialogUnits) {
    DialogTemplate t = sample();
    t.fontFace = "DejaVu Sans";
    t.fontPoints = 16;
    TemplateDialog d(t);
    QFontMetrics fm(d.font());
    EXPECT_EQ(d.duToPixelsX(4), fm.averageCharWidth());
    EXPECT_EQ(d.duToPixelsY(8), fm.height());
}

TEST_F(DialogTest, ReportsTextsThatDoNotFit) {
    DialogTemplate t;
    t.name = "FIT";
    t.width = 100;
    t.height = 40;
    t.controls = {
        {ControlKind::StaticText, -1, "Time", 2, 2, 19, 8, 0, 0},
        {ControlKind::StaticText, -1, "a text far too long for its place", 2, 12, 19, 8, 0, 0},
        {ControlKind::DefPushButton, 1, "&OK", 60, 2, 34, 14, 0, 0},
        {ControlKind::Edit, 101, "an edit may scroll its text", 2, 24, 10, 12, 0, 0},
    };
    TemplateDialog d(t);
    const auto bad = d.textsThatDoNotFit();
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_NE(bad[0].find("far too long"), std::string::npos);
}

TEST_F(DialogTest, SurfaceTakesPreviewDrawing) {
    TemplateDialog d(sample());
    {
        auto cv = d.canvas();
        cv->fillRect(Rect{10, 10, 12, 12}, QColor(128, 255, 255));
    }
    EXPECT_EQ(d.surface().pixelColor(11, 11), QColor(128, 255, 255));
    EXPECT_NE(d.surface().pixelColor(12, 12), QColor(128, 255, 255));
}

TEST_F(DialogTest, ScriptedRunnerRunsSetupThenTheScript) {
    ScriptedDialogRunner runner;
    int setups = 0;
    runner.then([](TemplateDialog& d) {
        EXPECT_EQ(d.itemText(101), QStringLiteral("from setup"));
        d.setItemText(101, "typed");
        d.clickItem(1);
    });
    runner.then([](TemplateDialog&) {});  // leaves it open: cancelled
    std::string typed;
    for (int expected : {kIdOk, kIdCancel, kIdCancel}) {
        TemplateDialog d(sample());
        d.setSetupHandler([&] {
            ++setups;
            d.setItemText(101, "from setup");
        });
        EXPECT_EQ(runner.run(d), expected);
        if (expected == kIdOk) typed = d.itemTextAnsi(101);
    }
    EXPECT_EQ(typed, "typed");
    EXPECT_EQ(setups, 3);
    EXPECT_EQ(runner.unanswered, 1);
    EXPECT_EQ(runner.ran, (std::vector<std::string>{"SAMPLE", "SAMPLE", "SAMPLE"}));

    // The Qt runner returns at once for a dialog its set-up ended.
    QtDialogRunner qt;
    TemplateDialog d(sample());
    d.setSetupHandler([&] { d.endDialog(kIdOk); });
    EXPECT_EQ(qt.run(d), kIdOk);
}

TEST_F(DialogTest, ScriptedPromptsAnswerOrGiveTheHarmlessAnswer) {
    ScriptedPrompts p;
    p.messageAnswers = {kAnswerYes};
    EXPECT_EQ(p.messageBox(nullptr, "q", "c", MessageIcon::Question, MessageButtons::YesNoCancel),
              kAnswerYes);
    EXPECT_EQ(p.messageBox(nullptr, "q", "c", MessageIcon::Question, MessageButtons::YesNoCancel),
              kAnswerCancel);
    EXPECT_EQ(p.messageBox(nullptr, "q", "c", MessageIcon::Question, MessageButtons::YesNo),
              kAnswerNo);
    EXPECT_EQ(p.messageBox(nullptr, "i", "c", MessageIcon::Stop, MessageButtons::Ok), kAnswerOk);
    EXPECT_EQ(p.unanswered, 3);
    ASSERT_EQ(p.messages.size(), 4u);
    EXPECT_EQ(p.messages[0].text, QStringLiteral("q"));

    FileRequest req;
    req.directory = "/data";
    req.filterIndex = 2;
    FileAnswer none = p.openFile(req);
    EXPECT_FALSE(none.accepted);
    EXPECT_EQ(none.filterIndex, 2);
    EXPECT_EQ(none.directory, QStringLiteral("/data"));
    p.saveAnswers.push_back(ScriptedPrompts::accept("/tmp/x/run.vlm", 1));
    FileAnswer a = p.saveFile(req);
    EXPECT_TRUE(a.accepted);
    EXPECT_EQ(a.directory, QStringLiteral("/tmp/x"));

    std::array<QColor, 16> custom;
    custom.fill(Qt::white);
    std::array<QColor, 16> changed = custom;
    changed[3] = Qt::red;
    p.colorAnswers.push_back({std::nullopt, changed});  // cancelled, custom colours kept
    EXPECT_FALSE(p.chooseColor(nullptr, Qt::blue, custom));
    EXPECT_EQ(custom[3], QColor(Qt::red));
    p.colorAnswers.push_back({QColor(Qt::green), std::nullopt});
    EXPECT_EQ(p.chooseColor(nullptr, Qt::blue, custom), QColor(Qt::green));
    EXPECT_EQ(p.colorRequests, (std::vector<QColor>{Qt::blue, Qt::blue}));
}

}  // namespace
