// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery journal in the window: the start-up offer of a run left
// behind by a process that is gone (Yes, No, Delete asked once more), the
// journal of the window's own run going with Save and with "No" to the
// unsaved-data question and staying otherwise, and what the window says
// when it cannot be written.
#include "files/ui/recovery_offer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QLabel>
#include <filesystem>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "core/message_answer.h"
#include "core/real6.h"
#include "core/safe_file.h"
#include "files/recovery_journal.h"
#include "test_dir.h"

using namespace velmor;
using namespace velmor::testing;

namespace {

namespace fs = std::filesystem;

// These numbers go straight to MeasurementWindow::command, so the tests drive the window without
// any menu being opened.
constexpr int kNew = 101, kSaveAs = 104, kRun = 201, kStop = 203;
// Far above any pid_max: no process has it.
constexpr long kGonePid = 999999999;

// A journal as a process that is gone left it: written here, then given a
// process id that nobody has (the header's checksum made again).
std::string leaveJournal(const std::string& dir, const PointCollection& points,
                         const MethodParams& method, const RunStamps& stamps) {
    // The inner scope ends the RecoveryJournal object before its file is read back, so no writer
    // is open on it. The path is copied out first because the object that knows it is gone by
    // then.
    std::string written;
    {
        RecoveryJournal journal(dir);
        EXPECT_FALSE(journal.begin(method, stamps, 0));
        EXPECT_FALSE(journal.flush(points, 0));
        written = journal.path();
    }
    // The bytes are held in memory and the original file is removed, so the copy written at the
    // end under the gone process's name is the one journal this call leaves in dir.
    std::string bytes = readAll(written);
    fs::remove(written);
    // Reads four bytes as a little-endian number, starting from the highest: 2C 01 00 00 gives
    // 0x12C, which is 300. The cast to uint8_t matters where char is signed, since a byte such as
    // 0xC9 would otherwise spread its sign over the upper bits.
    const auto u32At = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
        return v;
    };
    // The length at offset 4 counts the header bytes that follow the first eight. It fixes both
    // how much the checksum covers and where the checksum stands.
    const std::uint32_t length = u32At(4);
    // The process id takes the eight bytes at offsets 12 to 19, lowest first: 999999999 is
    // 0x3B9AC9FF, stored as FF C9 9A 3B and four zero bytes.
    for (int i = 0; i < 8; ++i)
        bytes[12 + std::size_t(i)] = char(std::uint64_t(kGonePid) >> (8 * i));
    // This has to come after the process id is patched, as the id lies inside the checked bytes.
    // The sum covers the first 8 + length bytes and is stored directly behind them, again lowest
    // byte first.
    const auto crc =
        std::uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(8 + length)));
    for (int i = 0; i < 4; ++i) bytes[8 + length + std::size_t(i)] = char(crc >> (8 * i));
    // The file name carries the process id too, so name and header agree on a process that does
    // not exist.
    const std::string path = RecoveryJournal::pathFor(dir, kGonePid);
    writeAll(path, bytes);
    return path;
}

// For n = 3 the times are 0.5, 1.0 and 1.5 and the currents 0, 1e-8 and 2e-8. Restored points are
// compared with these by exact equality. With n = 0 the collection is empty.
PointCollection samples(int n) {
    PointCollection points;
    for (int i = 0; i < n; ++i) points.append({roundReal6(0.5 * (i + 1)), roundReal6(1e-8 * i)});
    return points;
}

class RecoveryInWindow : public ::testing::Test {
  public:
    void SetUp() override {
        rig.journalDirectory = data();
        rig.instrument.clock = &rig.clock;
        w = rig.makeWindow();
        arrange(w->session()).method().setPeriod(0.2);
        arrange(w->session()).applyMethodParams();
    }
    std::string data() const { return rig.path() + "/data"; }
    std::string ownJournal() const { return RecoveryJournal::pathFor(data(), long(::getpid())); }
    Session& session() { return w->session(); }
    // Run and a second and a half of samples, ticked here.
    void measure() {
        w->command(kRun);
        ASSERT_EQ(session().runState(), RunState::Measuring);
        for (int i = 0; i < 8; ++i) {
            session().tick();
            rig.clock.advance(40);
        }
    }

    WindowRig rig;
    // Declared after the rig, so it is destroyed before the rig whose fakes it was made with.
    std::unique_ptr<MeasurementWindow> w;
};

