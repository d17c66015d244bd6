// SPDX-License-Identifier: GPL-3.0-or-later
// The session's run with the reading loop on the acquisition thread: the
// fake instrument stops inside a reading, a command arrives, and the tests
// look at what happened before and after that tick's finish; the fixed
// sampling schedule; the same calls and points on every repetition.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "arranged_session.h"
#include "core/message_answer.h"
#include "core/real6.h"
#include "fake_instrument.h"
#include "session/session.h"

namespace velmor {
namespace {

using namespace std::chrono_literals;

// What the session shows, and its event loop: the timer's delays and the
// jobs the acquisition thread posts, run by the test.
class RecordingView : public SessionObserver, public SessionLoop {
  public:
    std::map<int, std::string> fields;
    std::vector<int> timerDelays;
    bool timerRunning = false;
    std::vector<int> messages;

    void showStatusField(int id, const std::string& text) override { fields[id] = text; }
    std::string statusFieldText(int id) const {
        auto it = fields.find(id);
        return it == fields.end() ? std::string() : it->second;
    }
    void showValveBoxes(std::uint8_t) override {}
    void showCaption(const std::string&) override {}
    int answer = 0;                // to every message box
    std::function<void()> onSave;  // "Yes" to the unsaved-data question
    std::optional<int> showMessageBox(int code) override {
        messages.push_back(code);
        return answer;
    }
    void saveForQuestion() override {
        if (onSave) onSave();
    }
    void startSamplingTimer(int delayMs) override {
        timerDelays.push_back(delayMs);
        timerRunning = true;
    }
    void stopSamplingTimer() override { timerRunning = false; }
    bool inPlace = false;  // the readings on the session's thread
    bool readsOnSessionThread() const override { return inPlace; }
    void postToSession(std::function<void()> job) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(job));
        arrived_.notify_all();
    }
    // Runs the next posted job (waiting for it); false when none came.
    bool runPosted() {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            if (!arrived_.wait_for(lock, 5s, [this] { return !posted_.empty(); })) return false;
            job = std::move(posted_.front());
            posted_.pop_front();
        }
        job();
        return true;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> posted_;
};

struct Rig {
    VirtualClock clock{10000};
    testing::FakeInstrument instrument{clock};
    testing::FixedWallClock wall;
    testing::ReadingLatch latch;
    Session session{SessionSeams{instrument, clock, wall, std::filesystem::temp_directory_path()}};
    RecordingView view;

    Rig() {
        instrument.reading = [this](long n) {
            latch.arrive(n);
            return 1e-7;
        };
        session.addObserver(&view);
        session.setLoop(&view);
        arrange(session).applyMethodParams();
    }
    ~Rig() {
        latch.release();
        session.settle();
        session.setLoop(nullptr);
        session.removeObserver(&view);
    }
    // Runs, then starts a tick whose reading stops inside its third reading.
    void runIntoAReading() {
        session.run();
        ASSERT_EQ(session.runState(), RunState::Measuring);
        instrument.take();
        latch.holdAt = instrument.readings + 2;
        session.timerFired();
        ASSERT_TRUE(latch.waitInside());
        ASSERT_TRUE(session.readInFlight());
    }
    // Lets the reading end and runs its finish as the event loop would.
    void finishTheReading() {
        latch.release();
        ASSERT_TRUE(view.runPosted());
        EXPECT_FALSE(session.readInFlight());
    }
};

std::ptrdiff_t lastIndexOf(const std::vector<std::string>& calls, const std::string& call) {
    auto it = std::find(calls.rbegin(), calls.rend(), call);
    return it == calls.rend() ? -1 : std::distance(it, calls.rend()) - 1;
}

