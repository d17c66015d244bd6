// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/csv_export.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "test_dir.h"

namespace velmor {
namespace {

using testing::readAll;
using testing::TestDir;

// What a CSV reader with "#" as its comment character sees.
struct ReadBack {
    std::vector<std::string> comments;
    std::string header;
    std::vector<DataPoint> rows;
    // A field that number() cannot parse in full clears it as well.
    bool clean = true;  // every line ended by "\n" alone, two fields per row
};

// ok is only ever cleared here, so the caller starts with true and one flag can gather the faults
// of many fields. The whole text must be used up: "1.5x" parses as 1.5 but stops before the x and
// counts as a fault. "nan" gives the same quiet NaN that the tests store, so its sign can be
// compared too.
double number(std::string_view text, bool& ok) {
    if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    ok = ok && r.ec == std::errc() && r.ptr == text.data() + text.size();
    return v;
}

ReadBack readBack(const std::string& text) {
    ReadBack out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        // Text after the last line break is not read as a row; it only marks the file as unclean.
        if (end == std::string::npos) {
            out.clean = false;
            break;
        }
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.find('\r') != std::string::npos) out.clean = false;
        if (line.starts_with("#")) {
            out.comments.push_back(line);
        } else if (out.header.empty()) {
            out.header = line;
        } else {
            const auto comma = line.find(',');
            // A row needs exactly one comma, so a decimal comma, as in "1,5,2", would be noticed
            // here.
            if (comma == std::string::npos || line.find(',', comma + 1) != std::string::npos)
                out.clean = false;
            DataPoint p;
            p.time = number(std::string_view(line).substr(0, comma), out.clean);
            // Without a comma, npos + 1 wraps round to 0, so both fields get the whole line and
            // substr does not throw.
            p.current = number(std::string_view(line).substr(comma + 1), out.clean);
            out.rows.push_back(p);
        }
    }
    return out;
}

// Each call builds an equal object, so a test can call it once for the export and again for the
// expected texts. Description lines left unset stay at their defaults, which is why "# Time: " and
// "# Operator: " are expected without a value.
MethodParams params() {
    MethodParams m = MethodParams::defaults();
    m.setDescriptionLine(0, "2026.12.24");
    m.setDescriptionLine(2, "Caf\xe9 run");  // Windows-1252 e-acute
    m.setDescriptionLine(5, "second note");
    m.setVoltageText("150 mV");
    // A power of two has a one-bit mantissa, so the expected text can be the exact
    // 9.5367431640625e-07.
    m.setCurrentShift(0x1p-20);  // kept exactly by the stored format
    m.setDamping(20);
    m.setPeriod(0.5);
    return m;
}

TEST(CsvExport, ReadsBackWithItsHeaderAndEveryStoredValueExactly) {
    PointCollection points;
    // Besides ordinary numbers these cover a third, which has no finite decimal form, the smallest
    // denormal, negative zero and NaN, where a fixed number of digits or a lost sign would show.
    const std::vector<DataPoint> values = {
        {0.0, 0.0},
        {0.1, 1.0 / 3.0 * 1e-6},
        {1.5, -2.5e-7},
        {12345.678, 1e-300},
        {3600.25, std::numeric_limits<double>::denorm_min()},
        {7.0, -0.0},
        {8.0, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const DataPoint& p : values) points.append(p);
    const ReadBack r = readBack(formatCsvExport(points, params()));
    EXPECT_TRUE(r.clean);
    EXPECT_EQ(r.header, "time_s,current_A");
    ASSERT_EQ(r.rows.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(r.rows[i].time, values[i].time) << i;
        // NaN is unequal even to itself, so it needs a check of its own.
        if (std::isnan(values[i].current))
            EXPECT_TRUE(std::isnan(r.rows[i].current)) << i;
        else
            EXPECT_EQ(r.rows[i].current, values[i].current) << i;
        // -0.0 == 0.0 holds, so only the sign bit shows whether the minus survived.
        EXPECT_EQ(std::signbit(r.rows[i].current), std::signbit(values[i].current)) << i;
    }
}

TEST(CsvExport, NumbersAreTheShortestRoundTripTexts) {
    PointCollection points;
    points.append({1.5, 1.25e-7});
    points.append({100.0, -0.5});
    const std::string text = formatCsvExport(points, params());
    // The leading line break proves that the header starts a line. Whole numbers carry no decimal
    // point (100.0 becomes 100), and the exponent has two digits.
    EXPECT_NE(text.find("\ntime_s,current_A\n1.5,1.25e-07\n100,-0.5\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("100,-0.5\n"));
}

TEST(CsvExport, CommentsCarryTheDescriptionAndParametersInUtf8BeforeTheHeader) {
    PointCollection points;
    points.append({1.0, 2e-6});
    const ReadBack r = readBack(formatCsvExport(points, params()));
    const std::vector<std::string> expected = {
        "# Velmor measuring data",
        "# Date: 2026.12.24",
        "# Time: ",
        "# Name: Caf\xc3\xa9 run",
        "# Operator: ",
        "# Note: second note",
        "# Output voltage: 150 mV",
        "# Current shift [A]: 9.5367431640625e-07 (not added to current_A)",
        "# Damping [%]: 20",
        "# Period [s]: 0.5",
        "# X axis: " + params().timeMinText() + " .. " + params().timeMaxText(),
        "# Y axis: " + params().currentMinText() + " .. " + params().currentMaxText(),
        "# Samples: 1",
    };
    // Comparing the whole list fixes the order too and lets no further comment line through.
    EXPECT_EQ(r.comments, expected);
}

TEST(CsvExport, ALineBreakInADescriptionCannotEndItsCommentLine) {
    MethodParams m = params();
    // If the break were written as it is, "lines" would start a line without "#", readBack would
    // take it for the header, and the "\r" would clear clean.
    m.setDescriptionLine(3, "two\nlines\r");
    const ReadBack r = readBack(formatCsvExport(PointCollection{}, m));
    EXPECT_TRUE(r.clean);
    EXPECT_EQ(r.header, "time_s,current_A");
    EXPECT_TRUE(r.rows.empty());
}

TEST(CsvExport, WritesTheFileAndLeavesNothingBehindOnFailure) {
    TestDir dir;
    PointCollection points;
    points.append({2.0, 3e-9});
    ASSERT_FALSE(exportCsv(dir.file("run.csv"), points, params()));
    EXPECT_EQ(readAll(dir.file("run.csv")), formatCsvExport(points, params()));
    // The result holds an error on failure and is empty on success, hence the opposite expectation
    // to the first export.
    EXPECT_TRUE(exportCsv(dir.file("missing/run.csv"), points, params()));
}

}  // namespace
}  // namespace velmor
