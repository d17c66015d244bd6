// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery journal of the session's run, on the fake instrument and a
// virtual clock: it follows the run (an append at every tick, and a flush
// at Pause and Stop), says when it cannot be written and tries again, it goes when the run is saved
// or the user gives it up and stays otherwise, and a restored run is the journalled one.
#include <gtest/gtest.h>

#include <filesystem>

#include "../files/test_dir.h"
#include "arranged_session.h"
#include "core/message_answer.h"
#include "core/safe_file.h"
#include "fake_instrument.h"
#include "files/measurement_description.h"
#include "files/recovery_journal.h"
#include "session/session.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;

// Answers the unsaved-data question as told; "Yes" saves when asked to.
class QuestionView : public SessionObserver, public SessionLoop {
  public:
    int answer = kAnswerCancel;
    std::function<void()> onSave;
    std::vector<int> messages;
    std::vector<std::string> captions;
    struct JournalNote {
        bool failing;
        std::string message;
    };
    std::vector<JournalNote> journalNotes;

    void showStatusField(int, const std::string&) override {}
    void showValveBoxes(std::uint8_t) override {}
    void showCaption(const std::string& caption) override { captions.push_back(caption); }
    std::optional<int> showMessageBox(int code) override {
        messages.push_back(code);
        return answer;
    }
    void saveForQuestion() override {
        if (onSave) onSave();
    }
    void showJournalState(const std::optional<FileError>& failure,
                          const std::string& message) override {
        journalNotes.push_back({failure.has_value(), message});
    }
    void startSamplingTimer(int) override {}
    void stopSamplingTimer() override {}
    void postToSession(std::function<void()>) override {}
};

struct JournalRig {
    testing::TestDir dir;
    VirtualClock clock{10000};
    testing::FakeInstrument instrument{clock};
    testing::FixedWallClock wall;
    QuestionView view;
    std::unique_ptr<Session> session;

    JournalRig() {
        instrument.recordConversions = false;
        // One sample per 200 ms: the reading takes 80 % of the period.
        instrument.conversionMs = 4;
        open();
    }
    ~JournalRig() {
        if (session) {
            session->setLoop(nullptr);
            session->removeObserver(&view);
        }
    }
    std::string data() const { return dir.path() + "/data"; }
    void open() {
        session =
            std::make_unique<Session>(SessionSeams{instrument, clock, wall, dir.path(), data()});
        session->addObserver(&view);
        session->setLoop(&view);
        arrange(*session).method().setPeriod(0.2);
        arrange(*session).settings().setUsingValves(false);
        arrange(*session).settings().setStopIfMaxTime(false);
        arrange(*session).applyMethodParams();
    }
    std::string journalPath() const { return RecoveryJournal::pathFor(data(), long(::getpid())); }
    bool journalExists() const { return fs::exists(journalPath()); }
    RecoveredRun journal() const {
        auto read = readJournal(journalPath());
        if (auto* err = std::get_if<FileError>(&read)) {
            ADD_FAILURE() << err->message();
            return {};
        }
        return std::get<RecoveredRun>(read);
    }
    // One tick, 200 ms of the run clock in all.
    std::int64_t finishedAt = 0;  // the clock at the last tick's finish
    void tick() {
        const std::int64_t start = clock.milliseconds();
        session->tick();
        finishedAt = clock.milliseconds();
        const std::int64_t used = finishedAt - start;
        if (used < 200) clock.advance(200 - used);
    }
    // Ticks until `ms` more milliseconds of the run clock have passed.
    void measureFor(std::int64_t ms) {
        const std::int64_t end = clock.milliseconds() + ms;
        while (clock.milliseconds() < end) tick();
    }
    // The data reached a file, as Save does it.
    void save() {
        arrange(*session).dataModified() = false;
        arrange(*session).untitled() = false;
        session->runSaved();
    }
};

