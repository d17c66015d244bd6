#include "core/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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
}

}  // namespace