TEST(SessionMidRead, PauseAndStopTakeEffectAfterTheTicksFinish) {
    struct Case {
        const char* name;
        void (Session::*command)();
        RunState after;
    };
    const Case cases[] = {{"pause", &Session::pause, RunState::Paused},
                          {"stop", &Session::stop, RunState::Idle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.runIntoAReading();
        rig.session.deliver([&] { (rig.session.*c.command)(); });
        // Held back while the reading goes on.
        EXPECT_EQ(rig.session.runState(), RunState::Measuring);
        EXPECT_TRUE(rig.view.timerRunning);
        rig.finishTheReading();
        EXPECT_EQ(rig.session.runState(), c.after);
        EXPECT_FALSE(rig.view.timerRunning);
        // The tick's sample was stored and shown before the command: a
        // command carried out mid-read would have lost it.
        EXPECT_EQ(rig.session.points().size(), 1u);
        EXPECT_EQ(rig.view.fields[status_field::kPoints], c.after == RunState::Idle ? "" : "1");
        EXPECT_EQ(rig.view.fields[status_field::kCurrent], "");
        // Nothing of the command comes between two readings of the loop.
        const auto calls = rig.instrument.take();
        const auto lastRead = lastIndexOf(calls, "read");
        ASSERT_GE(lastRead, 0);
        EXPECT_LT(std::size_t(lastRead) + 1, calls.size());
        // One whole reading loop: 1 ms a conversion over the averaging window.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "read"),
                  averagingWindowMs(rig.session.method().period()) + 1);
        EXPECT_EQ(calls.back(), c.after == RunState::Idle ? "owner " : "dac 0");
    }
}

TEST(SessionMidRead, APeriodChangeRestartsTheScheduleAfterTheFinish) {
    Rig rig;
    arrange(rig.session).settings().setUsingValves(false);
    rig.runIntoAReading();
    const int before = rig.session.samplingTimerInterval();
    EXPECT_EQ(before, 1000);
    rig.session.deliver([&] {
        arrange(rig.session).method().setPeriod(0.5);
        arrange(rig.session).applyPeriod();
    });
    EXPECT_EQ(rig.session.samplingTimerInterval(), 1000);
    rig.finishTheReading();
    ASSERT_EQ(rig.session.points().size(), 1u);
    EXPECT_EQ(rig.session.samplingTimerInterval(), 500);
    // The new schedule starts when the change took effect, after the finish.
    const std::int64_t changedAt = rig.clock.milliseconds();
    EXPECT_EQ(rig.session.schedule().originMs(), changedAt);
    EXPECT_EQ(rig.view.timerDelays.back(), 500);
    // The next tick is due half a second on and reads for 400 ms.
    rig.latch.holdAt = -1;
    rig.session.timerFired();
    ASSERT_TRUE(rig.view.runPosted());
    ASSERT_EQ(rig.session.points().size(), 2u);
    EXPECT_NEAR(rig.session.points()[1].time - rig.session.points()[0].time,
                (changedAt + 500 - 11000) / 1000.0, 1e-6);
}

TEST(SessionMidRead, AManualValveWaitsForTheReadingAndNeverComesBetweenReadings) {
    Rig rig;
    rig.runIntoAReading();
    const std::uint8_t pattern = rig.session.valvePattern();
    // The check box, through the command path: after the tick's finish.
    rig.session.deliver([&] { rig.session.switchValveByHand(2); });
    // A call straight to the instrument from another thread waits at the gate.
    std::thread other([&] { rig.session.instrument().writeModuleByte(module::kValves, 0x0F); });
    std::this_thread::sleep_for(30ms);
    const auto early = rig.instrument.calls;  // the other thread is still waiting
    EXPECT_EQ(std::count(early.begin(), early.end(), "byte 25 15"), 0);
    rig.finishTheReading();
    other.join();
    EXPECT_EQ(rig.session.valvePattern(), pattern ^ 0x02);
    const auto calls = rig.instrument.take();
    const auto lastRead = lastIndexOf(calls, "read");
    const auto gated = lastIndexOf(calls, "byte 25 15");
    const auto manual = lastIndexOf(calls, "byte 25 " + std::to_string(pattern ^ 0x02));
    ASSERT_GE(gated, 0);
    ASSERT_GE(manual, 0);
    EXPECT_GT(gated, lastRead);
    EXPECT_GT(manual, lastRead);
    EXPECT_EQ(rig.session.points().size(), 1u);
}

