// SPDX-License-Identifier: GPL-3.0-or-later
// The report text: header, lines with their decimals, failures, the limit.
#include "report/peak_report.h"

#include <gtest/gtest.h>

#include "core/real6.h"
#include "peak_fixture.h"

using namespace velmor;
using peaktest::microAmpAxes;
using peaktest::settings;
using peaktest::Train;

namespace {

// Compares report text character by character, from single lines up to the size limit. Sample
// trains go through analysePeaks, which yields the header plus one line per peak, a failure text
// alone, or a shortened list ending in a note. The limit tests build their expected text from
// findPeaks and reportLine, so they check how lines are joined and cut, while the earlier tests
// pin the lines themselves. This header fits the fixture's axes in s and uA.
const std::string kHeader =
    "Peak\tTime\tHeight\tArea\r\n"
    "number\t[s]\t[uA]\t[uC]\r\n"
    "---------\t---------\t---------\t---------\r\n";

std::string report(const Train& train, const PeakSettings& s = settings()) {
    return analysePeaks(train.points(), 0.0, microAmpAxes(), s);
}

// Takes seconds, amperes and coulombs and rounds them to Real6, the form the scan keeps them in.
PeakResult peak(int number, double time, double height, double area) {
    return PeakResult{number, roundReal6(time), roundReal6(height), roundReal6(area), 1};
}

}  // namespace

TEST(ReportText, WorkedExampleLine) {
    // The 2 selects uC, the charge unit that belongs to a 1 uA axis.
    EXPECT_EQ(reportLine(peak(1, 12.46, 7.34e-7, 2.1833e-6), microAmpAxes(), 2),
              "1\t12.5\t0.734\t2.183\r\n");
}

TEST(ReportText, HeaderCarriesTheAxisAndChargeUnits) {
    EXPECT_EQ(reportHeader(microAmpAxes(), 2), kHeader);
    const ReportAxes other{*parseRange("0", "2 min", timeUnits()),
                           *parseRange("0", "500 nA", currentUnits())};
    // Two zero samples hold no peak, so the result is the header alone, with nC following from the
    // nA axis.
    EXPECT_EQ(analysePeaks(Train{0, 0}.points(), 0.0, other, settings()),
              "Peak\tTime\tHeight\tArea\r\n"
              "number\t[min]\t[nA]\t[nC]\r\n"
              "---------\t---------\t---------\t---------\r\n");
}

TEST(ReportText, AreaDecimalsShrinkAsTheAreaGrows) {
    // The area in uC is rounded to Real6 before its decimals are chosen: 10 uC
    // and 1000 uC come out exact (unrounded, the quotients lie a little above
    // and would lose a decimal).
    struct Case {
        // Exact bounds keep the decimals of the range below: 1.0 has four but 1.5 three, 10.0
        // three but 10.5 two. The sign plays no part, as -2.5 is treated like 2.5.
        double areaMicro;
        const char* text;
    } cases[] = {{0.5, "0.5000"},  {1.0, "1.0000"},    {1.5, "1.500"},      {10.5, "10.50"},
                 {100.5, "100.5"}, {1234.4, "1234"},   {-2.5, "-2.500"},    {-0.25, "-0.2500"},
                 {10.0, "10.000"}, {1000.0, "1000.0"}, {123456.0, "123456"}};
    for (const auto& c : cases) {
        const std::string line =
            reportLine(peak(3, 1.0, 1e-7, c.areaMicro * 1e-6), microAmpAxes(), 2);
        EXPECT_EQ(line, std::string("3\t1.0\t0.100\t") + c.text + "\r\n") << c.areaMicro;
    }
}

TEST(ReportText, AxisDecimalsAndUnitsShapeTimeAndHeight) {
    const ReportAxes axes{*parseRange("0", "2 min", timeUnits()),
                          *parseRange("-5", "5 mA", currentUnits())};
    // 2 min: 3 decimals of minutes; 5 mA: 3 decimals of mA, charge in mC
    EXPECT_EQ(
        reportLine(peak(12, 90.0, -2.5e-3, -4e-2), axes, chargeUnitIndex(axes.current.magnitude)),
        "12\t1.500\t-2.500\t-40.00\r\n");
}

TEST(ReportText, WholeReportForTwoPeaks) {
    // The first area is 0.45 + 0.15 forwards and 0.45 backwards, as the backward search stops at
    // index 1. The second has its full window from 6 s to 10 s: twice 0.75 + 0.25.
    EXPECT_EQ(report(Train{0, -0.3, -0.6, -0.3, 0, 0, 0, 0.5, 1.0, 0.5, 0}, settings(4.0)),
              kHeader + "1\t2.0\t-0.600\t-1.050\r\n" + "2\t8.0\t1.000\t2.000\r\n");
}

