// SPDX-License-Identifier: GPL-3.0-or-later
// The window's file commands with fakes: Save, Save as (both filters and
// their suffixes), Open of good and damaged files, New, the caption, the
// status field, the data directory and every failure path of a save.
#include "files/ui/file_commands.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "core/safe_file.h"
#include "files/data_file.h"
#include "files/free_space.h"
#include "files/text_export.h"
#include "test_dir.h"

using namespace velmor;
using namespace velmor::testing;

namespace {

constexpr int kNew = 101, kOpen = 102, kSave = 103, kSaveAs = 104;

QString q(const std::string& s) { return QString::fromStdString(s); }

class FileCommands : public ::testing::Test {
  protected:
    void SetUp() override { w = rig.makeWindow(); }
    void TearDown() override {
        clearSaveFaultPlan();
        clearFreeSpaceOverride();
    }
    std::string file(const std::string& name) const { return rig.path() + "/" + name; }
    void addSamples(int n) {
        for (int i = 0; i < n; ++i)
            arrange(w->session())
                .points()
                .append({roundReal6(0.5 * i), roundReal6(1e-8 * i - 2e-8)});
        arrange(w->session()).dataModified() = true;
    }
    // Save as with filter 1 into the rig's directory; true when it succeeded.
    bool saveAs(const std::string& name, int filter = 1) {
        rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(q(file(name)), filter));
        w->command(kSaveAs);
        return !w->session().dataModified();
    }
    void open(const std::string& path) {
        rig.prompts.openAnswers.push_back(ScriptedPrompts::accept(q(path)));
        w->command(kOpen);
    }
    MethodParams currentSlot() const {
        const auto& image = w->session().configuration().image;
        return image.methodSlot(image.currentSlot());
    }
    std::string lastMessage() const {
        return rig.prompts.messages.empty() ? std::string()
                                            : rig.prompts.messages.back().text.toStdString();
    }
    QString caption() const { return w->windowTitle(); }

    WindowRig rig;
    std::unique_ptr<MeasurementWindow> w;
};

TEST_F(FileCommands, SaveAsWritesTheRunAndTitlesTheWindow) {
    addSamples(3);
    w->controls().status().set(901, "before");
    ASSERT_TRUE(saveAs("run"));
    const std::string bytes = readAll(file("run.vlm"));
    EXPECT_EQ(bytes.size(), 1693u);
    EXPECT_EQ(bytes[2], 4);
    EXPECT_EQ(caption(), "Velmor - [run.vlm]");
    EXPECT_FALSE(w->session().untitled());
    EXPECT_EQ(QString::fromStdString(w->session().dataFile().path), q(file("run.vlm")));
    EXPECT_EQ(w->statusFieldText(901), "before");
    EXPECT_EQ(w->session().settings().dataDirectory(), rig.path());
    const FileRequest& request = rig.prompts.saveRequests.back();
    EXPECT_EQ(request.filters,
              (QStringList{"Measuring data   (*.vlm)", "Text file data      (*.txt)"}));
    EXPECT_EQ(request.filterIndex, 1);

    // Save now writes to the data file without asking; unchanged data give the same bytes.
    arrange(w->session()).dataModified() = true;
    w->command(kSave);
    EXPECT_EQ(rig.prompts.saveRequests.size(), 1u);
    EXPECT_FALSE(w->session().dataModified());
    EXPECT_EQ(readAll(file("run.vlm")), bytes);
    EXPECT_EQ(rig.prompts.unanswered, 0);
}

TEST_F(FileCommands, EmptyStoreSavesHeaderAndParameters) {
    ASSERT_TRUE(saveAs("empty.vlm"));
    EXPECT_EQ(readAll(file("empty.vlm")).size(), 1651u);
    open(file("empty.vlm"));
    EXPECT_TRUE(w->session().points().empty());
    EXPECT_EQ(caption(), "Velmor - [empty.vlm]");
}