TEST(SessionMidRead, ATickDueDuringTheReadingIsArmedBeforeAHeldBackCommandRuns) {
    // The held-back command may run a dialog with its own event loop: the
    // tick that fell due meanwhile must already be waiting there.
    Rig rig;
    rig.runIntoAReading();
    rig.session.timerFired();  // due while the reading goes on
    EXPECT_TRUE(rig.session.readInFlight());
    std::vector<int> delaysSeen;
    rig.session.deliver([&] { delaysSeen = rig.view.timerDelays; });
    rig.finishTheReading();
    ASSERT_FALSE(delaysSeen.empty());
    EXPECT_EQ(delaysSeen.back(), 0);
    EXPECT_TRUE(rig.view.timerRunning);
}

TEST(SessionMidRead, HeldBackCommandsRunInOrderAndWhatTheyStartRunsAtOnce) {
    // Stop, Run (which asks about the unsaved run: Yes, and the save it
    // starts must happen before Run goes on), then a third command.
    Rig rig;
    rig.runIntoAReading();
    rig.view.answer = kAnswerYes;
    int saves = 0;
    rig.view.onSave = [&] {
        rig.session.deliver([&] {
            ++saves;
            arrange(rig.session).dataModified() = false;
        });
    };
    std::vector<std::string> order;
    rig.session.deliver([&] {
        order.push_back("stop");
        rig.session.stop();
    });
    rig.session.deliver([&] {
        order.push_back("run");
        rig.session.run();
    });
    rig.session.deliver([&] { order.push_back("third"); });
    EXPECT_TRUE(order.empty());
    rig.finishTheReading();
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "run", "third"}));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(rig.view.messages, std::vector<int>{3});
    EXPECT_EQ(rig.session.runState(), RunState::Measuring);
}

TEST(SessionSchedule, ALateTickDoesNotMoveTheLaterOnes) {
    Rig rig;
    arrange(rig.session).settings().setUsingValves(false);
    rig.session.run();
    const std::int64_t origin = rig.session.schedule().originMs();
    const int interval = rig.session.samplingTimerInterval();
    // Each tick's timer message comes 7 ms late (a busy window).
    for (int k = 1; k <= 5; ++k) {
        rig.clock.set(origin + k * interval + 7);
        rig.session.timerFired();
        ASSERT_TRUE(rig.view.runPosted());
        // The next tick stays on the schedule, not one interval after this one.
        EXPECT_EQ(rig.session.schedule().dueMs(), origin + (k + 1) * interval);
        EXPECT_EQ(rig.view.timerDelays.back(), interval - 7) << k;
    }
    ASSERT_EQ(rig.session.points().size(), 5u);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_NEAR(rig.session.points()[i].time - rig.session.points()[i - 1].time, 1.0, 1e-6);
    EXPECT_EQ(rig.session.schedule().missed(), 0);
}

TEST(SessionSchedule, TheSameCallsAndPointsEveryTime) {
    auto once = [] {
        Rig rig;
        rig.runIntoAReading();
        rig.session.deliver([&] { rig.session.switchValveByHand(1); });
        rig.finishTheReading();
        for (int k = 0; k < 3; ++k) {
            rig.session.timerFired();
            EXPECT_TRUE(rig.view.runPosted());
        }
        rig.session.deliver([&] { rig.session.stop(); });
        std::vector<double> times;
        for (const DataPoint& p : rig.session.points().points()) times.push_back(p.time);
        return std::make_pair(rig.instrument.take(), times);
    };
    const auto first = once();
    EXPECT_EQ(first.second.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(once(), first);
}

// A run without a window on a virtual clock makes its readings on the
// session's thread: the instrument sees the same calls, the run keeps the
// same points, a command given during the run comes at the same place.
TEST(SessionSchedule, ReadingsOnTheSessionsThreadMakeTheSameCallsAndPoints) {
    auto run = [](bool inPlace) {
        Rig rig;
        rig.view.inPlace = inPlace;
        std::set<std::thread::id> readers;
        rig.instrument.reading = [&](long n) {
            readers.insert(std::this_thread::get_id());
            return 1e-7 * double(n % 7);
        };
        rig.session.run();
        for (int k = 0; k < 6; ++k) {
            if (k == 3) rig.session.deliver([&] { rig.session.switchValveByHand(1); });
            rig.session.timerFired();
            EXPECT_TRUE(rig.view.runPosted()) << k;
        }
        rig.session.deliver([&] { rig.session.stop(); });
        const auto stored = rig.session.points().points();
        const std::vector<DataPoint> points(stored.begin(), stored.end());
        const bool here = readers == std::set<std::thread::id>{std::this_thread::get_id()};
        return std::make_tuple(rig.instrument.take(), points, here);
    };
    const auto handedOver = run(false);
    const auto inPlace = run(true);
    EXPECT_FALSE(std::get<2>(handedOver));
    EXPECT_TRUE(std::get<2>(inPlace));
    EXPECT_EQ(std::get<1>(handedOver).size(), 6u);
    EXPECT_EQ(std::get<0>(inPlace), std::get<0>(handedOver));
    EXPECT_EQ(std::get<1>(inPlace), std::get<1>(handedOver));
}

}  // namespace
}  // namespace velmor

