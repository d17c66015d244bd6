// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement parameter commands in the window: "Measurement
// parameters" (204), output voltage (303), current shift (304), damping
// (305), period (306) and the voltage set-up (602), with scripted dialogs
// and prompts; what reaches a running acquisition and what is stored.
#include "measure/ui/parameter_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QPushButton>
#include <map>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "core/real6.h"
#include "measure/acquisition_engine.h"
#include "measure/ui/run_commands.h"
#include "parameter_dialogs.h"
#include "platform/template_dialog.h"

namespace velmor {
namespace {

using testing::WindowRig;
using Texts = std::map<int, const char*>;

class ParameterCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        window = rig.makeWindow();
        rig.instrument.clock = &rig.clock;
        window->events().repaint.push_back([this] { ++repaints; });
    }
    MeasurementWindow& w() { return *window; }
    MethodParams storedMethod() const {
        return window->session().configuration().image.methodSlot(
            window->session().configuration().image.currentSlot());
    }
    // The next dialog: remember what it showed, type `texts`, press `button`.
    void answer(Texts texts, int button = kIdOk) {
        rig.dialogs.then([this, texts, button](TemplateDialog& d) {
            shown.clear();
            for (const auto& c : d.dialogTemplate().controls)
                if (c.id > 100) shown[c.id] = d.itemText(c.id).toStdString();
            for (const auto& [id, text] : texts) d.setItemText(id, text);
            d.clickItem(button);
        });
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : rig.prompts.messages) out.push_back(m.text.toStdString());
        return out;
    }
    // The values written to the DAC since the last clear.
    std::vector<double> dacWrites() const {
        std::vector<double> out;
        for (const auto& c : rig.instrument.calls)
            if (c.op == "write" && c.address == module::kDac) out.push_back(c.value);
        return out;
    }

    WindowRig rig;
    std::unique_ptr<MeasurementWindow> window;
    std::map<int, std::string> shown;
    int repaints = 0;
};

TEST_F(ParameterCommands, MeasurementParametersShowsTheWorkingValues) {
    arrange(w().session()).method().setCurrentShift(1.5e-7);
    arrange(w().session()).method().setDamping(25);
    answer({}, kIdCancel);
    w().command(204);
    EXPECT_EQ(rig.dialogs.ran, (std::vector<std::string>{"PARAMETERS"}));
    const std::map<int, std::string> expected{
        {101, "0"},  {102, "100 s"}, {103, "-1"}, {104, "1 uA"}, {105, "1000 V"}, {106, "0.150 uA"},
        {107, "25"}, {108, "1.00"},  {109, "no"}, {110, "yes"},  {111, "yes"},
    };
    EXPECT_EQ(shown, expected);
}

TEST_F(ParameterCommands, MeasurementParametersTakesEveryValidFieldAndWarnsForEachBadOne) {
    answer({{102, "100"},  // no unit: refused, old time axis kept
            {103, "2 uA"},
            {104, "2 uA"},  // min = max: refused without a message
            {105, "5 V"},
            {106, "0.5 uA"},
            {107, "50.5"},
            {108, "0.05"},
            {109, "yes"},
            {110, "Yes"},
            {111, " yes"}});
    w().command(204);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Invalid value of time"}));
    EXPECT_EQ(rig.prompts.messages[0].caption, "Velmor");
    const MethodParams& m = w().session().method();
    EXPECT_EQ(m.timeMaxText(), "100 s");
    EXPECT_EQ(w().session().timeAxis(), AxisRange::defaultTime());
    EXPECT_EQ(m.currentMaxText(), "1 uA");
    EXPECT_EQ(w().session().currentAxis(), AxisRange::defaultCurrent());
    EXPECT_EQ(m.voltageText(), "5 V");
    EXPECT_EQ(w().session().outputVoltage(), 5.0);
    EXPECT_EQ(w().statusFieldText(902), "5 V");
    EXPECT_EQ(m.currentShift(), roundReal6(5e-7));
    EXPECT_EQ(m.damping(), 50);  // a half goes to the even neighbour
    EXPECT_EQ(w().session().engine().weights().a, 0.5);
    EXPECT_EQ(m.period(), roundReal6(0.055));
    EXPECT_TRUE(w().session().settings().voltageOnIfPause());
    EXPECT_FALSE(w().session().settings().stopIfMaxTime());
    EXPECT_FALSE(w().session().settings().usingValves());
    EXPECT_TRUE(w().menu().isChecked(401));
    EXPECT_FALSE(w().menu().isChecked(402));
    EXPECT_FALSE(w().menu().isChecked(403));
    EXPECT_EQ(storedMethod(), m);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(dacWrites().empty());  // Idle: the DAC is not touched
}

