// SPDX-License-Identifier: GPL-3.0-or-later
// The Methods menu in the window: insert and delete through their dialogs,
// the items 519 - i with their texts and check mark, and what selecting a
// method makes follow (axes, voltage field and value, damping, valve program).
#include <gtest/gtest.h>

#include <fstream>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "measure/acquisition_engine.h"
#include "platform/template_dialog.h"
#include "valves/methods.h"

namespace velmor {
namespace {

using testing::WindowRig;

ScriptedDialogRunner::Step typeAndOk(const char* text) {
    return [text](TemplateDialog& d) {
        d.setItemText(101, text);
        d.clickItem(kIdOk);
    };
}

class MethodsMenu : public ::testing::Test {
  protected:
    void SetUp() override { w = rig.makeWindow(); }

    void insert(const char* name) {
        rig.dialogs.then(typeAndOk(name));
        w->command(501);
    }
    // The Methods items from top to bottom as "text" or "text *" when checked.
    std::vector<std::string> menu() const {
        std::vector<std::string> items;
        for (int id : rig.services().methods.ids()) {
            std::string t = w->menu().text(id).toStdString();
            if (w->menu().isChecked(id)) t += " *";
            items.push_back(t);
        }
        return items;
    }
    using Menu = std::vector<std::string>;