TEST_F(RecoveryInWindow, TheStartupOfferRestoresKeepsOrDeletes) {
    MethodParams method = MethodParams::defaults();
    method.setDescriptionLine(2, "left behind");
    method.setPeriod(0.5);
    const PointCollection points = samples(7);
    const RunStamps stamps{"2026.12.21", "17:45:09", 1798220709};
    struct Case {
        const char* name;
        std::vector<int> answers;  // none: the box closed without a choice
        bool restored;
        bool kept;
    };
    // Delete is asked once more; No there brings the offer back.
    const Case cases[] = {
        {"Yes", {kAnswerYes}, true, false},
        {"No", {kAnswerNo}, false, true},
        {"Delete, sure", {kAnswerDelete, kAnswerYes}, false, false},
        {"Delete, not sure, No", {kAnswerDelete, kAnswerNo, kAnswerNo}, false, true},
        {"Delete, not sure, Yes", {kAnswerDelete, kAnswerNo, kAnswerYes}, true, false},
        {"closed", {}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(data());
        const std::string left = leaveJournal(data(), points, method, stamps);
        arrange(session()).points().clear();
        arrange(session()).dataModified() = false;
        rig.prompts.messages.clear();
        rig.prompts.unanswered = 0;
        rig.prompts.messageAnswers.assign(c.answers.begin(), c.answers.end());

        EXPECT_EQ(offerOrphanedRuns(session(), rig.services(), data()), c.restored);
        ASSERT_EQ(rig.prompts.messages.size(), std::max<std::size_t>(1, c.answers.size()));
        EXPECT_EQ(rig.prompts.unanswered, c.answers.empty() ? 1 : 0);
        for (std::size_t i = 0; i < rig.prompts.messages.size(); ++i) {
            const MessageRequest& m = rig.prompts.messages[i];
            if (i == 1) {
                // The second question, after Delete: No is its default.
                EXPECT_EQ(m.text.toStdString(),
                          "Delete the unsaved run from 2026.12.21 17:45:09 with 7 points? It "
                          "cannot be restored afterwards.");
                EXPECT_EQ(m.buttons, MessageButtons::YesNo);
                EXPECT_TRUE(m.noIsDefault);
            } else {
                EXPECT_EQ(m.buttons, MessageButtons::YesNoDelete);
            }
            EXPECT_EQ(m.owner, w.get());
        }
        const MessageRequest& asked = rig.prompts.messages[0];
        EXPECT_EQ(asked.text.toStdString(),
                  "An unsaved run from 2026.12.21 17:45:09 with 7 points was found. Restore it?");
        EXPECT_EQ(asked.buttons, MessageButtons::YesNoDelete);
        EXPECT_EQ(asked.icon, MessageIcon::Question);
        EXPECT_EQ(fs::exists(left), c.kept);
        if (c.restored) {
            EXPECT_EQ(session().points(), points);
            EXPECT_EQ(session().method(), method);
            EXPECT_TRUE(session().dataModified());
            EXPECT_TRUE(session().untitled());
            EXPECT_EQ(w->windowTitle(), "Velmor");
            // It is this window's unsaved run now: its journal is this process's.
            auto read = readJournal(ownJournal());
            ASSERT_TRUE(std::holds_alternative<RecoveredRun>(read));
            EXPECT_EQ(std::get<RecoveredRun>(read).points, points);
            // Saved, it goes as any run's journal.
            rig.prompts.saveAnswers.push_back(
                ScriptedPrompts::accept(QString::fromStdString(rig.path() + "/restored.vlm")));
            w->command(kSaveAs);
            EXPECT_FALSE(session().dataModified());
            EXPECT_FALSE(fs::exists(ownJournal()));
        } else {
            EXPECT_TRUE(session().points().empty());
            EXPECT_FALSE(session().dataModified());
        }
        fs::remove_all(data());
    }
}

TEST_F(RecoveryInWindow, AfterARestoreTheOtherRunsStayForLaterAndAnEmptyOneGoes) {
    fs::create_directories(data());
    // Offered in the order of their names.
    const std::string empty = data() + "/recovery-1000000000.vlj";
    fs::rename(leaveJournal(data(), {}, MethodParams::defaults(), {"d", "0", 0}), empty);
    const std::string first = data() + "/recovery-1000000001.vlj";
    fs::rename(leaveJournal(data(), samples(3), MethodParams::defaults(), {"d", "1", 0}), first);
    const std::string second =
        leaveJournal(data(), samples(4), MethodParams::defaults(), {"d", "2", 0});
    rig.prompts.messageAnswers = {kAnswerYes};
    EXPECT_TRUE(offerOrphanedRuns(session(), rig.services(), data()));
    // No question about a run without samples; after the first run restored
    // nothing more is asked.
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].text.toStdString(),
              "An unsaved run from d 1 with 3 points was found. Restore it?");
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(session().points(), samples(3));
}

