// SPDX-License-Identifier: GPL-3.0-or-later
// The recent-files list: newest first, each file once, at most eight, and
// its text read back as written (also from a damaged or foreign text).
#include "files/recent_file_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../core/writerless_fifo.h"
#include "test_dir.h"

using velmor::RecentFileList;
using Files = std::vector<std::string>;

TEST(RecentFileList, NewestFirstEachOnceAtMostEight) {
    RecentFileList list;
    for (int i = 1; i <= 10; ++i) list.add("/d/run" + std::to_string(i) + ".vlm");
    list.add("/d/run5.vlm");  // used again: to the front, not twice
    EXPECT_EQ(list.files(), (Files{"/d/run5.vlm", "/d/run10.vlm", "/d/run9.vlm", "/d/run8.vlm",
                                   "/d/run7.vlm", "/d/run6.vlm", "/d/run4.vlm", "/d/run3.vlm"}));
    list.add("");
    list.add("/d/a\nb.vlm");  // would split into two entries when read back
    EXPECT_EQ(list.files().size(), 8u);
    EXPECT_EQ(list.files().front(), "/d/run5.vlm");
    list.remove("/d/run10.vlm");
    EXPECT_EQ(list.files()[1], "/d/run9.vlm");
}

TEST(RecentFileList, TextReadsBackAndForeignTextIsTamed) {
    RecentFileList list;
    for (const char* p : {"/x/b.vlm", "/x/with space & amp.vlm", "/x/ä.vlm"}) list.add(p);
    EXPECT_EQ(list.text(), "/x/ä.vlm\n/x/with space & amp.vlm\n/x/b.vlm\n");
    EXPECT_EQ(RecentFileList::parse(list.text()).files(), list.files());

    const struct {
        const char* name;
        std::string text;
        Files files;
    } cases[] = {
        {"empty", "", {}},
        {"CR LF and blank lines", "\r\n/a.vlm\r\n\n/b.vlm", {"/a.vlm", "/b.vlm"}},
        {"repeats keep their first place", "/a\n/b\n/a\n", {"/a", "/b"}},
        {"more than eight",
         "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n",
         {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const auto& c : cases) EXPECT_EQ(RecentFileList::parse(c.text).files(), c.files) << c.name;
}

// The list's file is read through the ordinary-file reader with a bound: a
// FIFO there never holds the window, a link to an endless device is no list,
// and a damaged list says why instead of filling the menu with rubbish.
TEST(RecentFileList, ReadsOnlyAnOrdinaryFileOfBoundedSize) {
    velmor::testing::TestDir dir;
    WriterlessFifo fifo(dir.file("fifo"));
    std::filesystem::create_symlink("/dev/zero", dir.file("zero"));
    velmor::testing::writeAll(dir.file("good"), "/a.vlm\n/b.vlm\n");
    velmor::testing::writeAll(dir.file("long"),
                              std::string(RecentFileList::kMaxTextBytes + 1, 'x'));
    velmor::testing::writeAll(dir.file("nul"), std::string("/a.vlm\n/b\0.vlm\n", 15));
    const struct {
        const char* name;
        const char* reason;  // empty: read, with these files
        Files files;
    } cases[] = {
        {"missing", "", {}},
        {"good", "", {"/a.vlm", "/b.vlm"}},
        {"fifo", "this is a FIFO", {}},
        {"zero", "this is a character device", {}},
        {"long", "longer than 64 KiB", {}},
        {"nul", "holds a NUL byte", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = RecentFileList::read(dir.file(c.name));
        if (*c.reason == '\0') {
            ASSERT_TRUE(std::holds_alternative<RecentFileList>(read));
            EXPECT_EQ(std::get<RecentFileList>(read).files(), c.files);
        } else {
            ASSERT_TRUE(std::holds_alternative<velmor::FileError>(read));
            EXPECT_NE(std::get<velmor::FileError>(read).reason.find(c.reason), std::string::npos)
                << std::get<velmor::FileError>(read).reason;
        }
    }
    EXPECT_FALSE(fifo.readerWaited());
}