TEST_F(FileCommands, OpenReplacesStoreAndParametersAndTheMethodSlot) {
    addSamples(kPointLimit);
    arrange(w->session()).method().setDescriptionLine(2, "stored sample");
    arrange(w->session()).method().setPeriod(0.25);
    ASSERT_TRUE(saveAs("full.vlm"));
    const PointCollection saved = w->session().points();
    const MethodParams params = w->session().method();

    w->command(kNew);
    EXPECT_TRUE(w->session().points().empty());
    EXPECT_EQ(caption(), "Velmor");
    arrange(w->session()).method() = MethodParams::defaults();
    arrange(w->session()).configuration().storeCurrentMethod();
    w->controls().status().set(901, "stale");

    open(file("full.vlm"));
    EXPECT_EQ(w->session().points(), saved);
    EXPECT_EQ(w->session().method(), params);
    EXPECT_EQ(currentSlot(), params);
    EXPECT_EQ(caption(), "Velmor - [full.vlm]");
    EXPECT_FALSE(w->session().untitled());
    EXPECT_FALSE(w->session().dataModified());
    EXPECT_EQ(w->statusFieldText(901), "");
    EXPECT_EQ(QString::fromStdString(w->session().dataFile().path), q(file("full.vlm")));
    const FileRequest& request = rig.prompts.openRequests.back();
    EXPECT_EQ(request.filters, QStringList{"Measuring data   (*.vlm)"});
    EXPECT_EQ(request.directory, q(rig.path()));
}

TEST_F(FileCommands, DamagedFileKeepsNothingAndSaysWhy) {
    addSamples(2);
    ASSERT_TRUE(saveAs("good.vlm"));
    const std::string good = readAll(file("good.vlm"));  // Count 3
    auto patched = [&](std::size_t at, std::uint16_t word) {
        std::string b = good;
        b[at] = char(word & 0xff);
        b[at + 1] = char(word >> 8);
        return b;
    };
    std::string lastIsPoint = good.substr(0, 8 + 28);
    lastIsPoint[2] = 2;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"first word 49", patched(0, 49), "not a measuring-data file"},
        {"Count 0", patched(2, 0), "holds 0 objects"},
        {"Count 16302", patched(2, 16302), "holds 16302 objects"},
        {"a non-point before the last", patched(8, 631), "object 1 of 3 holds parameters"},
        {"last is not the parameter object", lastIsPoint, "last object is a sample"},
        {"ends early", good.substr(0, good.size() - 10), "the file ends early"},
    };
    // The working parameters differ from those in the file, so a partial load would show.
    arrange(w->session()).method().setDescriptionLine(3, "working operator");
    for (const auto& c : cases) {
        const std::string path = file(std::string("bad-") + std::to_string(&c - cases) + ".vlm");
        writeAll(path, c.bytes);
        arrange(w->session()).points().append({1, 1});
        arrange(w->session()).dataModified() = false;
        open(path);
        EXPECT_TRUE(w->session().points().empty()) << c.name;
        EXPECT_TRUE(w->session().untitled()) << c.name;
        EXPECT_FALSE(w->session().dataModified()) << c.name;
        EXPECT_EQ(caption(), "Velmor") << c.name;
        EXPECT_EQ(w->statusFieldText(901), "") << c.name;
        EXPECT_EQ(w->session().method().descriptionLine(3), "working operator") << c.name;
        EXPECT_EQ(currentSlot(), w->session().method())
            << c.name << ": the slot still gets the working parameters";
        EXPECT_NE(lastMessage().find(path), std::string::npos) << c.name << ": " << lastMessage();
        EXPECT_NE(lastMessage().find(c.reason), std::string::npos)
            << c.name << ": " << lastMessage();
    }
    // Save of an untitled window after a failed load asks for a name again.
    w->command(kSave);
    EXPECT_EQ(rig.prompts.saveRequests.size(), 2u);
}

// A save that fails keeps the old file, the unsaved flag, the caption, the
// data-file name and the status text.
TEST_F(FileCommands, FailedSaveChangesNothingButReportsTheFile) {
    addSamples(3);
    ASSERT_TRUE(saveAs("run.vlm"));
    const std::string old = readAll(file("run.vlm"));
    addSamples(2);
    w->controls().status().set(901, "status");

    struct Case {
        const char* name;
        SaveFaultPlan plan;
        const char* reason;
    } cases[] = {
        {"full disk while writing",
         {.failAtWrite = 1, .diskFull = true},
         "No space left on device"},
        {"sync fails", {.failSync = true}, "Input/output error"},
        {"rename fails", {.failRename = true}, "Input/output error"},
    };
    for (const auto& c : cases) {
        for (const char* target : {"", "other.vlm"}) {  // Save, then Save as to a new name
            setSaveFaultPlan(c.plan);
            if (*target)
                saveAs(target);
            else
                w->command(kSave);
            clearSaveFaultPlan();
            const std::string path = *target ? file(target) : file("run.vlm");
            EXPECT_EQ(readAll(file("run.vlm")), old) << c.name;
            EXPECT_FALSE(std::filesystem::exists(file("other.vlm"))) << c.name;
            EXPECT_TRUE(w->session().dataModified()) << c.name;
            EXPECT_FALSE(w->session().untitled()) << c.name;
            EXPECT_EQ(caption(), "Velmor - [run.vlm]") << c.name << target;
            EXPECT_EQ(QString::fromStdString(w->session().dataFile().path), q(file("run.vlm")))
                << c.name << target;
            EXPECT_EQ(w->statusFieldText(901), "status") << c.name;
            EXPECT_NE(lastMessage().find(path), std::string::npos)
                << c.name << ": " << lastMessage();
            EXPECT_NE(lastMessage().find(c.reason), std::string::npos)
                << c.name << ": " << lastMessage();
        }
    }
    EXPECT_EQ(rig.prompts.messages.size(), 6u);
    // The directory holds no temporary left behind.
    EXPECT_EQ(QDir(q(rig.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(FileCommands, TooLittleFreeSpaceShowsTheFullDiskMessage) {
    addSamples(3);
    w->controls().status().set(901, "status");
    setFreeSpaceOverride(1644);
    EXPECT_FALSE(saveAs("run.vlm"));
    EXPECT_EQ(lastMessage(), "Cannot write. Full disk.");
    EXPECT_EQ(rig.prompts.messages.back().caption, "Velmor");
    EXPECT_FALSE(std::filesystem::exists(file("run.vlm")));
    EXPECT_TRUE(w->session().untitled());
    EXPECT_EQ(caption(), "Velmor");
    EXPECT_EQ(w->statusFieldText(901), "status");

    setFreeSpaceOverride(1002);  // a text export of 3 samples needs 1003
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(q(file("run.txt")), 2));
    w->command(kSaveAs);
    EXPECT_EQ(rig.prompts.messages.size(), 2u);
    EXPECT_EQ(lastMessage(), "Cannot write. Full disk.");
    EXPECT_FALSE(std::filesystem::exists(file("run.txt")));
}

TEST_F(FileCommands, TextExportLeavesTheDataFileAlone) {
    arrange(w->session()).method().setTimeMaxText("2 min");
    arrange(w->session()).method().setCurrentMinText("-50");
    arrange(w->session()).method().setCurrentMaxText("500 nA");
    addSamples(3);
    ASSERT_TRUE(saveAs("run.vlm"));
    // The export of an opened file uses the file's axes, as velmor-tool export does.
    open(file("run.vlm"));
    addSamples(1);
    w->controls().status().set(901, "status");
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(q(file("sub/../export")), 2));
    std::filesystem::create_directory(file("sub"));
    w->command(kSaveAs);
    const std::string text = readAll(file("export.txt"));
    const MethodParams& m = w->session().method();
    EXPECT_EQ(text, formatTextExport(w->session().points(), m, *parseTimeRange(m),
                                     *parseCurrentRange(m)));
    EXPECT_NE(text.find("\r\n[min]\t[nA]\r\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 18 + 4);
    EXPECT_EQ(caption(), "Velmor - [run.vlm]");
    EXPECT_TRUE(w->session().dataModified());
    EXPECT_EQ(rig.services().fileDialogs.saveFilterIndex(), 2);
    EXPECT_EQ(w->session().settings().dataDirectory(), rig.path());
    EXPECT_EQ(w->statusFieldText(901), "status");

    // Save writes the measuring data to the data file, never to the text file.
    w->command(kSave);
    EXPECT_FALSE(w->session().dataModified());
    EXPECT_EQ(readAll(file("export.txt")), text);
    EXPECT_EQ(readAll(file("run.vlm")).size(), dataFileSize(4));
    // The next Save as starts with the filter chosen last.
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel(q(rig.path()), 2));
    w->command(kSaveAs);
    EXPECT_EQ(rig.prompts.saveRequests.back().filterIndex, 2);
}

TEST_F(FileCommands, TextExportFailureIsReportedAndLeavesNoFile) {
    addSamples(3);
    w->controls().status().set(901, "status");
    setSaveFaultPlan({.failAtWrite = 1, .diskFull = true});
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(q(file("out.txt")), 2));
    w->command(kSaveAs);
    EXPECT_FALSE(std::filesystem::exists(file("out.txt")));
    EXPECT_NE(lastMessage().find(file("out.txt")), std::string::npos) << lastMessage();
    EXPECT_NE(lastMessage().find("No space left on device"), std::string::npos) << lastMessage();
    EXPECT_EQ(w->statusFieldText(901), "status");
    EXPECT_TRUE(w->session().dataModified());
}

TEST_F(FileCommands, SuffixFollowsTheChosenFilter) {
    struct Case {
        const char* typed;
        int filter;
        const char* written;
    } cases[] = {
        {"a", 1, "a.vlm"},     {"b", 2, "b.txt"},     {"c.vlm", 1, "c.vlm"},
        {"d.dat", 2, "d.dat"}, {"e.txt", 2, "e.txt"},
    };
    for (const auto& c : cases) {
        arrange(w->session()).dataModified() = true;
        rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(q(file(c.typed)), c.filter));
        w->command(kSaveAs);
        EXPECT_TRUE(std::filesystem::exists(file(c.written))) << c.typed;
        if (std::string(c.typed) != c.written) {
            EXPECT_FALSE(std::filesystem::exists(file(c.typed))) << c.typed;
        }
    }
    EXPECT_EQ(readAll(file("b.txt")).rfind("Velmor\r\n", 0), 0u);
    EXPECT_EQ(readAll(file("a.vlm")).size(), 1651u);

    // A name that gets its suffix here and then meets an existing file is asked about.
    writeAll(file("b.txt"), "keep me");
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(q(file("b")), 2));
    rig.prompts.messageAnswers.push_back(kAnswerNo);
    w->command(kSaveAs);
    EXPECT_EQ(readAll(file("b.txt")), "keep me");
    EXPECT_NE(lastMessage().find("b.txt already exists"), std::string::npos);
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(q(file("b")), 2));
    rig.prompts.messageAnswers.push_back(kAnswerYes);
    w->command(kSaveAs);
    EXPECT_EQ(readAll(file("b.txt")).rfind("Velmor\r\n", 0), 0u);
    EXPECT_EQ(rig.prompts.unanswered, 0);
}