TEST(SessionJournal, FollowsTheRunAtEveryTickAndAtPauseAndStop) {
    JournalRig rig;
    EXPECT_FALSE(rig.journalExists());
    rig.session->run();
    ASSERT_EQ(rig.session->runState(), RunState::Measuring);
    // Run begins the journal with the run's stamps and method, no samples yet.
    RecoveredRun begun = rig.journal();
    EXPECT_EQ(begun.stamps.date,
              rig.session->method().descriptionLine(MeasurementDescription::kDate));
    EXPECT_EQ(begun.stamps.time,
              rig.session->method().descriptionLine(MeasurementDescription::kTime));
    EXPECT_EQ(begun.method, rig.session->method());
    EXPECT_EQ(begun.points.size(), 0u);

    // Every tick's finish appends its sample: a kill loses at most the
    // reading in flight.
    while (rig.session->points().size() < 40) {
        rig.tick();
        ASSERT_EQ(rig.journal().points, rig.session->points());
    }

    // A method changed during the run goes in with the next append.
    arrange(*rig.session)
        .method()
        .setDescriptionLine(MeasurementDescription::kFirstNote, "changed");
    rig.tick();
    EXPECT_EQ(rig.journal().method, rig.session->method());
    rig.session->pause();
    RecoveredRun paused = rig.journal();
    EXPECT_EQ(paused.points, rig.session->points());
    EXPECT_EQ(paused.method, rig.session->method());

    rig.session->run();
    rig.measureFor(500);
    rig.session->stop();
    EXPECT_EQ(rig.journal().points, rig.session->points());

    // The samples limits end a run by themselves: the journal is flushed too.
    arrange(*rig.session).settings().setStopIfMaxTime(true);
    arrange(*rig.session).method().setTimeMaxText("3 s");
    arrange(*rig.session).applyMethodParams();
    rig.view.answer = kAnswerNo;
    rig.session->run();
    rig.measureFor(4000);
    ASSERT_EQ(rig.session->runState(), RunState::Idle);
    EXPECT_EQ(rig.journal().points, rig.session->points());
    EXPECT_GE(rig.journal().points.size(), 14u);
}

