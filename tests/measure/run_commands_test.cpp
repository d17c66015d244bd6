// SPDX-License-Identifier: GPL-3.0-or-later
// The run commands in the main window: Run, Pause and Stop through the
// command table and the sampling timer, the options 401 to 403, the module
// information and the calibration editor, with scripted prompts and dialogs.
#include "measure/ui/run_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../session/arranged_session.h"
#include "app/program.h"
#include "fake_instrument.h"
#include "measure/acquisition_engine.h"
#include "measure/ui/measurement_window.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;

class RunCommands : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "run_commands_test";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velmor-run-commands-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "start");
        fs::create_directories(dir / "work");
        fs::current_path(dir / "work");
    }
    void TearDown() override {
        program.reset();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir);
    }
    MeasurementWindow& open() {
        program = std::make_unique<Program>(
            ProgramSeams{instrument, clock, wall, prompts, dialogs, (dir / "start").string()});
        return program->window();
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir;
    VirtualClock clock{1000};
    testing::FakeInstrument instrument{clock};
    testing::FixedWallClock wall;
    ScriptedPrompts prompts;
    ScriptedDialogRunner dialogs;
    std::unique_ptr<Program> program;
};

TEST_F(RunCommands, RunPauseStopDriveTheSamplingTimer) {
    MeasurementWindow& w = open();
    EXPECT_EQ(instrument.calls.back(), "byte 25 1");  // the stop pattern at set-up

    w.command(201);
    EXPECT_EQ(w.session().runState(), RunState::Measuring);
    EXPECT_TRUE(w.session().samplingTimerActive());
    EXPECT_EQ(w.session().samplingTimerInterval(), 1000);
    EXPECT_EQ(w.findChild<QTimer*>(QStringLiteral("samplingTimer"))->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(w.statusFieldText(901), "Measuring");
    EXPECT_TRUE(w.session().dataModified());

    for (int i = 1; i <= 3; ++i) {
        clock.set(1000 + 1000 * i);
        w.session().tick();
    }
    EXPECT_EQ(w.session().points().size(), 3u);
    EXPECT_EQ(w.statusFieldText(905), "3");

    w.command(202);
    EXPECT_EQ(w.session().runState(), RunState::Paused);
    EXPECT_FALSE(w.session().samplingTimerActive());
    EXPECT_EQ(w.statusFieldText(901), "   Pause");

    w.command(201);
    EXPECT_TRUE(w.session().samplingTimerActive());
    w.command(203);
    EXPECT_EQ(w.session().runState(), RunState::Idle);
    EXPECT_FALSE(w.session().samplingTimerActive());
    EXPECT_EQ(instrument.owner, "");
    EXPECT_EQ(w.session().points().size(), 3u);
    EXPECT_EQ(prompts.unanswered, 0);
}

// The window's commands while the acquisition thread is inside a reading:
// the S key, and the OK of the valve dialog that returns meanwhile, take
// effect after that tick's finish, which stores the tick's sample first.
TEST_F(RunCommands, CommandsDuringAReadingTakeEffectAfterTheTicksFinish) {
    MeasurementWindow& w = open();
    testing::ReadingLatch first, second;
    testing::ReadingLatch* latch = &first;
    instrument.reading = [&latch](long n) {
        latch->arrive(n);
        return 1e-7;
    };
    const auto startAReading = [&] {
        latch->holdAt = instrument.readings + 2;
        w.session().timerFired();  // the sampling timer's message
        ASSERT_TRUE(latch->waitInside());
        ASSERT_TRUE(w.session().readInFlight());
    };
    const auto finishTheReading = [&] {
        latch->release();
        for (int i = 0; i < 5000 && w.session().readInFlight(); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(w.session().readInFlight());
    };

    w.command(201);
    startAReading();
    QKeyEvent stop(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier);
    QApplication::sendEvent(&w, &stop);
    EXPECT_EQ(w.session().runState(), RunState::Measuring);  // held back
    finishTheReading();
    EXPECT_EQ(w.session().runState(), RunState::Idle);
    EXPECT_EQ(w.session().points().size(), 1u);

    latch = &second;
    arrange(w.session()).dataModified() = false;
    w.command(201);
    std::thread releaser;
    dialogs.then([&](TemplateDialog& d) {
        startAReading();
        // The reading ends a little after OK, while the command goes on.
        releaser = std::thread([latch] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            latch->release();
        });
        d.clickItem(kIdOk);
    });
    w.command(205);
    releaser.join();
    EXPECT_EQ(dialogs.ran, std::vector<std::string>{"VALVES"});
    EXPECT_EQ(w.session().runState(), RunState::Idle);  // OK ends the run ...
    EXPECT_EQ(w.session().points().size(), 1u);         // ... after the tick's sample
    EXPECT_EQ(prompts.unanswered, 0);
}

TEST_F(RunCommands, DamagedPeriodIsClampedForTheTimer) {
    MeasurementWindow& w = open();
    arrange(w.session()).method().setPeriod(0.001);
    w.command(201);
    EXPECT_EQ(w.session().samplingTimerInterval(), 55);
    w.command(203);
    arrange(w.session()).dataModified() = false;  // no save question
    arrange(w.session()).method().setPeriod(5000.0);
    w.command(201);
    EXPECT_EQ(w.session().samplingTimerInterval(), 100000);
}

TEST_F(RunCommands, SampleTimerFiresInsideANestedEventLoop) {
    // A modal dialog runs a nested event loop; the sampling timer must go on.
    MeasurementWindow& w = open();
    arrange(w.session()).method().setPeriod(0.055);
    instrument.recordConversions = false;
    w.command(201);
    QEventLoop nested;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
        if (w.session().points().size() >= 2) nested.quit();
    });
    poll.start(5);
    QTimer::singleShot(20000, &nested, &QEventLoop::quit);  // a stuck timer fails, not hangs
    nested.exec();
    EXPECT_GE(w.session().points().size(), 2u);
}

