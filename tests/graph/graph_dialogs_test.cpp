// SPDX-License-Identifier: GPL-3.0-or-later
// The axis dialogs and the graph set-up, driven through the scripted runner
// and prompts as a user would fill them.
#include <gtest/gtest.h>

#include "core/global_settings.h"
#include "core/method_params.h"
#include "core/units.h"
#include "graph/graph_setup_data.h"
#include "graph/ui/axis_dialogs.h"
#include "graph/ui/graph_setup_dialog.h"
#include "graph_test_host.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"

namespace velmor {
namespace {

using Step = ScriptedDialogRunner::Step;

// Builds a step that the runner carries out later, when the dialog is open. The list and the
// button are therefore captured by value; the texts are bare pointers and must outlive the step,
// which string literals do.
Step typeAndPress(std::vector<std::pair<int, const char*>> texts, int button) {
    return [texts, button](TemplateDialog& d) {
        for (const auto& [id, text] : texts) d.setItemText(id, text);
        d.clickItem(button);
    };
}

// Each edit function works on two things at once, the typed texts in method and the parsed range
// in time or current. The tests check both, since a refused or cancelled dialog must leave the two
// in step.
class AxisDialogTest : public ::testing::Test {
  protected:
    // Qt needs its application object before a widget can be created.
    void SetUp() override { test::testApp(); }
    ScriptedDialogRunner runner;
    ScriptedPrompts prompts;
    MethodParams method = MethodParams::defaults();
    AxisRange time = AxisRange::defaultTime();
    AxisRange current = AxisRange::defaultCurrent();
};

TEST_F(AxisDialogTest, TimeMaxWithoutUnitIsRefusedAndTheDialogStaysOpen) {
    // Filled by the step while editTimeAxis runs and checked after it returns. Capturing by
    // reference is fine, as the step runs within that call.
    bool stayedOpen = false;
    QString shownMin;
    runner.then([&](TemplateDialog& d) {
        shownMin = d.itemText(101);
        // The upper limit has to name a unit. The refusal must keep the dialog open, which is read
        // from ended() right after the click.
        d.setItemText(102, "100");
        d.clickItem(kIdOk);
        stayedOpen = !d.ended();
        EXPECT_EQ(d.itemText(102), "100");  // the typed text is kept
        // The limits may use different units: 500 ms becomes 0.5 s and 2 min becomes 120 s. The
        // axis takes its display unit from the upper limit, here min.
        d.setItemText(101, "500 ms");
        d.setItemText(102, "2 min");
        d.clickItem(kIdOk);
    });
    EXPECT_TRUE(editTimeAxis(runner, prompts, nullptr, method, time));
    EXPECT_EQ(shownMin, "0");
    EXPECT_TRUE(stayedOpen);
    // One message for two presses of OK: the first press was refused and the second passed without
    // a word.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Invalid value of time");
    EXPECT_EQ(prompts.messages[0].caption, "Time axis");
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(prompts.messages[0].buttons, MessageButtons::Ok);
    EXPECT_NE(prompts.messages[0].owner, nullptr);  // owned by the dialog
    EXPECT_EQ(method.timeMinText(), "500 ms");
    EXPECT_EQ(method.timeMaxText(), "2 min");
    EXPECT_NEAR(time.min, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(time.max, 120.0);
    EXPECT_EQ(time.unitText, "min");
    EXPECT_EQ(runner.ran, (std::vector<std::string>{"TIME_AXIS"}));
}

TEST_F(AxisDialogTest, CurrentAxisRefusesAndAccepts) {
    // An empty range is refused even though both texts are valid by themselves. The step ends with
    // the dialog still open, and the call then returns false with range and method untouched.
    runner.then(typeAndPress({{101, "2 uA"}, {102, "2 uA"}}, kIdOk));  // min = max
    EXPECT_FALSE(editCurrentAxis(runner, prompts, nullptr, method, current));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Invalid value of current");
    EXPECT_EQ(prompts.messages[0].caption, "Current axis");
    EXPECT_EQ(current, AxisRange::defaultCurrent());
    EXPECT_EQ(method.currentMaxText(), "1 uA");

    // A lower limit without a unit is accepted as long as the upper one has it, and a negative
    // value is allowed. The text is kept as typed, "-5", with no unit added.
    runner.then(typeAndPress({{101, "-5"}, {102, "10 nA"}}, kIdOk));
    EXPECT_TRUE(editCurrentAxis(runner, prompts, nullptr, method, current));
    EXPECT_EQ(method.currentMinText(), "-5");
    EXPECT_DOUBLE_EQ(current.max, parseCurrent("10 nA").value());
    EXPECT_EQ(runner.ran.back(), "CURRENT_AXIS");
}

TEST_F(AxisDialogTest, CancelChangesNothing) {
    const MethodParams before = method;
    // Both texts would pass on OK, so it is Cancel alone that keeps them out of method and time.
    // They are not even checked, as no message appears.
    runner.then(typeAndPress({{101, "5"}, {102, "50 s"}}, kIdCancel));
    EXPECT_FALSE(editTimeAxis(runner, prompts, nullptr, method, time));
    EXPECT_EQ(method, before);
    EXPECT_EQ(time, AxisRange::defaultTime());
    EXPECT_TRUE(prompts.messages.empty());
}

// The mark type and the three colours are set to known, different values, so a test can tell which
// field a pixel or a colour request came from.
class GraphSetupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::testApp();
        settings.setMarkType(GlobalSettings::kMarkSolid);
        settings.setBackgroundColor({255, 255, 200});
        settings.setMarkColor({0, 0, 255});
        settings.setLineColor({255, 0, 0});
    }
    ScriptedDialogRunner runner;
    ScriptedPrompts prompts;
    GlobalSettings settings = GlobalSettings::defaults();
};

TEST_F(GraphSetupTest, PartitionTextsAcceptedAndRefused) {
    struct Case {
        const char* text;
        // Zero can stand for refusal because the accepted values run from 2 to 255.
        int expected;  // 0: refused
    };
    // Leading blanks pass and trailing ones do not, and $ introduces hexadecimal, so "$10" is 16.
    // The values 1 and 256 lie just outside the range, and 99999999999 does not fit 32 bits.
    const Case cases[] = {{"2", 2},   {"255", 255},       {" 12", 12}, {"$10", 16}, {"1", 0},
                          {"256", 0}, {"99999999999", 0}, {"12a", 0},  {"12 ", 0},  {"", 0}};
    for (const auto& c : cases) {
        // An accepted text changes the settings, so the starting value is restored for each case.
        // A refusal is then recognised by the 10 that is still there.
        settings.setAxisPartition(10);
        prompts.messages.clear();
        bool open = false;
        runner.then([&](TemplateDialog& d) {
            EXPECT_EQ(d.itemText(101), "10");
            d.setItemText(101, c.text);
            d.clickItem(kIdOk);
            // Acceptance ends the dialog during the click. After a refusal the step returns with
            // it open, and runGraphSetup gives false.
            open = !d.ended();
            if (open) {
                EXPECT_EQ(d.itemText(101), c.text);
            }
        });
        const bool ok = runGraphSetup(runner, prompts, nullptr, settings);
        EXPECT_EQ(ok, c.expected != 0) << c.text;
        EXPECT_EQ(open, c.expected == 0) << c.text;
        EXPECT_EQ(settings.axisPartition(), c.expected ? c.expected : 10) << c.text;
        if (c.expected == 0) {
            ASSERT_EQ(prompts.messages.size(), 1u) << c.text;
            EXPECT_EQ(prompts.messages[0].text, "Invalid value of parts");
            EXPECT_EQ(prompts.messages[0].caption, "Graph setup");
            EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Exclamation);
        }
    }
}

