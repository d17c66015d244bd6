// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration editor's text of nivral.ini: line cut, CR LF line ends,
// the 2000-character limit, and the save into the start-up directory.
#include "measure/calibration_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../core/writerless_fifo.h"
#include "fake_instrument.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;

class CalibrationFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velmor-calibration-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        clearSaveFaultPlan();
        fs::remove_all(dir);
    }
    void write(const std::string& content) {
        std::ofstream(dir / "nivral.ini", std::ios::binary) << content;
    }
    std::string read() {
        std::ifstream in(dir / "nivral.ini", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path dir;
    VirtualClock clock;
    testing::FakeInstrument instrument{clock};
};

TEST(CalibrationText, LinesAreCutAndEndedWithCrLf) {
    const std::string long600(600, 'x');
    struct Case {
        std::string content;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\n", "a\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb\n\nc", "a\r\nb\r\n\r\nc\r\n"},
        {long600 + "\nend", std::string(500, 'x') + "\r\nend\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 20));
        const CalibrationText t = calibrationTextFromContent(c.content);
        EXPECT_EQ(t.text, c.text);
        EXPECT_FALSE(t.truncated);
    }
}

TEST(CalibrationText, HoldsAtMostTwoThousandCharacters) {
    // 400 lines of "abc": 2000 characters exactly with CR LF.
    std::string exact;
    for (int i = 0; i < 400; ++i) exact += "abc\n";
    EXPECT_EQ(calibrationTextFromContent(exact).text.size(), 2000u);
    EXPECT_FALSE(calibrationTextFromContent(exact).truncated);

    const CalibrationText more = calibrationTextFromContent(exact + "more\n");
    EXPECT_TRUE(more.truncated);
    EXPECT_EQ(more.text, calibrationTextFromContent(exact).text);

    // A cut that would fall between CR and LF keeps neither.
    std::string odd = "a\n";
    for (int i = 0; i < 498; ++i) odd += "ab\n";  // 3 + 498 * 4 = 1995 characters
    const CalibrationText cut = calibrationTextFromContent(odd + "abcd\nx\n");  // CR at 1999
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.text.size(), 1999u);
    EXPECT_EQ(cut.text.back(), 'd');
}

TEST(CalibrationText, EditorLineEndsBecomeCrLf) {
    EXPECT_EQ(calibrationTextForFile("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(calibrationTextForFile(""), "");
}

TEST_F(CalibrationFiles, UnchangedTextIsRewrittenWithCrLfAfterEveryLine) {
    write("[meter]\nrange=1\n[dac]\nfull=5");
    auto read1 = readCalibrationFile(dir.string());
    ASSERT_TRUE(std::holds_alternative<CalibrationText>(read1));
    const std::string text = std::get<CalibrationText>(read1).text;
    EXPECT_FALSE(saveCalibrationFile(dir.string(), text, instrument));
    EXPECT_EQ(read(), "[meter]\r\nrange=1\r\n[dac]\r\nfull=5\r\n");
    EXPECT_EQ(instrument.calls, (std::vector<std::string>{"reload"}));
}

TEST_F(CalibrationFiles, MissingFileAndFailedWrite) {
    EXPECT_TRUE(std::holds_alternative<CalibrationFileMissing>(readCalibrationFile(dir.string())));
    fs::create_directory(dir / "nivral.ini");
    EXPECT_TRUE(std::holds_alternative<FileError>(readCalibrationFile(dir.string())));
    fs::remove(dir / "nivral.ini");

    write("old\r\n");
    setSaveFaultPlan(SaveFaultPlan{1, true});
    auto error = saveCalibrationFile(dir.string(), "new\r\n", instrument);
    ASSERT_TRUE(error);
    EXPECT_NE(error->path.find("nivral.ini"), std::string::npos);
    EXPECT_EQ(read(), "old\r\n");
    EXPECT_TRUE(instrument.calls.empty());  // nothing reloaded
}

// The editor reads an ordinary file only, and no more than 64 KB of it: a
// FIFO (which would wait for a writer) or a directory is an error at once.
TEST_F(CalibrationFiles, OnlyAnOrdinaryFileIsReadAndAtMost64Kilobytes) {
    {
        WriterlessFifo fifo((dir / "nivral.ini").string());
        const auto read = readCalibrationFile(dir.string());
        EXPECT_FALSE(fifo.readerWaited());
        const auto* err = std::get_if<FileError>(&read);
        ASSERT_TRUE(err);
        EXPECT_EQ(err->reason, "this is a FIFO, not an ordinary file");
    }
    // One long line beyond the limit: the editor gets its first 500
    // characters and the truncation mark.
    write(std::string(kCalibrationReadLimit + 10, 'x'));
    const auto read = readCalibrationFile(dir.string());
    const auto* text = std::get_if<CalibrationText>(&read);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->truncated);
    EXPECT_EQ(text->text, std::string(kCalibrationLineLength, 'x') + "\r\n");
}

}  // namespace
}  // namespace velmor