namespace velmor {
namespace {

TEST(SessionConfiguration, AConfigurationReadElsewhereBringsWhatFollowsFromItsMethod) {
    // velmor-tool measure reads velmor.ini itself: the run must then damp,
    // scale and switch as that method says, not as the defaults did.
    Rig rig;
    Configuration config = Configuration::defaults();
    config.method.setDamping(50);
    config.method.setTimeMaxText("300 s");
    ValveSetup valves = ValveSetup::defaults();
    valves.setCycleText("8");
    config.method.setValveSetup(valves);
    rig.session.useConfiguration(config);
    EXPECT_DOUBLE_EQ(rig.session.engine().weights().a, 0.5);
    EXPECT_DOUBLE_EQ(rig.session.timeAxis().max, 300.0);
    EXPECT_EQ(rig.session.valveProgram().cycleLength, 8.0);
    EXPECT_FALSE(rig.session.configError());
}

}  // namespace
}  // namespace velmor

namespace velmor {
namespace {

TEST(SessionDataFile, WhatIsSavedComesBackAndAFailedSaveChangesNothing) {
    Rig rig;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("velmor-session-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    arrange(rig.session).points().append({1.0, 2e-7});
    arrange(rig.session).points().append({2.0, 3e-7});
    arrange(rig.session).method().setDamping(40);
    arrange(rig.session).dataModified() = true;

    // Into a directory that is not there: nothing of the session changes.
    const std::string missing = (dir / "no" / "run.vlm").string();
    EXPECT_TRUE(rig.session.saveDataFile(missing, DataFileName{missing, "Velmor - [run.vlm]"}));
    EXPECT_TRUE(rig.session.dataModified());
    EXPECT_TRUE(rig.session.untitled());
    EXPECT_EQ(rig.session.dataFile().path, "");

    const std::string path = (dir / "run.vlm").string();
    ASSERT_FALSE(rig.session.saveDataFile(path, DataFileName{path, "Velmor - [run.vlm]"}));
    EXPECT_FALSE(rig.session.dataModified());
    EXPECT_FALSE(rig.session.untitled());
    EXPECT_EQ(rig.session.dataFile().name(), "run.vlm");

    Rig other;
    arrange(other.session).dataModified() = true;
    auto read = readDataFile(path);
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(read));
    arrange(other.session)
        .takeDataFile(std::get<DataFileContents>(std::move(read)), "Velmor - [run.vlm]");
    ASSERT_EQ(other.session.points().size(), 2u);
    EXPECT_EQ(other.session.points()[1].time, 2.0);
    EXPECT_EQ(other.session.method().damping(), 40);
    EXPECT_EQ(other.session.engine().weights().a, roundReal6(0.4));
    EXPECT_FALSE(other.session.dataModified());
    EXPECT_FALSE(other.session.untitled());
    EXPECT_EQ(other.session.dataFile().caption, "Velmor - [run.vlm]");
    const auto& image = other.session.configuration().image;
    EXPECT_EQ(image.methodSlot(image.currentSlot()).damping(), 40);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmor
