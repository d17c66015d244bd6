// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "temp_dir.h"

using namespace velmor;
namespace fs = std::filesystem;

namespace {

std::string readText(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SafeFile, CreatesAndReplacesKeepingTheAccessRights) {
    TempDir dir;
    const auto file = dir.file("a.dat");
    ASSERT_FALSE(saveFileAtomically(file, std::string_view("first")));
    EXPECT_EQ(readText(file), "first");
    ::chmod(file.c_str(), 0640);
    ASSERT_FALSE(saveFileAtomically(file, std::string_view("second")));
    EXPECT_EQ(readText(file), "second");
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeFile, EveryFailingStepLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const auto file = dir.file("b.dat");
    ASSERT_FALSE(saveFileAtomically(file, std::string_view("old contents")));
    const std::string big(3 * kSaveChunkSize + 10, 'x');  // four write calls
    const SaveFaultPlan plans[] = {
        {.failAtWrite = 1}, {.failAtWrite = 4}, {.failAtWrite = 2, .diskFull = false},
        {.failOpen = true}, {.failSync = true}, {.failRename = true}};
    for (const auto& plan : plans) {
        setSaveFaultPlan(plan);
        const auto err = saveFileAtomically(file, big);
        clearSaveFaultPlan();
        ASSERT_TRUE(err);
        EXPECT_EQ(err->path, file);
        EXPECT_EQ(err->diskFull, plan.failAtWrite != 0 && plan.diskFull);
        EXPECT_EQ(readText(file), "old contents");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
    // A plan past the last write does not fire.
    setSaveFaultPlan({.failAtWrite = 5});
    EXPECT_FALSE(saveFileAtomically(file, big));
    clearSaveFaultPlan();
    EXPECT_EQ(readText(file), big);
}

TEST(SafeFile, WritesThroughASymbolicLinkToItsTarget) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    const auto target = dir.file("real/c.dat");
    ASSERT_FALSE(saveFileAtomically(target, std::string_view("one")));
    fs::create_symlink(target, dir.file("link.dat"));
    ASSERT_FALSE(saveFileAtomically(dir.file("link.dat"), std::string_view("two")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.dat")));
    EXPECT_EQ(readText(target), "two");
}

TEST(SafeFile, RefusesToReplaceWhatIsNotAnOrdinaryFile) {
    TempDir dir;
    const auto fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.file("sub"));
    for (const auto& target : {fifo, dir.file("sub")}) {
        const auto err = saveFileAtomically(target, std::string_view("x"));
        ASSERT_TRUE(err) << target;
        EXPECT_EQ(err->path, target);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(dir.file("sub")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(SafeFile, AMissingDirectoryIsReportedNotCreated) {
    TempDir dir;
    const auto err = saveFileAtomically(dir.file("no/such/dir/x"), std::string_view("x"));
    ASSERT_TRUE(err);
    EXPECT_NE(err->message().find("no/such/dir/x"), std::string::npos);
    EXPECT_EQ(err->reason, "the directory " + dir.file("no/such/dir") + " does not exist");
    EXPECT_FALSE(err->diskFull);
    const auto check = checkCanCreateFileFor(dir.file("no/such/dir/x"));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->reason, err->reason);
    EXPECT_FALSE(checkCanCreateFileFor(dir.file("x")));
    EXPECT_FALSE(fs::exists(dir.file("no")));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

std::size_t entries(const std::string& dir) {
    return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Links are followed as the kernel's protected-symlink rule follows them; a
// link that leads nowhere or round in a circle is refused with its reason,
// and nothing is created anywhere.
TEST(SafeFile, SymbolicLinksAreFollowedOnlyWhereTheKernelWould) {
    TempDir dir;
    fs::create_directory(dir.file("shared"));
    ::chmod(dir.file("shared").c_str(), 01777);  // like /tmp
    const auto target = dir.file("target.dat");
    std::ofstream(target) << "old";
    struct Case {
        const char* name;
        std::string link, pointsTo;
        uid_t owner;         // of the link; the test's own user when unchanged
        const char* reason;  // nullptr: written through to target.dat
    };
    const uid_t self = ::geteuid();
    const Case cases[] = {
        {"own link in a shared directory", "shared/own", target, self, nullptr},
        {"another user's link in a shared directory", "shared/planted", target, 65534,
         "belongs to another user in a shared directory and is not followed"},
        {"dangling", "dangling", dir.file("gone.dat"), self, "which does not exist"},
        {"loop", "loop-a", dir.file("loop-b"), self, "lead round in a loop"},
    };
    fs::create_symlink(dir.file("loop-a"), dir.file("loop-b"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != self && self != 0) {
            std::cout << "not root: a link of another user cannot be made\n";
            continue;
        }
        const auto link = dir.file(c.link);
        fs::create_symlink(c.pointsTo, link);
        if (c.owner != self) {
            ASSERT_EQ(::lchown(link.c_str(), c.owner, c.owner), 0);
        }
        const auto err = saveFileAtomically(link, std::string_view("new"));
        EXPECT_TRUE(fs::is_symlink(link));
        if (!c.reason) {
            EXPECT_FALSE(err);
            EXPECT_EQ(readText(target), "new");
        } else {
            ASSERT_TRUE(err);
            EXPECT_NE(err->reason.find(c.reason), std::string::npos) << err->reason;
            EXPECT_EQ(readText(target), "old");
        }
        std::ofstream(target) << "old";
    }
    EXPECT_FALSE(fs::exists(dir.file("gone.dat")));
    EXPECT_EQ(entries(dir.file("shared")), self == 0 ? 2u : 1u);  // the links, no temporary
}

// A rewritten file keeps its access rights without setuid, setgid and
// sticky, and, when root rewrites it, its owner and group.
TEST(SafeFile, KeepsPermissionBitsWithoutSpecialBitsAndTheOwner) {
    TempDir dir;
    const auto file = dir.file("tool.dat");
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), 07754), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65533), 0);
    }
    ASSERT_FALSE(saveFileAtomically(file, std::string_view("new")));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0754u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65533u);
    }
}

// A save killed while writing leaves no temporary file: it has no name
// until it is complete.
TEST(SafeFile, AKilledSaveLeavesNothingBehind) {
    TempDir dir;
    const auto file = dir.file("run.vlm");
    ASSERT_FALSE(saveFileAtomically(file, std::string_view("old")));
    const std::string big(3 * kSaveChunkSize, 'x');
    setSaveFaultPlan({.failAtWrite = 2, .killedAtWrite = true});
    EXPECT_TRUE(saveFileAtomically(file, big));
    clearSaveFaultPlan();
    EXPECT_EQ(entries(dir.path()), 1u);
    EXPECT_EQ(readText(file), "old");
}

// Where temporary files need a name, the leftovers of killed saves that are
// older than a minute go at the next save of that file into the directory;
// younger ones (a save under way) and those of other files stay.
TEST(SafeFile, StaleNamedTemporariesAreRemovedAtTheNextSave) {
    TempDir dir;
    const auto file = dir.file("run.vlm");
    auto make = [&](const std::string& name, int secondsOld) {
        const auto path = dir.file(name);
        std::ofstream(path) << "left over";
        const std::time_t then = std::time(nullptr) - secondsOld;
        const struct timespec times[2] = {{then, 0}, {then, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    // The fallback itself: a killed save leaves its named temporary.
    setSaveFaultPlan({.failAtWrite = 1, .killedAtWrite = true, .namedTemporary = true});
    EXPECT_TRUE(saveFileAtomically(file, std::string_view("lost")));
    clearSaveFaultPlan();
    EXPECT_EQ(entries(dir.path()), 1u);
    make(".run.vlm.a1B2c3", 120);
    make(".run.vlm.x9Y8z7", 5);
    make(".other.vlm.a1B2c3", 120);
    make(".run.vlm.toolong1", 120);
    setSaveFaultPlan({.namedTemporary = true});
    EXPECT_FALSE(saveFileAtomically(file, std::string_view("saved")));
    clearSaveFaultPlan();
    EXPECT_FALSE(fs::exists(dir.file(".run.vlm.a1B2c3")));
    EXPECT_TRUE(fs::exists(dir.file(".run.vlm.x9Y8z7")));
    EXPECT_TRUE(fs::exists(dir.file(".other.vlm.a1B2c3")));
    EXPECT_TRUE(fs::exists(dir.file(".run.vlm.toolong1")));
    EXPECT_EQ(readText(file), "saved");
    // The one just left by the killed save is young and stays too.
    EXPECT_EQ(entries(dir.path()), 5u);
}

}  // namespace