TEST_F(ParameterCommands, MeasurementParametersWarningsFollowOneAnotherAndKeepTheOldValues) {
    const MethodParams before = w().session().method();
    answer({{101, "x"}, {105, "5"}, {106, "0.5"}, {107, "101"}, {108, "1,5"}});
    w().command(204);
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{"Invalid value of time", "Invalid value of voltage",
                                        "Invalid value of current", "Invalid value of damping",
                                        "Invalid value of period"}));
    EXPECT_EQ(w().session().method(), before);
    EXPECT_EQ(w().statusFieldText(902), "1000 V");
}

TEST_F(ParameterCommands, MeasurementParametersCancelChangesNothing) {
    const ConfigRecord image = w().session().configuration().image;
    answer({{102, "5 s"}, {105, "5 V"}, {109, "yes"}}, kIdCancel);
    w().command(204);
    EXPECT_EQ(w().session().method().timeMaxText(), "100 s");
    EXPECT_FALSE(w().session().settings().voltageOnIfPause());
    EXPECT_EQ(w().session().configuration().image.bytes(), image.bytes());
    EXPECT_EQ(repaints, 0);
    EXPECT_TRUE(rig.prompts.messages.empty());
}

TEST_F(ParameterCommands, ChangesReachARunningAcquisition) {
    w().command(201);
    ASSERT_EQ(w().session().runState(), RunState::Measuring);
    EXPECT_EQ(w().session().samplingTimerInterval(), 1000);
    rig.instrument.calls.clear();

    answer({{105, "2 V"}, {107, "100"}, {108, "0.5"}, {111, "no"}});
    w().command(204);
    EXPECT_EQ(dacWrites(), std::vector<double>{2.0});
    EXPECT_EQ(w().session().samplingTimerInterval(), 500);
    EXPECT_TRUE(w().session().samplingTimerActive());
    EXPECT_EQ(w().session().engine().weights().a, 1.0);

    answer({{101, "0.25"}});
    w().command(306);
    EXPECT_EQ(w().session().samplingTimerInterval(), 250);
    answer({{101, "1 kV"}});
    w().command(303);
    EXPECT_EQ(dacWrites(), (std::vector<double>{2.0, 1000.0}));
    EXPECT_EQ(w().statusFieldText(902), "1 kV");
}

TEST_F(ParameterCommands, AVoltageChangedWhilePausedSwitchesTheDacOn) {
    w().command(201);
    w().command(202);
    ASSERT_EQ(w().session().runState(), RunState::Paused);
    ASSERT_FALSE(w().session().settings().voltageOnIfPause());
    ASSERT_EQ(dacWrites().back(), 0.0);
    rig.instrument.calls.clear();
    answer({{101, "3 V"}});
    w().command(303);
    EXPECT_EQ(dacWrites(), std::vector<double>{3.0});
}

TEST_F(ParameterCommands, AZeroGainSendsZeroVoltsInsteadOfDividingByIt) {
    answer({{102, "0"}});
    w().command(602);
    EXPECT_TRUE(rig.prompts.messages.empty());
    EXPECT_EQ(w().session().settings().amplifierGain(), 0.0);
    w().command(201);
    rig.instrument.calls.clear();
    answer({{101, "2 V"}});
    w().command(303);
    EXPECT_EQ(dacWrites(), std::vector<double>{0.0});
}

TEST_F(ParameterCommands, OutputVoltageRefusesABadTextAndStaysOpen) {
    bool stayedOpen = false;
    rig.dialogs.then([&](TemplateDialog& d) {
        EXPECT_EQ(d.itemText(101), "1000 V");
        d.setItemText(101, "5 v");
        d.clickItem(kIdOk);
        stayedOpen = !d.ended();
        d.setItemText(101, "250 mV");
        d.clickItem(kIdOk);
    });
    w().command(303);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].text, "Invalid value of voltage");
    EXPECT_EQ(rig.prompts.messages[0].caption, "Voltage");
    EXPECT_EQ(rig.prompts.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_NE(rig.prompts.messages[0].owner, &w());  // the dialog's own box
    EXPECT_EQ(w().session().method().voltageText(), "250 mV");
    EXPECT_EQ(w().session().outputVoltage(), parseVoltage("250 mV").value());
    EXPECT_EQ(w().statusFieldText(902), "250 mV");
    EXPECT_EQ(storedMethod().voltageText(), "250 mV");
    EXPECT_EQ(repaints, 1);
}