    WindowRig rig;
    std::unique_ptr<MeasurementWindow> w;
};

TEST_F(MethodsMenu, InsertAddsTheNewestMethodAtTheBottomAndMakesItCurrent) {
    EXPECT_EQ(menu(), (Menu{"0 - Standard *"}));
    EXPECT_EQ(rig.services().methods.ids(), std::vector<int>{519});
    // The new method copies the parameters in effect.
    arrange(w->session()).method().setDamping(20);
    insert("A");
    EXPECT_EQ(rig.dialogs.ran, std::vector<std::string>{"METHOD_INSERT"});
    EXPECT_EQ(rig.services().methods.ids(), (std::vector<int>{518, 519}));
    EXPECT_EQ(menu(), (Menu{"0 - Standard", "1 - A *"}));
    EXPECT_EQ(w->session().method().damping(), 20);
    EXPECT_EQ(w->session().configuration().image.methodSlot(0), w->session().method());

    // Cancel ends the command.
    rig.dialogs.then(ScriptedDialogRunner::press(kIdCancel));
    w->command(501);
    EXPECT_EQ(menu(), (Menu{"0 - Standard", "1 - A *"}));

    for (const char* name : {"B", "C", "D", "E", "F", "G", "H", "I"}) insert(name);
    EXPECT_EQ(rig.services().methods.ids(),
              (std::vector<int>{510, 511, 512, 513, 514, 515, 516, 517, 518, 519}));
    EXPECT_EQ(menu().front(), "0 - Standard");
    EXPECT_EQ(menu().back(), "9 - I *");
    // An eleventh insert does nothing, not even the dialog.
    const std::size_t dialogsRun = rig.dialogs.ran.size();
    const ConfigRecord image = w->session().configuration().image;
    w->command(501);
    EXPECT_EQ(rig.dialogs.ran.size(), dialogsRun);
    EXPECT_EQ(w->session().configuration().image, image);
    EXPECT_EQ(rig.services().methods.ids().size(), 10u);
}

TEST_F(MethodsMenu, DeleteByNumberKeepsTheSlotIndexUnlessItFallsOff) {
    insert("A");
    insert("B");
    w->command(518);  // A
    EXPECT_EQ(menu(), (Menu{"0 - Standard", "1 - A *", "2 - B"}));

    // Numbers that are no method number change nothing.
    const ConfigRecord image = w->session().configuration().image;
    for (const char* text : {"3", "-1", "256", "x", ""}) {
        rig.dialogs.then(typeAndOk(text));
        w->command(502);
        EXPECT_EQ(w->session().configuration().image, image) << text;
        EXPECT_EQ(menu(), (Menu{"0 - Standard", "1 - A *", "2 - B"})) << text;
    }

    // Deleting B (newer than the current A) moves the current index onto Standard.
    rig.dialogs.then(typeAndOk("2"));
    w->command(502);
    EXPECT_EQ(rig.services().methods.ids(), (std::vector<int>{518, 519}));
    EXPECT_EQ(menu(), (Menu{"0 - Standard *", "1 - A"}));
    EXPECT_EQ(w->session().configuration().image.methodName(
                  w->session().configuration().image.currentSlot()),
              "Standard");

    // Deleting the current oldest method makes the new oldest one current.
    rig.dialogs.then(typeAndOk(" 0"));
    w->command(502);
    EXPECT_EQ(rig.services().methods.ids(), std::vector<int>{519});
    EXPECT_EQ(menu(), (Menu{"0 - A *"}));

    // With one method left, Delete does nothing and asks nothing.
    const std::size_t dialogsRun = rig.dialogs.ran.size();
    w->command(502);
    EXPECT_EQ(rig.dialogs.ran.size(), dialogsRun);
    EXPECT_EQ(menu(), (Menu{"0 - A *"}));
}

TEST_F(MethodsMenu, SelectingFollowsTheMethodAndDropsUnstoredChanges) {
    // Method A: another voltage, damping and valve program, stored in its slot.
    insert("A");
    arrange(w->session()).method().setVoltageText("250 mV");
    arrange(w->session()).method().setDamping(50);
    ValveSetup valves = ValveSetup::defaults();
    valves.setCycleText("8");
    arrange(w->session()).method().setValveSetup(valves);
    arrange(w->session()).configuration().storeCurrentMethod();
    w->command(519);  // reselecting A applies what was stored
    auto* engine = &w->session().engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(w->statusFieldText(902), "250 mV");
    EXPECT_EQ(w->session().outputVoltage(), parseVoltage("250 mV"));
    EXPECT_DOUBLE_EQ(engine->weights().a, 0.5);
    EXPECT_EQ(w->session().valveProgram().cycleLength, 8.0);

    w->command(518);  // Standard
    EXPECT_EQ(menu(), (Menu{"0 - Standard *", "1 - A"}));
    EXPECT_EQ(w->statusFieldText(902), "1000 V");
    EXPECT_EQ(w->session().outputVoltage(), 1000.0);
    EXPECT_EQ(engine->weights().a, 0.0);
    EXPECT_EQ(w->session().valveProgram().cycleLength, 20.0);

    // A working change not stored into the slot is dropped by selecting again.
    arrange(w->session()).method().setVoltageText("2 V");
    arrange(w->session()).method().setDamping(90);
    w->command(518);
    EXPECT_EQ(w->session().method().voltageText(), "1000 V");
    EXPECT_EQ(w->session().method().damping(), 0);
    EXPECT_EQ(w->statusFieldText(902), "1000 V");

    // A slot that is not in use cannot be selected.
    w->command(517);
    EXPECT_EQ(menu(), (Menu{"0 - Standard *", "1 - A"}));
}

TEST_F(MethodsMenu, SelectingADamagedSlotKeepsVoltageAndProgramAndUsesDefaultAxes) {
    insert("A");
    MethodParams damaged = w->session().method();
    damaged.setTimeMaxText("100");  // no unit
    damaged.setCurrentMinText("1 uA");
    damaged.setCurrentMaxText("1 uA");  // min = max
    damaged.setVoltageText("5");        // no unit
    ValveSetup valves = damaged.valveSetup();
    valves.setCyclesText("40000");
    damaged.setValveSetup(valves);
    arrange(w->session()).configuration().image.setMethodSlot(0, damaged);

    arrange(w->session()).method().setTimeMaxText("30 s");
    arrange(w->session()).method().setVoltageText("2 V");
    arrange(w->session()).configuration().image.setMethodSlot(1, arrange(w->session()).method());
    w->command(518);  // Standard, now with 30 s and 2 V
    ASSERT_EQ(w->session().timeAxis().max, 30.0);
    ASSERT_EQ(w->session().outputVoltage(), 2.0);
    const ValveProgram program = w->session().valveProgram();

    w->command(519);  // the damaged A
    EXPECT_EQ(w->session().method(), damaged);
    EXPECT_EQ(w->session().timeAxis(), AxisRange::defaultTime());
    EXPECT_EQ(w->session().currentAxis(), AxisRange::defaultCurrent());
    EXPECT_EQ(w->session().outputVoltage(), 2.0);
    EXPECT_EQ(w->session().valveProgram(), program);
    EXPECT_EQ(w->statusFieldText(902), "5");
}

TEST(MethodsStartup, MenuFollowsTheStoredMethods) {
    WindowRig rig;
    Configuration config = Configuration::defaults();
    for (const char* name : {"A", "B"}) insertMethod(config, name);
    config.image.setCurrentSlot(1);  // A
    {
        std::ofstream out(rig.path() + "/velmor.ini", std::ios::binary);
        out.write(reinterpret_cast<const char*>(config.image.data()), ConfigRecord::kSize);
    }
    auto w = rig.makeWindow();
    EXPECT_EQ(rig.services().methods.ids(), (std::vector<int>{517, 518, 519}));
    EXPECT_EQ(w->menu().text(517), "0 - Standard");
    EXPECT_EQ(w->menu().text(518), "1 - A");
    EXPECT_EQ(w->menu().text(519), "2 - B");
    EXPECT_TRUE(w->menu().isChecked(518));
    EXPECT_FALSE(w->menu().isChecked(519));
}

}  // namespace
}  // namespace velmor