TEST_F(FileCommands, CancelRemembersFilterAndDirectoryOnly) {
    addSamples(2);
    const std::string sub = file("data");
    std::filesystem::create_directory(sub);
    // Open asks to save first; No discards the data before the dialog.
    rig.prompts.messageAnswers.push_back(kAnswerNo);
    rig.prompts.openAnswers.push_back(ScriptedPrompts::cancel(q(sub), 1));
    w->command(kOpen);
    EXPECT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(lastMessage(), "Data not saved. Save the file?");
    EXPECT_TRUE(w->session().points().empty());
    EXPECT_TRUE(w->session().untitled());
    EXPECT_EQ(caption(), "Velmor");
    EXPECT_EQ(w->session().settings().dataDirectory(), sub);

    rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel(q(rig.path()), 2));
    w->command(kSaveAs);
    EXPECT_EQ(rig.prompts.saveRequests.back().directory, q(sub));
    EXPECT_EQ(rig.services().fileDialogs.saveFilterIndex(), 2);
    EXPECT_EQ(w->session().settings().dataDirectory(), rig.path());
    EXPECT_TRUE(w->session().untitled());

    // A directory that does not fit the 67 characters, or has no single-byte
    // form, leaves the previous one.
    const std::string longDir = "/" + std::string(70, 'x');
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel(q(longDir), 1));
    w->command(kSaveAs);
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel(QStringLiteral("/tmp/\u4e2d"), 1));
    w->command(kSaveAs);
    EXPECT_EQ(w->session().settings().dataDirectory(), rig.path());
    const std::string fits = "/" + std::string(66, 'y');
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel(q(fits), 1));
    w->command(kSaveAs);
    EXPECT_EQ(w->session().settings().dataDirectory(), fits);
    EXPECT_EQ(rig.services().fileDialogs.saveFilterIndex(), 1);
}