TEST_F(RunCommands, OptionsToggleTheirFlagsAndCheckMarks) {
    MeasurementWindow& w = open();
    struct Case {
        int command;
        bool (GlobalSettings::*flag)() const;
    };
    const Case cases[] = {{401, &GlobalSettings::voltageOnIfPause},
                          {402, &GlobalSettings::stopIfMaxTime},
                          {403, &GlobalSettings::usingValves}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const bool before = (w.session().settings().*c.flag)();
        EXPECT_EQ(w.menu().isChecked(c.command), before);
        w.command(c.command);
        EXPECT_EQ((w.session().settings().*c.flag)(), !before);
        EXPECT_EQ(w.menu().isChecked(c.command), !before);
        w.command(c.command);
        EXPECT_EQ((w.session().settings().*c.flag)(), before);
        EXPECT_EQ(w.menu().isChecked(c.command), before);
    }
    // With the valves off, Stop sends no pattern.
    w.command(403);
    instrument.take();
    w.command(203);
    EXPECT_EQ(instrument.take(), (std::vector<std::string>{"dac 0", "owner "}));
}

TEST_F(RunCommands, ModuleInformationShowsEachModule) {
    instrument.absent.insert(24);
    instrument.names[21] = std::string(30, 'M');
    MeasurementWindow& w = open();
    std::vector<std::string> texts;
    dialogs.then([&](TemplateDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Hardware info");
        for (int id = 101; id <= 108; ++id) texts.push_back(d.itemText(id).toStdString());
        d.clickItem(1);
    });
    w.command(702);
    EXPECT_EQ(dialogs.ran, (std::vector<std::string>{"MODULES"}));
    EXPECT_EQ(texts, (std::vector<std::string>{std::string(20, 'M'), "OK", "DAC", "OK", "Timer",
                                               "not ready", "Valves", "OK"}));
    EXPECT_EQ(instrument.owner, "");  // nothing claimed
}

