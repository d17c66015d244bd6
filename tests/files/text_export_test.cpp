// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/text_export.h"

#include <gtest/gtest.h>

#include "core/safe_file.h"
#include "files/free_space.h"
#include "test_dir.h"

namespace velmor {
namespace {

using testing::readAll;
using testing::TestDir;
using testing::writeAll;

// Searches the table by the unit's exact text and returns its factor to the base unit.
double unitFactor(UnitTable table, std::string_view unit) {
    for (const auto& e : table)
        if (e.text == unit) return e.factor;
    // A unit missing from the table gives 0.0 and no failure of its own, so a misspelt unit in a
    // test shows up only in the numbers.
    return 0.0;
}

// Fills in just the unit, its factor and the decimals. The limits keep the defaults of AxisRange.
AxisRange axis(UnitTable table, const char* unit, int decimals) {
    AxisRange a;
    a.unitText = unit;
    a.unitFactor = unitFactor(table, unit);
    a.decimals = decimals;
    return a;
}

const AxisRange kSeconds = axis(timeUnits(), "s", 0);
const AxisRange kMicroAmps = axis(currentUnits(), "uA", 2);

// Splits at CR LF so that tests can address the output by line. A final CR LF adds no empty line
// at the end, an empty text gives no lines, and a lone LF stays inside its line and makes the
// comparison fail.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find("\r\n", at);
        if (end == std::string::npos) {
            // An unfinished last line is marked rather than accepted: "a\r\nb" gives "a" and "b<no
            // CR LF>", which matches no expected line.
            out.push_back(text.substr(at) + "<no CR LF>");
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Takes the shift in microamperes and stores amperes, so 0.5 becomes 5e-7. The other values are
// fixed here because they appear in the header lines that the tests compare.
MethodParams params(double shiftMicroAmps = 0.0) {
    MethodParams m = MethodParams::defaults();
    m.setCurrentShift(shiftMicroAmps * 1e-6);
    m.setDamping(0);
    m.setPeriod(1.0);
    m.setVoltageText("150 mV");
    return m;
}

TEST(TextExport, WholeFileOfTwoSamples) {
    PointCollection points;
    points.append({roundReal6(1.5), roundReal6(0.123456e-6)});
    points.append({roundReal6(12345.678), roundReal6(-0.123456e-6)});
    MethodParams m = params();
    m.setDescriptionLine(0, "1998.03.07");
    m.setDescriptionLine(1, "9:05:03");
    m.setDescriptionLine(2, "Ascorbic acid");
    m.setDescriptionLine(3, "K. Lindqvist");
    m.setDescriptionLine(4, "first note");
    m.setDescriptionLine(9, "last note");
    m.setDamping(25);
    m.setPeriod(0.25);
    const std::string expected =
        "Velmor\r\n"
        "Date: 1998.03.07\r\n"
        "Time: 9:05:03\r\n"
        "Name: Ascorbic acid\r\n"
        "Operator: K. Lindqvist\r\n"
        "first note\r\n\r\n\r\n\r\n\r\n"
        "last note\r\n"
        "Output voltage: 150 mV\r\n"
        "Current shift: 0.00 uA\r\n"
        "Damping:  25\r\n"
        "Period:   0.2\r\n"  // 0.25 is exact in binary and rounds to even
        "\r\n"
        "Time\tCurrent\r\n"
        "[s]\t[uA]\r\n"
        "   1.50\t     0.12\r\n"
        "12345.68\t    -0.12\r\n";  // wider than its field: written in full
    EXPECT_EQ(formatTextExport(points, m, kSeconds, kMicroAmps), expected);
}

TEST(TextExport, FieldsFollowTheAxesAndTheShift) {
    // Read together, the cases show the layout. Time has a field of 7 with two decimals more than
    // its axis, so 12.5 ms at one decimal is " 12.500". Current has a field of 9 with exactly the
    // axis's decimals. The shift is added to each current, as in 0.123 + 0.5 = 0.62 uA, and is
    // also printed in the current axis's unit.
    struct Case {
        const char* name;
        double time, current, shiftMicroAmps;
        AxisRange timeAxis, currentAxis;
        const char* line13;
        const char* sampleLine;
    } cases[] = {
        {"the example", 1.5, 0.123456e-6, 0, kSeconds, kMicroAmps, "Current shift: 0.00 uA",
         "   1.50\t     0.12"},
        {"shift 0.5 uA", 1.5, 0.123456e-6, 0.5, kSeconds, kMicroAmps, "Current shift: 0.50 uA",
         "   1.50\t     0.62"},
        {"negative current", 1.5, -0.123456e-6, 0, kSeconds, kMicroAmps, "Current shift: 0.00 uA",
         "   1.50\t    -0.12"},
        {"negative shift", 0, 0, -0.25, kSeconds, kMicroAmps, "Current shift: -0.25 uA",
         "   0.00\t    -0.25"},
        {"ms and nA, no decimals", 0.0125, 3.4e-9, 0, axis(timeUnits(), "ms", 1),
         axis(currentUnits(), "nA", 0), "Current shift: 0 nA", " 12.500\t        3"},
        {"min and A", 90, 1.5e-3, 0, axis(timeUnits(), "min", 2), axis(currentUnits(), "A", 4),
         "Current shift: 0.0000 A", " 1.5000\t   0.0015"},
    };
    for (const auto& c : cases) {
        PointCollection points;
        points.append({roundReal6(c.time), roundReal6(c.current)});
        const auto text =
            lines(formatTextExport(points, params(c.shiftMicroAmps), c.timeAxis, c.currentAxis));
        // Eighteen header lines and one sample. An ASSERT, because the fixed indexes below would
        // run past the end of a shorter result.
        ASSERT_EQ(text.size(), 19u) << c.name;
        EXPECT_EQ(text[12], c.line13) << c.name;
        EXPECT_EQ(text[17], "[" + c.timeAxis.unitText + "]\t[" + c.currentAxis.unitText + "]")
            << c.name;
        EXPECT_EQ(text[18], c.sampleLine) << c.name;
    }
}

TEST(TextExport, EmptyStoreAndEmptyDescriptionGiveEighteenHeaderLines) {
    const auto text = lines(formatTextExport(PointCollection{}, params(), kSeconds, kMicroAmps));
    const std::vector<std::string> expected = {"Velmor",
                                               "Date: ",
                                               "Time: ",
                                               "Name: ",
                                               "Operator: ",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "Output voltage: 150 mV",
                                               "Current shift: 0.00 uA",
                                               "Damping:  0",
                                               "Period:   1.0",
                                               "",
                                               "Time\tCurrent",
                                               "[s]\t[uA]"};
    EXPECT_EQ(text, expected);
}

// The fault plan and the free-space override are set through free functions and are not held by
// the fixture. TearDown clears both even after a failed ASSERT, so they can't spill into the next
// test.
class TextExportFile : public ::testing::Test {
  protected:
    void TearDown() override {
        clearSaveFaultPlan();
        clearFreeSpaceOverride();
    }
    // 2000 rows of 7 + 1 + 9 + 2 = 19 bytes make about 38,000 bytes of text. The failure test
    // relies on this being enough for at least three writes. Every call builds an equal
    // collection, so the expected text can be formatted separately.
    PointCollection points() const {
        PointCollection c;
        for (int i = 0; i < 2000; ++i) c.append({double(i), 1e-7});
        return c;
    }
    TestDir dir;
};

TEST_F(TextExportFile, WritesTheFormattedText) {
    const std::string path = dir.file("run.txt");
    // exportText returns an error on failure and nothing on success, hence ASSERT_FALSE for the
    // good case.
    ASSERT_FALSE(exportText(path, points(), params(), kSeconds, kMicroAmps));
    EXPECT_EQ(readAll(path), formatTextExport(points(), params(), kSeconds, kMicroAmps));
}

TEST_F(TextExportFile, FailureLeavesNoPartialFileAndKeepsAnOlderOne) {
    const std::string fresh = dir.file("fresh.txt"), older = dir.file("older.txt");
    writeAll(older, "older text");
    // The failure comes at the third write, when part of the text has already been written, so
    // there is something to clean up.
    setSaveFaultPlan({.failAtWrite = 3, .diskFull = true});
    auto err = exportText(fresh, points(), params(), kSeconds, kMicroAmps);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->kind, SaveError::Kind::kWriteFailed);
    EXPECT_EQ(err->message(), fresh + ": No space left on device");
    // The plan is set again so that the second export meets the same failure, this time over a
    // file that already exists.
    setSaveFaultPlan({.failAtWrite = 3, .diskFull = true});
    EXPECT_TRUE(exportText(older, points(), params(), kSeconds, kMicroAmps));
    // The older file must not be opened for overwriting before the new text is complete, or its
    // content would be lost here.
    EXPECT_EQ(readAll(older), "older text");
    // Lists the whole directory, so it catches a temporary file under another name as well as a
    // partial fresh.txt.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"older.txt"});
}

TEST_F(TextExportFile, NeedsOneBytePerSampleAndAThousandFree) {
    const std::string path = dir.file("space.txt");
    // One byte below the limit of 2000 + 1000. The need is reckoned from the number of samples,
    // not from the length of the text.
    setFreeSpaceOverride(2999);  // 2000 samples + 1000 - 1
    auto err = exportText(path, points(), params(), kSeconds, kMicroAmps);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->kind, SaveError::Kind::kLowSpace);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Exactly the limit is enough: the comparison refuses less than 3000 bytes, not 3000 itself.
    setFreeSpaceOverride(3000);
    EXPECT_FALSE(exportText(path, points(), params(), kSeconds, kMicroAmps));
}

}  // namespace
}  // namespace velmor
