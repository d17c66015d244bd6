// SPDX-License-Identifier: GPL-3.0-or-later
// The session's operations without a window: which changes reach the
// method's slot, what its observers are told and asked, and Open of a file
// by its path (the command line, a drop, the recent files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../files/test_dir.h"
#include "arranged_session.h"
#include "core/message_answer.h"
#include "core/real6.h"
#include "core/units.h"
#include "fake_instrument.h"
#include "session/session.h"

namespace velmor {
namespace {

using Change = SessionObserver::Change;

// Everything an observer is told, and the answers it gives.
class Recorder : public SessionObserver {
  public:
    // Tests compare this list as a whole, so a notification that comes twice fails just as a
    // missing one does.
    std::vector<Change> changes;
    std::vector<std::string> captions;
    std::vector<std::string> fileMessages;
    std::vector<int> messages;
    std::optional<int> answer;  // nothing: this one does not show message boxes
    bool mayClose = true;
    int closeQuestions = 0;

    void changed(Change what) override { changes.push_back(what); }
    void showCaption(const std::string& caption) override { captions.push_back(caption); }
    void showFileMessage(const std::string& text) override { fileMessages.push_back(text); }
    // The code is recorded even when no answer is returned, so a test can tell a view that was
    // asked and passed from one that was never asked.
    std::optional<int> showMessageBox(int code) override {
        messages.push_back(code);
        return answer;
    }
    bool mayCloseDocument(bool) override {
        ++closeQuestions;
        return mayClose;
    }
};

// A session with its observer and file-used listener in a directory of its own. The session refers
// to the clock, instrument and wall clock, so they are declared before it. The listener captures
// this, so a rig must stay where it was built.
struct Rig {
    testing::TestDir dir;
    VirtualClock clock{10000};
    testing::FakeInstrument instrument{clock};
    testing::FixedWallClock wall;
    Session session{SessionSeams{instrument, clock, wall, dir.path()}};
    Recorder view;
    std::vector<std::string> used;