TEST_F(ParameterCommands, CurrentShiftIsTypedInTheUnitShown) {
    answer({{102, "0.5"}});
    w().command(304);
    EXPECT_EQ(shown.at(101), "[uA]");
    EXPECT_EQ(shown.at(102), "0.000");
    EXPECT_EQ(w().session().method().currentShift(), roundReal6(5e-7));
    EXPECT_EQ(storedMethod().currentShift(), roundReal6(5e-7));
    EXPECT_EQ(repaints, 1);

    answer({{102, "0.7 uA"}});  // a unit is refused here
    w().command(304);
    EXPECT_EQ(shown.at(102), "0.500");
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Invalid value of current"}));
    EXPECT_EQ(w().session().method().currentShift(), roundReal6(5e-7));
    EXPECT_EQ(repaints, 2);

    answer({{102, "9"}}, kIdCancel);
    w().command(304);
    EXPECT_EQ(w().session().method().currentShift(), roundReal6(5e-7));
    EXPECT_EQ(repaints, 2);  // Cancel ends without a repaint
}

TEST_F(ParameterCommands, DampingAndPeriodRefuseUntilTheValueFits) {
    struct Case {
        int command;
        const char* caption;
        const char* message;
        std::vector<const char*> refused;
        const char* accepted;
    };
    const Case cases[] = {
        {305, "Damping", "Invalid value of damping", {"50.5", "101", "-1", "x"}, "40"},
        {306,
         "Measurement period",
         "Invalid value of period",
         {"0.049", "101", "abc", "1,5"},
         "0.05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        rig.prompts.messages.clear();
        int stayedOpen = 0;
        rig.dialogs.then([&](TemplateDialog& d) {
            for (const char* text : c.refused) {
                d.setItemText(101, text);
                d.clickItem(kIdOk);
                stayedOpen += !d.ended();
            }
            d.setItemText(101, c.accepted);
            d.clickItem(kIdOk);
        });
        w().command(c.command);
        EXPECT_EQ(stayedOpen, int(c.refused.size()));
        ASSERT_EQ(rig.prompts.messages.size(), c.refused.size());
        for (const auto& m : rig.prompts.messages) {
            EXPECT_EQ(m.text.toStdString(), c.message);
            EXPECT_EQ(m.caption.toStdString(), c.caption);
            EXPECT_EQ(m.icon, MessageIcon::Exclamation);
        }
    }
    EXPECT_EQ(w().session().method().damping(), 40);
    EXPECT_EQ(w().session().engine().weights().a, roundReal6(0.4));
    EXPECT_EQ(w().session().method().period(), roundReal6(0.055));  // 0.05 raised
    EXPECT_EQ(storedMethod(), w().session().method());
    EXPECT_EQ(repaints, 2);
}

TEST_F(ParameterCommands, PeriodCancelRaisesADamagedPeriodAndKeepsARunningTimer) {
    arrange(w().session()).method().setPeriod(0.01);  // as a damaged file may hold it
    answer({}, kIdCancel);
    w().command(306);
    EXPECT_EQ(shown.at(101), "0.01");
    EXPECT_EQ(w().session().method().period(), roundReal6(0.055));
    EXPECT_EQ(storedMethod().period(), roundReal6(0.055));

    arrange(w().session()).method().setPeriod(2.0);
    w().command(201);
    ASSERT_EQ(w().session().samplingTimerInterval(), 2000);
    answer({}, kIdCancel);
    w().command(306);
    EXPECT_TRUE(w().session().samplingTimerActive());
    EXPECT_EQ(w().session().samplingTimerInterval(), 2000);
}

TEST_F(ParameterCommands, VoltageSetupKeepsWhatWasValidBeforeAFailure) {
    answer({{101, "10"}, {102, "2.5"}});
    w().command(602);
    EXPECT_EQ(shown.at(101), "5.0");
    EXPECT_EQ(shown.at(102), "1.00");
    EXPECT_EQ(w().session().settings().maxOutputVoltage(), 10.0);
    EXPECT_EQ(w().session().settings().amplifierGain(), 2.5);
    EXPECT_TRUE(rig.prompts.messages.empty());

    answer({{101, "12"}, {102, "2,5"}});
    w().command(602);
    EXPECT_EQ(w().session().settings().maxOutputVoltage(), 12.0);  // kept although the gain failed
    EXPECT_EQ(w().session().settings().amplifierGain(), 2.5);
    answer({{101, "twelve"}, {102, "4"}});
    w().command(602);
    EXPECT_EQ(w().session().settings().maxOutputVoltage(), 12.0);
    EXPECT_EQ(w().session().settings().amplifierGain(), 2.5);  // not reached
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{"Invalid value of current", "Invalid value of current"}));
    answer({{101, "1"}}, kIdCancel);
    w().command(602);
    EXPECT_EQ(w().session().settings().maxOutputVoltage(), 12.0);
    EXPECT_EQ(repaints, 4);
    // Global settings only: the method image and the settings image keep theirs.
    EXPECT_EQ(w().session().configuration().image.settings().amplifierGain(), 1.0);
    EXPECT_TRUE(dacWrites().empty());
}