TEST_F(RunCommands, ModuleInformationShowsEachDevicesIdentityAndPort) {
    instrument.deviceTexts[{3, 21}] = "serial:/dev/ttyUSB0";
    instrument.deviceTexts[{5, 21}] = "KEITHLEY INSTRUMENTS INC.,MODEL 6487,4120331,A04";
    instrument.deviceTexts[{5, 24}] = "host clock";
    MeasurementWindow& w = open();
    std::vector<std::string> lines;
    dialogs.then([&](TemplateDialog& d) {
        for (int id = 111; id <= 114; ++id) lines.push_back(d.itemText(id).toStdString());
        d.clickItem(1);
    });
    w.command(702);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "KEITHLEY INSTRUMENTS INC.,MODEL 6487,4120331,A04 on serial:/dev/ttyUSB0",
                         "", "host clock", ""}));
}

TEST_F(RunCommands, CalibrationEditorRewritesWithCrLfIntoTheStartupDirectory) {
    std::ofstream(dir / "work" / "nivral.ini", std::ios::binary)
        << "[meter]\nconversion_ms=5\n[dac]\nfull=5";
    MeasurementWindow& w = open();
    instrument.take();
    prompts.messageAnswers.push_back(kAnswerOk);  // "Do not change this data!"
    QString shown;
    dialogs.then([&](TemplateDialog& d) {
        shown = d.itemText(101);
        d.clickItem(1);  // "&Save and exit", unchanged
    });
    w.command(603);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Do not change this data!");
    EXPECT_EQ(prompts.messages[0].caption, "Hardware calibration");
    EXPECT_EQ(shown, "[meter]\r\nconversion_ms=5\r\n[dac]\r\nfull=5\r\n");
    EXPECT_EQ(slurp(dir / "start" / "nivral.ini"),
              "[meter]\r\nconversion_ms=5\r\n[dac]\r\nfull=5\r\n");
    EXPECT_EQ(instrument.take(), (std::vector<std::string>{"reload"}));

    // Cancel at the warning: no dialog at all.
    prompts.messageAnswers.push_back(kAnswerCancel);
    w.command(603);
    EXPECT_EQ(dialogs.ran.size(), 1u);
    // No nivral.ini in the current directory: nothing shown.
    fs::remove(dir / "work" / "nivral.ini");
    prompts.messageAnswers.push_back(kAnswerOk);
    w.command(603);
    EXPECT_EQ(dialogs.ran.size(), 1u);
    EXPECT_EQ(prompts.unanswered, 0);
}

TEST_F(RunCommands, OverlongCalibrationFileIsCutAndOverwritingAsksFirst) {
    std::string content;
    for (int i = 0; i < 500; ++i) content += "key" + std::to_string(i) + "=1\n";
    std::ofstream(dir / "start" / "nivral.ini", std::ios::binary) << content;
    std::ofstream(dir / "work" / "nivral.ini", std::ios::binary) << content;
    MeasurementWindow& w = open();
    prompts.messageAnswers = {kAnswerOk, kAnswerOk,
                              kAnswerCancel};  // warning, notice, overwrite? no
    qsizetype shownLength = 0;
    dialogs.then([&](TemplateDialog& d) {
        shownLength = d.itemText(101).size();
        d.clickItem(1);  // refused by the Cancel: the dialog stays open, then is cancelled
    });
    w.command(603);
    EXPECT_LE(shownLength, 2000);
    EXPECT_GT(shownLength, 1990);
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_NE(prompts.messages[1].text.indexOf("2000"), -1);
    EXPECT_EQ(prompts.messages[2].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(slurp(dir / "start" / "nivral.ini"), content);  // untouched
    EXPECT_TRUE(instrument.calls.empty() || instrument.calls.back() != "reload");
}

}  // namespace
}  // namespace velmor