TEST(ReportText, HeaderAloneWithoutPeaksOrWithOneSample) {
    // All magnitudes stay below the upper threshold of 0.12 uA. The single 0.9 below exceeds it,
    // but the first sample cannot start a peak.
    EXPECT_EQ(report(Train{0, 0.1, -0.1, 0.05}), kHeader);
    EXPECT_EQ(report(Train{0.9}), kHeader);
    EXPECT_EQ(report(Train{0.9}, settings(10.0, 981)), kHeader);
}

TEST(ReportText, FailuresReplaceTheWholeText) {
    EXPECT_EQ(analysePeaks({}, 0.0, microAmpAxes(), settings()), "No data for analysis");
    // The first peak fits well, but the second tops on the last sample with too few points for a
    // parabola, and that discards both.
    EXPECT_EQ(report(Train{0, 0, 0.3, 0.9, 0.4, 0, 0, 0, 0.2, 0.9}, settings(10.0, 981)),
              "Calculation error");
}

TEST(ReportText, CalculatedTopInTheReport) {
    // (-1, 0.3), (0, 0.9), (1, 0.4) around t = 3: top at 3.045 s, 0.901 uA
    EXPECT_EQ(report(Train{0, 0, 0.3, 0.9, 0.4, 0, 0}, settings(10.0, 981)),
              kHeader + "1\t3.0\t0.901\t1.600\r\n");
}

class ReportLimit : public ::testing::Test {
  protected:
    // `count` narrow peaks, one every second sample from `start` seconds.
    static Train peaks(int count, double start = 0.0) {
        std::vector<double> t, y;
        // Odd samples are 0.5 uA tops and even ones return to zero, ending each peak. The start
        // time matters for length: tops from 100 s on take one more character.
        for (int k = 0; k <= 2 * count; ++k) {
            t.push_back(start + k);
            y.push_back(k % 2 ? 0.5 : 0.0);
        }
        return Train(t, y);
    }
    static std::vector<std::string> allLines(const Train& train) {
        // Width and axes must match those given to report, or the expected lines would differ from
        // its text.
        const PeakFindings f =
            findPeaks(train.points(), 0.0, microAmpAxes().current.magnitude, settings(0.5));
        std::vector<std::string> lines;
        for (const auto& p : f.peaks) lines.push_back(reportLine(p, microAmpAxes(), 2));
        return lines;
    }
};

TEST_F(ReportLimit, ReportThatFitsIsWhole) {
    // 106 peaks from 55 s make a report of exactly 2500 characters
    for (const auto& [count, start] : {std::pair{50, 0.0}, std::pair{106, 55.0}}) {
        const Train train = peaks(count, start);
        const std::string text = report(train, settings(0.5));
        std::string expected = kHeader;
        for (const auto& l : allLines(train)) expected += l;
        EXPECT_EQ(text, expected) << count;
        EXPECT_LE(text.size(), kReportLimit) << count;
        if (count == 106) {
            // Reaching the limit exactly still counts as fitting: 86 characters of header and 2414
            // of lines.
            EXPECT_EQ(text.size(), kReportLimit);
        }
    }
}

TEST_F(ReportLimit, LongReportKeepsWholeLinesAndSaysHowManyAreLeftOut) {
    // with 108 peaks the 106 lines that fit and their note make exactly 2500
    for (int count : {108, 150, 400, 2000}) {
        const Train train = peaks(count);
        const std::vector<std::string> lines = allLines(train);
        ASSERT_EQ(lines.size(), std::size_t(count));
        const std::string text = report(train, settings(0.5));
        ASSERT_LE(text.size(), kReportLimit) << count;

        std::string kept = kHeader;
        std::size_t n = 0;
        // Counts the lines present in full. compare clips at the end of the text, so a line cut
        // short would not match and would end the count.
        while (text.compare(0, kept.size() + lines[n].size(), kept + lines[n]) == 0)
            kept += lines[n++];
        ASSERT_GT(n, 0u);
        ASSERT_LT(n, lines.size());
        EXPECT_EQ(text, kept + reportOmittedLine(lines.size() - n)) << count;
        // Spells the note out, so the helper used for the expected text is itself checked.
        EXPECT_EQ(reportOmittedLine(lines.size() - n),
                  "... and " + std::to_string(lines.size() - n) + " more peaks not listed\r\n");
        // one more line would not have fitted beside its note
        EXPECT_GT(kept.size() + lines[n].size() + reportOmittedLine(lines.size() - n - 1).size(),
                  kReportLimit);
        if (count == 108) {
            EXPECT_EQ(text.size(), kReportLimit);
        }
    }
    // The counts above all leave out more than one peak, so the singular form is checked directly.
    EXPECT_EQ(reportOmittedLine(1), "... and 1 more peak not listed\r\n");
}