// The fields show rounded values (the period with 2 decimals, the shift
// with the axis decimals, the voltage set-up with 1 and 2): OK without an
// edit, or with the shown text typed again, must keep every stored value
// exactly, in every dialog.
TEST_F(ParameterCommands, OkWithoutAnEditKeepsEveryStoredValueExactly) {
    arrange(w().session()).method().setPeriod(0.055);
    arrange(w().session()).method().setCurrentShift(1.2345e-7);
    arrange(w().session()).method().setDamping(30);
    arrange(w().session()).settings().setMaxOutputVoltage(10.25);
    arrange(w().session()).settings().setAmplifierGain(1.234);
    const MethodParams method = w().session().method();
    const double maximum = w().session().settings().maxOutputVoltage();
    const double gain = w().session().settings().amplifierGain();
    const struct {
        int command;
        std::map<int, std::string> rounded;  // fields that show a rounded value
    } cases[] = {
        {204, {{106, "0.123 uA"}, {108, "0.06"}}},
        {304, {{102, "0.123"}}},
        {305, {}},
        {306, {{101, "0.06"}}},
        {602, {{101, "10.2"}, {102, "1.23"}}},
    };
    for (bool retype : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.command << (retype ? " retyped" : ""));
            rig.dialogs.then([&](TemplateDialog& d) {
                for (const auto& [id, text] : c.rounded) {
                    EXPECT_EQ(d.itemText(id).toStdString(), text);
                    if (retype) {
                        d.setItemText(id, "1");
                        d.setItemText(id, text);
                    }
                }
                d.clickItem(kIdOk);
            });
            w().command(c.command);
            EXPECT_EQ(w().session().method(), method);
            EXPECT_EQ(storedMethod(), method);
            EXPECT_EQ(w().session().settings().maxOutputVoltage(), maximum);
            EXPECT_EQ(w().session().settings().amplifierGain(), gain);
        }
    }
    EXPECT_TRUE(rig.prompts.messages.empty());
    EXPECT_EQ(rig.dialogs.unanswered, 0);
}

TEST_F(ParameterCommands, KeysButtonAndMenuOpenTheirDialogs) {
    auto key = [this](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    };
    key(Qt::Key_M);
    key(Qt::Key_V);
    key(Qt::Key_C);
    w().controls().button(204)->click();
    for (int id : {305, 306, 602}) w().menu().action(id)->trigger();
    EXPECT_EQ(rig.dialogs.ran,
              (std::vector<std::string>{"PARAMETERS", "VOLTAGE", "SHIFT", "PARAMETERS", "DAMPING",
                                        "PERIOD", "VOLTAGE_SETUP"}));
}

TEST(ParameterDialogs, TemplatesHaveTheirControlsAndTheirTextsFit) {
    testing::testApplication();
    struct Case {
        const DialogTemplate& tmpl;
        const char* name;
        const char* caption;
        std::vector<int> edits;
    };
    const Case cases[] = {
        {parametersDialogResource(),
         "PARAMETERS",
         "Measurement parameters",
         {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}},
        {voltageDialogResource(), "VOLTAGE", "Voltage", {101}},
        {shiftDialogResource(), "SHIFT", "Current shift", {102}},
        {dampingDialogResource(), "DAMPING", "Damping", {101}},
        {periodDialogResource(), "PERIOD", "Measurement period", {101}},
        {voltageSetupDialogResource(), "VOLTAGE_SETUP", "External hardware setup", {101, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tmpl.name, c.name);
        EXPECT_EQ(c.tmpl.caption, c.caption);
        ASSERT_NE(c.tmpl.control(kIdOk), nullptr);
        EXPECT_EQ(c.tmpl.control(kIdOk)->kind, ControlKind::DefPushButton);
        ASSERT_NE(c.tmpl.control(kIdCancel), nullptr);
        for (int id : c.edits) {
            const ControlTemplate* e = c.tmpl.control(id);
            ASSERT_NE(e, nullptr) << id;
            EXPECT_EQ(e->kind, ControlKind::Edit) << id;
            EXPECT_EQ(e->maxLength, 20) << id;
        }
        for (const auto& ctl : c.tmpl.controls) {
            EXPECT_LE(ctl.x + ctl.width, c.tmpl.width) << ctl.text;
            EXPECT_LE(ctl.y + ctl.height, c.tmpl.height) << ctl.text;
        }
        TemplateDialog dialog(c.tmpl);
        EXPECT_EQ(dialog.textsThatDoNotFit(), std::vector<std::string>{});
    }
    EXPECT_NE(shiftDialogResource().control(101), nullptr);  // the unit text
}

}  // namespace
}  // namespace velmor
