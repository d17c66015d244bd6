// SPDX-License-Identifier: GPL-3.0-or-later
// Command 205 in the window: OK replaces the program and the working set-up
// and stops the run, a bad set-up or Cancel changes nothing, and both store
// the working method; the manual valve boxes 801 to 804.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "platform/template_dialog.h"
#include "valves/ui/valve_dialog.h"

namespace velmor {
namespace {

using testing::WindowRig;

constexpr int kValves = 25;

ValveSetup changedSetup() {
    ValveSetup s = ValveSetup::defaults();
    s.setValveTimes(0, "1,1");
    s.setValveTimes(1, "");
    s.setStopPattern(0, 0);
    s.setStopPattern(2, 1);
    s.setCycleText("4");
    s.setCyclesText("0");
    return s;
}

// Types changedSetup() into the dialog and presses OK.
void enterChangedSetup(TemplateDialog& d) {
    d.setItemText(117, "1,1");
    d.setItemText(118, "");
    d.clickItem(101);  // valve 1 no longer energised while stopped
    d.clickItem(103);  // valve 3 is
    d.setItemText(125, "4");
    d.setItemText(126, "0");
    d.clickItem(kIdOk);
}

class ValveCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        rig.instrument.clock = &rig.clock;
        w = rig.makeWindow();
        w->events().repaint.push_back([this] { ++repaints; });
    }
    // A run that has gone past 5 s: valve 2 is open.
    void runPastFiveSeconds() {
        w->command(201);
        ASSERT_EQ(w->session().runState(), RunState::Measuring);
        ticks(6);
        ASSERT_EQ(w->session().valvePattern(), 0x02);
    }
    // One tick per second: the reading loop takes 800 ms of the 1 s period.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            rig.clock.advance(200);
            w->session().tick();
        }
    }

    WindowRig rig;
    std::unique_ptr<MeasurementWindow> w;
    int repaints = 0;
};

TEST_F(ValveCommand, OkTakesTheNewProgramStopsTheRunAndStoresTheMethod) {
    runPastFiveSeconds();
    const ValveProgram before = w->session().valveProgram();
    rig.dialogs.then([&](TemplateDialog& d) {
        EXPECT_EQ(d.name(), "VALVES");
        EXPECT_EQ(d.itemText(117), "0,5,5,10");
        // The run goes on with the program in force while the dialog is open.
        ticks(6);
        EXPECT_EQ(w->session().runState(), RunState::Measuring);
        EXPECT_EQ(w->session().valvePattern(), 0x01);  // past 10 s: valve 1 again
        EXPECT_EQ(w->session().valveProgram(), before);
        enterChangedSetup(d);
        repaints = 0;
    });
    w->command(205);
    EXPECT_GE(repaints, 1);

    EXPECT_EQ(rig.dialogs.ran, std::vector<std::string>{"VALVES"});
    EXPECT_TRUE(rig.prompts.messages.empty());
    EXPECT_EQ(w->session().valveProgram(), buildValveProgram(changedSetup()));
    EXPECT_EQ(w->session().method().valveSetup(), changedSetup());
    EXPECT_EQ(w->session().runState(), RunState::Idle);
    EXPECT_EQ(rig.instrument.bytesTo(kValves).back(), 0x04);  // the new stop pattern
    EXPECT_TRUE(w->controls().valveBoxChecked(803));
    EXPECT_FALSE(w->controls().valveBoxChecked(801));
    const auto& image = w->session().configuration().image;
    EXPECT_EQ(image.methodSlot(image.currentSlot()), w->session().method());
}

TEST_F(ValveCommand, BadSetupShowsProgramDataErrorAndChangesNothing) {
    runPastFiveSeconds();
    const ValveProgram before = w->session().valveProgram();
    const MethodParams method = w->session().method();
    const auto bytes = rig.instrument.bytesTo(kValves);
    rig.dialogs.then([](TemplateDialog& d) {
        d.setItemText(126, "40000");
        d.clickItem(kIdOk);
        EXPECT_FALSE(d.ended());
    });  // the runner cancels the dialog that stayed open
    w->command(205);

    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].text, "Program data error");
    EXPECT_EQ(rig.prompts.messages[0].caption, "Valve program");
    EXPECT_EQ(w->session().valveProgram(), before);
    EXPECT_EQ(w->session().method(), method);
    EXPECT_EQ(w->session().runState(), RunState::Measuring);
    EXPECT_EQ(rig.instrument.bytesTo(kValves), bytes);
}

TEST_F(ValveCommand, CancelChangesNothingButStoresTheWorkingMethod) {
    arrange(w->session()).method().setDamping(33);  // a working change not yet in the slot
    const ValveProgram before = w->session().valveProgram();
    const auto bytes = rig.instrument.bytesTo(kValves);
    rig.dialogs.then([](TemplateDialog& d) {
        d.setItemText(117, "1");
        d.clickItem(kIdCancel);
    });
    repaints = 0;
    w->command(205);
    EXPECT_EQ(repaints, 1);

    EXPECT_EQ(w->session().valveProgram(), before);
    EXPECT_EQ(w->session().method().valveSetup(), ValveSetup::defaults());
    EXPECT_EQ(rig.instrument.bytesTo(kValves), bytes);
    const auto& image = w->session().configuration().image;
    EXPECT_EQ(image.methodSlot(image.currentSlot()).damping(), 33);
}

TEST_F(ValveCommand, ManualBoxesInvertOneBitAndWriteTheWholeByte) {
    ASSERT_EQ(w->session().valvePattern(), 0x01);  // the stop pattern sent at start-up
    struct Step {
        int box;
        int byte;
    };
    const auto click = [&](const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            w->command(s.box);
            EXPECT_EQ(rig.instrument.bytesTo(kValves).back(), s.byte) << s.box;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(w->controls().valveBoxChecked(801 + k), bool(s.byte & (1 << k))) << s.box;
        }
    };
    click({{803, 0x05}, {801, 0x04}, {804, 0x0C}, {803, 0x08}});

    // The option "Using solenoid valves" off: the boxes still switch.
    w->command(403);
    ASSERT_FALSE(w->session().settings().usingValves());
    click({{802, 0x0A}, {804, 0x02}});

    // During a run (the option on again), and the program overrides the
    // manual state at its next switching point.
    w->command(403);
    w->command(201);
    ASSERT_EQ(w->session().runState(), RunState::Measuring);
    ASSERT_EQ(w->session().valvePattern(), 0x01);
    click({{804, 0x09}, {802, 0x0B}});
    ticks(6);
    EXPECT_EQ(w->session().valvePattern(), 0x02);
    click({{801, 0x03}});
}

}  // namespace
}  // namespace velmor
