// SPDX-License-Identifier: GPL-3.0-or-later
// Reading into a buffer that is reused from file to file.
#include "core/read_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "temp_dir.h"

using namespace velmor;

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// The count read and `more` depend on the file and the limit alone, not on
// how large the buffer already is; the buffer is never made smaller.
TEST(ReadFile, AReusedBufferReadsWhatAFreshOneReads) {
    TempDir dir;
    const std::string path = dir.file("twenty");
    writeText(path, "abcdefghijklmnopqrst");
    const struct {
        std::size_t bufferSize;
        std::size_t maxBytes;
        std::size_t count;
        bool more;
    } cases[] = {
        {0, 100, 20, false},  {0, 20, 20, false},    {0, 19, 19, true},
        {1000, 10, 10, true}, {1000, 20, 20, false}, {21, 20, 20, false},
        {20, 20, 20, false},  {5, 100, 20, false},   {1000, 0, 0, true},
    };
    for (const auto& c : cases) {
        std::string buffer(c.bufferSize, 'x');
        bool more = !c.more;
        auto read = readOrdinaryFileInto(path, c.maxBytes, buffer, more);
        ASSERT_TRUE(std::holds_alternative<std::size_t>(read)) << c.bufferSize << " " << c.maxBytes;
        EXPECT_EQ(std::get<std::size_t>(read), c.count) << c.bufferSize << " " << c.maxBytes;
        EXPECT_EQ(more, c.more) << c.bufferSize << " " << c.maxBytes;
        EXPECT_GE(buffer.size(), c.bufferSize);
        EXPECT_EQ(buffer.substr(0, c.count),
                  std::string("abcdefghijklmnopqrst").substr(0, c.count));
        auto fresh = readOrdinaryFile(path, c.maxBytes);
        ASSERT_TRUE(std::holds_alternative<FileContents>(fresh));
        EXPECT_EQ(std::get<FileContents>(fresh).bytes, buffer.substr(0, c.count));
        EXPECT_EQ(std::get<FileContents>(fresh).more, c.more);
    }
    std::string buffer;
    bool more = false;
    auto missing = readOrdinaryFileInto(dir.file("missing"), 10, buffer, more);
    ASSERT_TRUE(std::holds_alternative<FileError>(missing));
    EXPECT_EQ(std::get<FileError>(missing).reason, "No such file or directory");
}

// A file of the kernel's says it is empty and gives its text in pieces,
// each shorter than asked for: all of them are read.
TEST(ReadFile, AFileThatSaysItIsEmptyIsReadToItsEnd) {
    auto read = readOrdinaryFile("/proc/self/smaps", std::size_t(1) << 24);
    ASSERT_TRUE(std::holds_alternative<FileContents>(read));
    const std::string& text = std::get<FileContents>(read).bytes;
    EXPECT_GT(text.size(), 3 * 4096u);  // a mapping takes some 20 lines
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("[stack]"), std::string::npos);
}