TEST_F(RecoveryInWindow, TheWindowsRunGoesWithSaveAndNoAndStaysOtherwise) {
    struct Case {
        const char* name;
        std::function<void(RecoveryInWindow&)> act;
        bool kept;
    };
    const Case cases[] = {
        {"Stop", [](RecoveryInWindow& t) { t.w->command(kStop); }, true},
        {"Save as",
         [](RecoveryInWindow& t) {
             t.w->command(kStop);
             t.rig.prompts.saveAnswers.push_back(
                 ScriptedPrompts::accept(QString::fromStdString(t.rig.path() + "/run.vlm")));
             t.w->command(kSaveAs);
         },
         false},
        {"New, No",
         [](RecoveryInWindow& t) {
             t.rig.prompts.messageAnswers.push_back(kAnswerNo);
             t.w->command(kNew);
         },
         false},
        {"New, Cancel",
         [](RecoveryInWindow& t) {
             t.rig.prompts.messageAnswers.push_back(kAnswerCancel);
             t.w->command(kNew);
         },
         true},
        {"Run again, No",
         [](RecoveryInWindow& t) {
             t.w->command(kStop);
             t.rig.prompts.messageAnswers.push_back(kAnswerNo);
             t.w->command(kRun);
             // The new run's journal, without the old samples.
             auto read = readJournal(t.ownJournal());
             ASSERT_TRUE(std::holds_alternative<RecoveredRun>(read));
             EXPECT_TRUE(std::get<RecoveredRun>(read).points.empty());
         },
         true},
        {"Exit, No",
         [](RecoveryInWindow& t) {
             t.rig.prompts.messageAnswers.push_back(kAnswerNo);
             t.w->close();
         },
         false},
        {"Exit, Cancel",
         [](RecoveryInWindow& t) {
             t.rig.prompts.messageAnswers.push_back(kAnswerCancel);
             t.w->close();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        measure();
        ASSERT_TRUE(fs::exists(ownJournal()));
        c.act(*this);
        EXPECT_EQ(fs::exists(ownJournal()), c.kept);
        // A fresh window for the next case; this one lets the instrument go.
        session().stop();
        arrange(session()).dataModified() = false;
        fs::remove(ownJournal());
        w.reset();
        w = rig.makeWindow();
        arrange(w->session()).method().setPeriod(0.2);
        arrange(w->session()).applyMethodParams();
    }
}

// The window says once that the journal cannot be written, marks the run
// as not protected beside the status fields while it is so, and says once
// that it can be written again; the boxes come from the event loop, not
// from inside the tick.
TEST_F(RecoveryInWindow, AJournalThatCannotBeWrittenIsSaidOnceAndMarked) {
    fs::create_directories(data());
    measure();
    QLabel* mark = w->controls().journalWarning();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isHidden());
    QCoreApplication::processEvents();
    ASSERT_TRUE(rig.prompts.messages.empty());

    setSaveFaultPlan({.failAppendsFrom = 1});
    session().tick();
    EXPECT_TRUE(rig.prompts.messages.empty());  // not inside the tick
    for (int i = 0; i < 5; ++i) {
        rig.clock.advance(40);
        session().tick();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    const MessageRequest& failed = rig.prompts.messages[0];
    EXPECT_TRUE(failed.text.startsWith("Cannot write the recovery journal of the run\n" +
                                       QString::fromStdString(ownJournal())))
        << failed.text.toStdString();
    EXPECT_TRUE(failed.text.contains("No space left on device"));
    EXPECT_TRUE(failed.text.contains("not protected"));
    EXPECT_EQ(failed.icon, MessageIcon::Exclamation);
    EXPECT_EQ(failed.owner, w.get());
    EXPECT_FALSE(mark->isHidden());
    EXPECT_EQ(mark->text(), "Run not protected");
    EXPECT_TRUE(mark->toolTip().contains("No space left on device"));
    EXPECT_EQ(mark->geometry().top(), w->controls().statusField(901)->geometry().top());

    clearSaveFaultPlan();
    rig.clock.advance(40);
    session().tick();
    QCoreApplication::processEvents();
    ASSERT_EQ(rig.prompts.messages.size(), 2u);
    EXPECT_TRUE(rig.prompts.messages[1].text.contains("can be written again"));
    EXPECT_EQ(rig.prompts.messages[1].icon, MessageIcon::Information);
    EXPECT_TRUE(mark->isHidden());
    auto read = readJournal(ownJournal());
    ASSERT_TRUE(std::holds_alternative<RecoveredRun>(read));
    EXPECT_EQ(std::get<RecoveredRun>(read).points, session().points());
    EXPECT_EQ(rig.prompts.unanswered, 2);  // two OK boxes, nothing else asked
    session().stop();
    arrange(session()).dataModified() = false;
}

}  // namespace