TEST_F(GraphSetupTest, RefusedThenCorrectedHandsBackTheCorrectedValue) {
    runner.then([](TemplateDialog& d) {
        // The refused 300 must leave no trace: the second OK reads the field afresh, and 30 is
        // stored.
        d.setItemText(101, "300");
        d.clickItem(kIdOk);
        d.setItemText(101, "30");
        d.clickItem(kIdOk);
    });
    EXPECT_TRUE(runGraphSetup(runner, prompts, nullptr, settings));
    EXPECT_EQ(settings.axisPartition(), 30);
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(GraphSetupTest, CancelRestoresEverything) {
    const GlobalSettings before = settings;
    std::array<QColor, 16> custom;
    custom.fill(QColor(1, 2, 3));
    // The two answers are taken in order by the clicks on 107 and 109. The first also brings
    // changed custom colours, which Cancel has to drop as well.
    prompts.colorAnswers.push_back({QColor(10, 20, 30), custom});
    prompts.colorAnswers.push_back({QColor(40, 50, 60), std::nullopt});
    runner.then([](TemplateDialog& d) {
        d.clickItem(107);
        d.clickItem(109);
        d.clickItem(103);
        d.setItemText(101, "20");
        d.clickItem(kIdCancel);
    });
    EXPECT_FALSE(runGraphSetup(runner, prompts, nullptr, settings));
    EXPECT_EQ(settings, before);
    // Shows that both colour dialogs really opened. Without this, unchanged settings could also
    // mean that the clicks did nothing.
    EXPECT_EQ(prompts.colorRequests.size(), 2u);
}

TEST_F(GraphSetupTest, RadioButtonsAndColoursReachTheSettingsOnOk) {
    std::array<QColor, 16> custom;
    custom.fill(QColor(1, 2, 3));
    prompts.colorAnswers.push_back({QColor(10, 20, 30), custom});  // line
    // No colour in the answer means the colour dialog was cancelled, so the mark must keep the
    // blue from SetUp.
    prompts.colorAnswers.push_back({std::nullopt, std::nullopt});  // mark: cancelled
    prompts.colorAnswers.push_back({QColor(40, 50, 60), std::nullopt});
    std::vector<bool> marks;
    runner.then([&](TemplateDialog& d) {
        // 106 is the radio button for kMarkSolid, the type set in SetUp.
        EXPECT_TRUE(d.isItemChecked(106));
        d.clickItem(104);
        // Read right after the click on 104, to show that the buttons exclude each other: 106 has
        // to go off when 104 goes on.
        for (int id = 103; id <= 106; ++id) marks.push_back(d.isItemChecked(id));
        d.clickItem(107);
        d.clickItem(108);
        d.clickItem(109);
        d.clickItem(kIdOk);
    });
    EXPECT_TRUE(runGraphSetup(runner, prompts, nullptr, settings));
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(settings.markType(), GlobalSettings::kMarkDot);
    EXPECT_EQ(settings.lineColor(), (Rgb{10, 20, 30}));
    EXPECT_EQ(settings.markColor(), (Rgb{0, 0, 255}));
    EXPECT_EQ(settings.backgroundColor(), (Rgb{40, 50, 60}));
    // The custom colours come from the first answer. The later answers carry none and must not
    // wipe them.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(settings.customColor(i), (Rgb{1, 2, 3})) << i;
    // Each colour dialog starts from the field's present colour.
    ASSERT_EQ(prompts.colorRequests.size(), 3u);
    EXPECT_EQ(prompts.colorRequests[0], QColor(255, 0, 0));
    EXPECT_EQ(prompts.colorRequests[1], QColor(0, 0, 255));
    EXPECT_EQ(prompts.colorRequests[2], QColor(255, 255, 200));
}

TEST_F(GraphSetupTest, DamagedMarkTypeOpensWithNoRadioChecked) {
    // 77 matches none of the four buttons. Pressing OK without choosing one leaves the value as it
    // is instead of replacing it with a default.
    settings.setMarkType(77);
    std::vector<bool> marks;
    runner.then([&](TemplateDialog& d) {
        for (int id = 103; id <= 106; ++id) marks.push_back(d.isItemChecked(id));
        d.clickItem(kIdOk);
    });
    EXPECT_TRUE(runGraphSetup(runner, prompts, nullptr, settings));
    EXPECT_EQ(marks, (std::vector<bool>(4, false)));
    EXPECT_EQ(settings.markType(), 77);
}

TEST_F(GraphSetupTest, PreviewIsDrawnByTheTimerThenByTheButtons) {
    const QRgb background = qRgb(255, 255, 200), mark = qRgb(0, 0, 255), line = qRgb(255, 0, 0);
    runner.then([&](TemplateDialog& d) {
        // The first drawing waits for timer 0, which fires once: after fireTimer it is no longer
        // active.
        EXPECT_TRUE(d.timerActive(0));
        EXPECT_NE(d.surface().pixel(140, 45), background);  // not before the timer
        d.fireTimer(0);
        EXPECT_FALSE(d.timerActive(0));
        // Held by reference, so the reads after the click on 103 see the redrawn preview and not
        // the earlier picture.
        const QImage& s = d.surface();
        EXPECT_EQ(s.pixel(136, 38), qRgb(0, 0, 0));
        EXPECT_EQ(s.pixel(233, 127), qRgb(0, 0, 0));
        EXPECT_EQ(s.pixel(140, 45), background);
        EXPECT_EQ(s.pixel(150, 61), mark);
        EXPECT_EQ(s.pixel(161, 45), mark);
        EXPECT_EQ(s.pixel(161, 53), line);  // sin(24 / 15) x 30 rounds to 30
        // The curve's first point, where the sine is 0, lies on the middle row 83. Column 161 is
        // 24 further on, and its 30 pixels upwards give row 83 - 30 = 53.
        EXPECT_EQ(s.pixel(137, 83), line);
        d.clickItem(103);  // none: the grid disappears, the curve stays
        EXPECT_EQ(s.pixel(150, 61), background);
        EXPECT_EQ(s.pixel(161, 45), background);
        EXPECT_EQ(s.pixel(161, 53), line);
        // Ends the dialog, which makes the call return false. The pixels are drawn during the
        // dialog, whatever button closes it.
        d.clickItem(kIdCancel);
    });
    EXPECT_FALSE(runGraphSetup(runner, prompts, nullptr, settings));
}

}  // namespace
}  // namespace velmor