// The file dialogs start in the data directory, else in the start-up
// directory; never in a pseudo file system, neither one kept from an older
// velmor.ini nor one a dialog ended in.
TEST_F(FileCommands, FileDialogsNeverStartInAPseudoFileSystem) {
    const std::string data = file("data");
    std::filesystem::create_directory(data);
    const struct {
        std::string stored;
        std::string start;
    } cases[] = {
        {"", rig.path()},         {data, data},
        {"/proc", rig.path()},    {"/sys/kernel", rig.path()},
        {"/dev", rig.path()},     {"/proc/self/cwd", rig.path()},
        {"/devices", "/devices"},  // only the pseudo file systems themselves
    };
    for (const auto& c : cases) {
        arrange(w->session()).settings().setDataDirectory(c.stored);
        rig.prompts.openAnswers.push_back(ScriptedPrompts::cancel(q(c.stored), 1));
        w->command(kOpen);
        rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel(q(c.stored), 1));
        w->command(kSaveAs);
        EXPECT_EQ(rig.prompts.openRequests.back().directory, q(c.start)) << c.stored;
        EXPECT_EQ(rig.prompts.saveRequests.back().directory, q(c.start)) << c.stored;
    }
    // A dialog that ended in one leaves the data directory as it was.
    arrange(w->session()).settings().setDataDirectory(data);
    for (const char* dir : {"/proc", "/sys/class", "/dev/shm"}) {
        rig.prompts.openAnswers.push_back(ScriptedPrompts::cancel(dir, 1));
        w->command(kOpen);
        rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel(dir, 1));
        w->command(kSaveAs);
        EXPECT_EQ(w->session().settings().dataDirectory(), data) << dir;
    }
    EXPECT_EQ(rig.prompts.openRequests.back().directory, q(data));
}

// A save into a pseudo file system is refused with its reason before
// anything is written; nothing else changes.
TEST_F(FileCommands, ASaveIntoAPseudoFileSystemIsRefusedWithItsReason) {
    addSamples(3);
    w->controls().status().set(901, "status");
    arrange(w->session()).settings().setDataDirectory(rig.path());
    const struct {
        const char* path;
        int filter;
        const char* what;
        const char* root;
    } cases[] = {
        {"/proc/run.vlm", 1, "Cannot save the measuring-data file", "/proc"},
        {"/sys/run", 1, "Cannot save the measuring-data file", "/sys"},
        {"/sys/run.txt", 2, "Cannot write the text file", "/sys"},
        // A link that leads into one.
        {"", 2, "Cannot write the text file", "/sys"},
    };
    const std::string link = file("kernel");
    std::filesystem::create_directory_symlink("/sys", link);
    for (const auto& c : cases) {
        rig.prompts.messages.clear();
        const QString path = *c.path ? QString::fromLatin1(c.path) : q(link + "/run.txt");
        rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(path, c.filter));
        w->command(kSaveAs);
        ASSERT_EQ(rig.prompts.messages.size(), 1u) << path.toStdString();
        EXPECT_NE(lastMessage().find(c.what), std::string::npos) << lastMessage();
        EXPECT_NE(
            lastMessage().find(std::string(c.root) + " is a file system of the running system"),
            std::string::npos)
            << lastMessage();
        EXPECT_TRUE(w->session().dataModified());
        EXPECT_TRUE(w->session().untitled());
        EXPECT_EQ(caption(), "Velmor");
        EXPECT_EQ(w->statusFieldText(901), "status");
        EXPECT_EQ(w->session().settings().dataDirectory(), rig.path());
    }
}

TEST_F(FileCommands, NewAsksAndCanBeRefused) {
    addSamples(2);
    rig.prompts.messageAnswers.push_back(kAnswerCancel);
    w->command(kNew);
    EXPECT_EQ(w->session().points().size(), 2u);
    // Yes saves first (through Save as, the window being untitled), then empties.
    rig.prompts.messageAnswers.push_back(kAnswerYes);
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(q(file("kept")), 1));
    w->command(kNew);
    EXPECT_TRUE(w->session().points().empty());
    EXPECT_EQ(readAll(file("kept.vlm")).size(), dataFileSize(2));
    EXPECT_TRUE(w->session().untitled());
    EXPECT_EQ(caption(), "Velmor");
}

}  // namespace