TEST(SessionJournal, GoesWhenSavedOrGivenUpAndStaysOtherwise) {
    struct Case {
        const char* name;
        std::function<void(JournalRig&)> act;
        bool kept;
    };
    const Case cases[] = {
        {"stopped and unsaved", [](JournalRig& r) { r.session->stop(); }, true},
        {"saved after Stop",
         [](JournalRig& r) {
             r.session->stop();
             r.save();
         },
         false},
        {"saved while paused",
         [](JournalRig& r) {
             r.session->pause();
             r.save();
         },
         false},
        {"saved while measuring, stopped before the next sample",
         [](JournalRig& r) {
             r.save();
             r.session->stop();
         },
         false},
        {"saved while measuring, measured on",
         [](JournalRig& r) {
             r.save();
             r.measureFor(300);
             r.session->stop();
         },
         true},
        {"closed, the question answered No",
         [](JournalRig& r) {
             r.view.answer = kAnswerNo;
             EXPECT_TRUE(r.session->closeDocument());
         },
         false},
        {"closed, the question answered Cancel",
         [](JournalRig& r) {
             r.view.answer = kAnswerCancel;
             EXPECT_FALSE(r.session->closeDocument());
             r.session->stop();
         },
         true},
        {"closed, the question answered Yes and saved",
         [](JournalRig& r) {
             r.view.answer = kAnswerYes;
             r.view.onSave = [&r] { r.save(); };
             EXPECT_TRUE(r.session->closeDocument());
         },
         false},
        {"New after No",
         [](JournalRig& r) {
             r.session->stop();
             r.view.answer = kAnswerNo;
             ASSERT_TRUE(r.session->askSaveChanges());
             r.session->resetMeasurement();
         },
         false},
        {"the session ends without a question",
         [](JournalRig& r) {
             r.session->stop();
             r.session->setLoop(nullptr);
             r.session->removeObserver(&r.view);
             r.session.reset();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalRig rig;
        rig.session->run();
        rig.measureFor(1500);
        const PointCollection measured = rig.session->points();
        c.act(rig);
        EXPECT_EQ(rig.journalExists(), c.kept);
        if (c.kept) {
            EXPECT_EQ(rig.journal().points, rig.session ? rig.session->points() : measured);
        }
    }
}

TEST(SessionJournal, ARunGoesOnAfterASaveWhilePausedAndANewRunStartsAFreshJournal) {
    JournalRig rig;
    rig.session->run();
    rig.measureFor(1200);
    rig.session->pause();
    rig.save();
    EXPECT_FALSE(rig.journalExists());
    // Resumed: every sample is in the journal again at once.
    rig.session->run();
    EXPECT_EQ(rig.journal().points, rig.session->points());
    rig.measureFor(600);
    rig.session->stop();
    EXPECT_EQ(rig.journal().points, rig.session->points());
    rig.save();
    EXPECT_FALSE(rig.journalExists());

    // A new run replacing saved data: a fresh journal without samples.
    rig.wall.value = DateTime{2026, 12, 22, 9, 30, 42};
    rig.session->run();
    const RecoveredRun fresh = rig.journal();
    EXPECT_EQ(fresh.points.size(), 0u);
    EXPECT_EQ(fresh.stamps.date, "2026.12.22");
    EXPECT_EQ(fresh.stamps.time, "9:30:42");
    EXPECT_TRUE(rig.view.messages.empty());  // nothing unsaved was asked about
}

TEST(SessionJournal, ARestoredRunIsTheJournalledOneAsUnsavedData) {
    JournalRig rig;
    arrange(*rig.session).method().setDescriptionLine(MeasurementDescription::kName, "sample 7");
    rig.session->run();
    rig.measureFor(2500);
    rig.session->pause();
    const PointCollection measured = rig.session->points();
    const MethodParams method = rig.session->method();
    // The process dies: nothing but the journal is left.
    rig.session->setLoop(nullptr);
    rig.session->removeObserver(&rig.view);
    rig.session.reset();
    const std::string left = rig.dir.path() + "/left.vlj";
    fs::rename(rig.journalPath(), left);

    rig.open();
    rig.view.captions.clear();
    ASSERT_FALSE(rig.session->restoreRun(left));
    EXPECT_EQ(rig.session->points(), measured);
    EXPECT_EQ(rig.session->method(), method);
    const auto& image = rig.session->configuration().image;
    EXPECT_EQ(image.methodSlot(image.currentSlot()), method);
    EXPECT_TRUE(rig.session->dataModified());
    EXPECT_TRUE(rig.session->untitled());
    EXPECT_EQ(rig.session->runState(), RunState::Idle);
    ASSERT_FALSE(rig.view.captions.empty());
    EXPECT_EQ(rig.view.captions.back(), "Velmor");
    // The run is this process's journal now; the one left behind went.
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(rig.journal().points, measured);
    EXPECT_EQ(rig.journal().method, method);
    // Saving it ends the journal as for any run.
    rig.save();
    EXPECT_FALSE(rig.journalExists());

    // A journal that cannot be read changes nothing.
    testing::writeAll(left, "not a journal");
    EXPECT_TRUE(rig.session->restoreRun(left));
    EXPECT_EQ(rig.session->points(), measured);
    EXPECT_TRUE(fs::exists(left));
}

// A journal that cannot be written is said once, with why; it is tried
// again at every tick, and once it holds the run again that is said once.
TEST(SessionJournal, AFailingJournalIsSaidOnceAndTriedAgainAtEveryTick) {
    struct Case {
        const char* name;
        bool atStart;  // the fault is there before Run
        std::function<void(JournalRig&)> fault;
        std::function<void(JournalRig&)> mend;
        const char* reason;
    };
    const auto dataIsAFile = [](JournalRig& r) {
        fs::remove_all(r.data());
        testing::writeAll(r.data(), "");
    };
    const auto dataIsADirectory = [](JournalRig& r) {
        fs::remove(r.data());
        fs::create_directories(r.data());
    };
    const auto fullDisk = [](JournalRig&) { setSaveFaultPlan({.failAppendsFrom = 1}); };
    const auto diskFillsMidWrite = [](JournalRig&) {
        setSaveFaultPlan({.failAppendsFrom = 1, .shortAppend = true});
    };
    const auto freed = [](JournalRig&) { clearSaveFaultPlan(); };
    const Case cases[] = {
        {"the data directory is not writable at Run", true, dataIsAFile, dataIsADirectory,
         "Not a directory"},
        {"a full disk at Run", true, fullDisk, freed, "No space left on device"},
        {"the disk fills during the run", false, fullDisk, freed, "No space left on device"},
        {"the disk fills in the middle of a write", false, diskFillsMidWrite, freed,
         "No space left on device"},
    };
    // Where permissions bind (not as root), a read-only data directory too.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (::geteuid() != 0)
        all.push_back({"a read-only data directory at Run", true,
                       [](JournalRig& r) {
                           fs::permissions(r.data(), fs::perms::owner_read | fs::perms::owner_exec);
                       },
                       [](JournalRig& r) { fs::permissions(r.data(), fs::perms::owner_all); },
                       "Permission denied"});
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        JournalRig rig;
        fs::create_directories(rig.data());
        if (c.atStart) c.fault(rig);
        rig.session->run();
        if (!c.atStart) {
            rig.measureFor(1000);
            EXPECT_TRUE(rig.view.journalNotes.empty());
            c.fault(rig);
            rig.tick();
        }
        const std::size_t heldBefore = c.atStart ? 0 : rig.session->points().size() - 1;
        ASSERT_EQ(rig.view.journalNotes.size(), 1u);
        EXPECT_TRUE(rig.view.journalNotes[0].failing);
        const std::string& said = rig.view.journalNotes[0].message;
        EXPECT_NE(said.find("Cannot write the recovery journal"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("not protected"), std::string::npos) << said;
        ASSERT_TRUE(rig.session->runJournal().error());
        EXPECT_FALSE(rig.session->runJournal().holds(rig.session->points()));

        // Said once, however many ticks fail; what was written stays whole.
        rig.measureFor(1000);
        rig.session->pause();
        rig.session->run();
        rig.tick();
        EXPECT_EQ(rig.view.journalNotes.size(), 1u);
        if (!c.atStart) {
            const RecoveredRun kept = rig.journal();
            EXPECT_EQ(kept.points.size(), heldBefore);
            EXPECT_FALSE(kept.tornTail);
        }

        // Mended: the next tick puts every sample in, and says so once.
        c.mend(rig);
        rig.tick();
        ASSERT_EQ(rig.view.journalNotes.size(), 2u);
        EXPECT_FALSE(rig.view.journalNotes[1].failing);
        EXPECT_NE(rig.view.journalNotes[1].message.find("can be written again"), std::string::npos);
        EXPECT_FALSE(rig.session->runJournal().error());
        EXPECT_TRUE(rig.session->runJournal().holds(rig.session->points()));
        EXPECT_EQ(rig.journal().points, rig.session->points());
        rig.measureFor(600);
        rig.session->stop();
        EXPECT_EQ(rig.journal().points, rig.session->points());
        EXPECT_EQ(rig.view.journalNotes.size(), 2u);
    }
}

// A journal that fails until the run is saved or given up: nothing is left
// to protect, and the mark goes without a message.
TEST(SessionJournal, AFailingJournalEndsQuietlyWithTheRunsData) {
    for (bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "given up");
        JournalRig rig;
        setSaveFaultPlan({.failAppendsFrom = 1});
        rig.session->run();
        rig.measureFor(600);
        rig.session->stop();
        clearSaveFaultPlan();
        if (saved) {
            rig.save();
        } else {
            rig.view.answer = kAnswerNo;
            ASSERT_TRUE(rig.session->askSaveChanges());
        }
        ASSERT_EQ(rig.view.journalNotes.size(), 2u);
        EXPECT_TRUE(rig.view.journalNotes[0].failing);
        EXPECT_FALSE(rig.view.journalNotes[1].failing);
        EXPECT_EQ(rig.view.journalNotes[1].message, "");
        EXPECT_FALSE(rig.journalExists());
    }
}

TEST(SessionJournal, NoDirectoryNoJournal) {
    testing::TestDir dir;
    VirtualClock clock{10000};
    testing::FakeInstrument instrument{clock};
    testing::FixedWallClock wall;
    Session session{SessionSeams{instrument, clock, wall, dir.path()}};
    session.run();
    session.tick();
    session.stop();
    EXPECT_FALSE(session.runJournal().enabled());
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace velmor