    Rig() {
        session.addObserver(&view);
        session.addFileUsedListener([this](const std::string& path) { used.push_back(path); });
        arrange(session).applyMethodParams();
    }
    // view is declared after session and is therefore destroyed first; it has to be unregistered
    // while both still exist.
    ~Rig() { session.removeObserver(&view); }
    // Reads the method back from the configuration image's current slot. This is a separate copy
    // from session.method(), which is what lets a test see whether a change reached the slot or
    // stayed in the working method.
    MethodParams slot() const {
        const ConfigRecord& image = session.configuration().image;
        return image.methodSlot(image.currentSlot());
    }
};

TEST(SessionMethodSlot, EachOperationSaysWhetherTheSlotFollows) {
    struct Case {
        const char* name;
        void (*change)(Session&);
        // Whether the slot equals the working method after the change; if false, the slot must
        // have stayed behind.
        bool stored;
        Change told;
    };
    const Case cases[] = {
        {"the Shift command", [](Session& s) { s.setShift(roundReal6(2e-7)); }, true,
         Change::Method},
        {"a Shift drag on the graph", [](Session& s) { s.setShiftByDrag(roundReal6(2e-7)); }, false,
         Change::Method},
        {"an axis dialog",
         [](Session& s) {
             // Text and range travel together: the range is parsed from the edited copy, so "20 s"
             // and the axis passed with it cannot disagree.
             MethodParams m = s.method();
             m.setTimeMaxText("20 s");
             s.setAxes(m, *parseTimeRange(m), s.currentAxis());
         },
         true, Change::Axes},
        {"a zoom",
         [](Session& s) {
             MethodParams m = s.method();
             m.setTimeMaxText("20 s");
             s.zoomAxes(m, *parseTimeRange(m), s.currentAxis());
         },
         false, Change::Axes},
        {"the Damping command", [](Session& s) { s.setDamping(40); }, true, Change::Method},
        {"the Period command", [](Session& s) { s.setPeriod(2.0); }, true, Change::Method},
    };
    // A new rig for each case, so a change that leaves the slot behind cannot upset the next
    // case's starting point.
    for (const Case& c : cases) {
        Rig rig;
        const MethodParams before = rig.session.method();
        // Slot and working method must start out equal, or the comparison after the change would
        // prove nothing.
        ASSERT_EQ(rig.slot(), before) << c.name;
        c.change(rig.session);
        // Rules out a change that did nothing: slot and method would still be equal and a stored
        // case would pass for the wrong reason.
        EXPECT_NE(rig.session.method(), before) << c.name;
        EXPECT_EQ(rig.slot() == rig.session.method(), c.stored) << c.name;
        EXPECT_EQ(rig.view.changes, std::vector<Change>{c.told}) << c.name;
    }
}

TEST(SessionMethodSlot, AZoomKeepsTheTextsAndAxesTogether) {
    Rig rig;
    MethodParams m = rig.session.method();
    m.setTimeMinText("10 s");
    m.setTimeMaxText("20 s");
    m.setCurrentMaxText("300 nA");
    const AxisRange time = *parseTimeRange(m), current = *parseCurrentRange(m);
    rig.session.zoomAxes(m, time, current);
    EXPECT_EQ(rig.session.method().timeMinText(), "10 s");
    EXPECT_EQ(rig.session.method().currentMaxText(), "300 nA");
    EXPECT_EQ(rig.session.timeAxis(), time);
    EXPECT_EQ(rig.session.currentAxis(), current);
    // Only the axis texts come from the edited copy.
    m.setDamping(77);
    // The axis texts in m are the same as before, so the damping is the only new thing this second
    // zoom could carry over.
    rig.session.zoomAxes(m, time, current);
    EXPECT_NE(rig.session.method().damping(), 77);
}

TEST(SessionObservers, EveryViewIsToldAndTheFirstThatShowsAMessageAnswersIt) {
    Rig rig;
    Recorder quiet, second;
    second.answer = kAnswerNo;
    rig.session.addObserver(&quiet);
    rig.session.addObserver(&second);
    // If this registered the view a second time, its list below would hold two File changes
    // instead of one.
    rig.session.addObserver(&second);  // once is enough
    arrange(rig.session).points().append({1.0, 1e-7});
    arrange(rig.session).dataModified() = true;

    // The unsaved-data question: the recorder without an answer passes it on.
    EXPECT_TRUE(rig.session.newDocument());
    EXPECT_EQ(quiet.messages, std::vector<int>{3});
    EXPECT_EQ(second.messages, std::vector<int>{3});
    // The answer No from the second view lets New go ahead and discard the unsaved sample.
    EXPECT_TRUE(rig.session.points().empty());
    for (const Recorder* r : {&rig.view, &quiet, &second})
        EXPECT_EQ(r->changes, std::vector<Change>{Change::File});

    rig.session.removeObserver(&second);
    rig.session.setDamping(10);
    // Still only the File change from New: one removal was enough, while quiet now holds File and
    // the damping's change.
    EXPECT_EQ(second.changes.size(), 1u);
    EXPECT_EQ(quiet.changes.size(), 2u);
    // quiet is destroyed before rig, and the rig's destructor removes only its own view, so the
    // session would be left pointing at a dead recorder.
    rig.session.removeObserver(&quiet);
}

TEST(SessionObservers, AViewWithUnsavedWorkKeepsTheDocumentBeforeTheQuestion) {
    Rig rig;
    // No would let the data be discarded, so only mayClose can be what keeps the document here.
    rig.view.answer = kAnswerNo;
    rig.view.mayClose = false;
    arrange(rig.session).points().append({1.0, 1e-7});
    arrange(rig.session).dataModified() = true;
    EXPECT_FALSE(rig.session.newDocument());
    // Nothing was written at this path, so false alone could also mean a failed read. The sample
    // still present below shows the refusal came first, since a failed open leaves an empty
    // document.
    EXPECT_FALSE(rig.session.openFile(rig.dir.file("any.vlm")));
    EXPECT_EQ(rig.view.closeQuestions, 2);
    EXPECT_TRUE(rig.view.messages.empty());  // the unsaved data were not asked about
    EXPECT_EQ(rig.session.points().size(), 1u);
    EXPECT_TRUE(rig.session.dataModified());
    EXPECT_TRUE(rig.view.changes.empty());
}

TEST(SessionOpen, ASavedFileComesBackWithOneCaptionAndItsDirectory) {
    Rig rig;
    std::filesystem::create_directory(rig.dir.file("runs"));
    const std::string path = rig.dir.file("runs/RUN1.VLM");
    arrange(rig.session).points().append({1.0, 2e-7});
    arrange(rig.session).points().append({2.0, 3e-7});
    arrange(rig.session).method().setDamping(40);
    // The result is false on success, as it holds an error only when saving failed.
    ASSERT_FALSE(rig.session.saveDataFile(path, DataFileName{path, "Velmor - [RUN1.VLM]"}));

    // A second session with its own directory, so the samples and damping can only have come from
    // the file.
    Rig other;
    ASSERT_TRUE(other.session.openFile(path));
    EXPECT_EQ(other.session.points().size(), 2u);
    EXPECT_EQ(other.session.method().damping(), 40);
    EXPECT_EQ(other.slot(), other.session.method());
    EXPECT_FALSE(other.session.dataModified());
    EXPECT_FALSE(other.session.untitled());
    EXPECT_EQ(other.session.dataFile().path, path);
    // New's caption, then the file's, once.
    EXPECT_EQ(other.view.captions, (std::vector<std::string>{"Velmor", "Velmor - [RUN1.VLM]"}));
    EXPECT_EQ(other.used, std::vector<std::string>{path});
    // The data directory setting follows the opened file, here to the subdirectory it lies in.
    EXPECT_EQ(other.session.settings().dataDirectory(), rig.dir.file("runs"));
    EXPECT_TRUE(other.view.fileMessages.empty());
}

TEST(SessionOpen, AFileThatCannotBeReadIsSaidAndLeavesTheEmptyDocument) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file at all
    };
    const Case cases[] = {{"missing", ""}, {"damaged", "not a measuring-data file at all"}};
    for (const Case& c : cases) {
        Rig rig;
        const std::string path = rig.dir.file("bad.vlm");
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before openFile reads it.
        if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
        // The sample makes the empty document below a real result: without it, points would be
        // empty whether or not openFile cleared them.
        arrange(rig.session).points().append({1.0, 1e-7});  // saved data: no question

        EXPECT_FALSE(rig.session.openFile(path)) << c.name;
        ASSERT_EQ(rig.view.fileMessages.size(), 1u) << c.name;
        const std::string& text = rig.view.fileMessages[0];
        // rfind from position 0 tests for a prefix. The reason that follows the blank line differs
        // between the cases and is left unchecked.
        EXPECT_EQ(text.rfind("Cannot open the measuring-data file\n" + path + "\n\n", 0), 0u)
            << c.name << ": " << text;
        EXPECT_TRUE(rig.session.points().empty()) << c.name;
        EXPECT_TRUE(rig.session.untitled()) << c.name;
        EXPECT_FALSE(rig.session.dataModified()) << c.name;
        EXPECT_TRUE(rig.used.empty()) << c.name;
        // Only New's caption: a successful open would have added the file's own after it.
        EXPECT_EQ(rig.view.captions, std::vector<std::string>{"Velmor"}) << c.name;
    }
}

}  // namespace
}  // namespace velmor
