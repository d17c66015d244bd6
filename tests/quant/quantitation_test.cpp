// SPDX-License-Identifier: GPL-3.0-or-later
// Handing the peaks of the runs to the table's rows and the results built
// from them.
#include "quant/quantitation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/real6.h"
#include "quant/csv_text.h"
#include "quant/result_display.h"
#include "quant/result_tables.h"
#include "quant/run_peaks.h"
#include "quant/sample_table.h"

using namespace velmor;

namespace {

// Peaks numbered from 1, 10 s apart. The area is three times the height, so a result shows which
// of the two responses was used.
std::vector<PeakResult> peaksWithHeights(std::vector<double> heights) {
    std::vector<PeakResult> out;
    for (std::size_t k = 0; k < heights.size(); ++k) {
        PeakResult p;
        p.number = int(k + 1);
        p.time = 10.0 * double(k + 1);
        p.height = heights[k];
        p.area = heights[k] * 3;
        out.push_back(p);
    }
    return out;
}

SampleTable table(const std::string& rows) {
    auto parsed =
        parseSampleTable("# unit: mg/L\nfile,name,role,concentration,injections\n" + rows);
    // The streamed part runs only when the check fails, so taking the TableError out of a good
    // result never happens. After a failure the std::get that follows throws and ends the test.
    EXPECT_TRUE(std::holds_alternative<SampleTable>(parsed)) << std::get<TableError>(parsed).text();
    return std::get<SampleTable>(parsed);
}

// Standards 1, 2, 3 in duplicate on y = 1 + 2x (a little scatter), then a
// blank and a sample in triplicate.
const std::string kRows =
    ",S1,standard,1,2\n,S2,standard,2,2\n,S3,standard,3,2\n,Blank,blank,,1\n,Sample,sample,,3\n";
// Two peaks for each standard around 3, 5 and 7, one for the blank, three for the sample: ten in
// all, exactly what the rows take.
const std::vector<double> kHeights{3.01, 2.99, 5.02, 4.98, 7.0, 7.0, 0.5, 4.0, 4.1, 3.9};

TEST(Quantitation, PeaksGoToTheRowsInTimeOrder) {
    // The empty key stands for the run of rows whose file column is empty.
    auto computed = quantitate(table(kRows), {{"", peaksWithHeights(kHeights)}}, Response::height,
                               CalibrationModel::linear);
    ASSERT_TRUE(std::holds_alternative<QuantResult>(computed));
    const QuantResult& r = std::get<QuantResult>(computed);
    ASSERT_TRUE(r.calibration);
    ASSERT_EQ(r.standards.size(), 6u);
    // Index 2 is the third standard injection. S1 has taken peaks 1 and 2, so S2 begins with peak
    // 3, height 5.02.
    EXPECT_EQ(r.standards[2].name, "S2");
    EXPECT_EQ(r.standards[2].peak, 3);
    EXPECT_EQ(r.standards[2].concentration, 2.0);
    EXPECT_EQ(r.standards[2].response, 5.02);
    ASSERT_EQ(r.samples.size(), 1u);  // the blank takes its peak but gives no result row
    const SampleResult& s = r.samples[0];
    EXPECT_EQ(s.injections, 3);
    EXPECT_NEAR(s.meanResponse, 4.0, 1e-12);
    // The sample's 4.0, 4.1 and 3.9 deviate by 0, 0.1 and -0.1. Dividing the squares' sum 0.02 by
    // n - 1 = 2 gives a standard deviation of 0.1, hence 2.5 percent.
    EXPECT_NEAR(*s.rsdPercent, 100 * 0.1 / 4.0, 1e-9);
    // The fitted line y = a + b x solved for x; with a near 1 and b near 2 the mean 4.0 gives
    // about 1.5.
    EXPECT_NEAR(*s.concentration, (4.0 - r.calibration->a) / r.calibration->b, 1e-12);
    EXPECT_LT(*s.ci95Low, *s.concentration);
    EXPECT_GT(*s.ci95High, *s.concentration);
    EXPECT_TRUE(r.problems().empty());

    const std::string csv = resultsTable(r);
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
              "name,injections,mean_response,rsd_percent,concentration,ci95_low,ci95_high,unit\n");
    // 0.1 has no exact binary form, so the RSD is expected just below 2.5 and its shortest text to
    // begin with 2.4. The mean, in contrast, prints as a bare 4.
    EXPECT_NE(csv.find("\nSample,3,4,2.4"), std::string::npos) << csv;
    EXPECT_EQ(csv.back(), '\n');
    const nlohmann::json j = resultsJson(r);
    EXPECT_EQ(j["samples"][0]["unit"], "mg/L");
    EXPECT_EQ(j["calibration"]["model"], "linear");
    EXPECT_EQ(j["calibration"]["residuals"].size(), 6u);
}

TEST(Quantitation, AreaIsTheOtherResponse) {
    auto computed = quantitate(table(kRows), {{"", peaksWithHeights(kHeights)}}, Response::area,
                               CalibrationModel::linear);
    const QuantResult& r = std::get<QuantResult>(computed);
    // Mean height 4.0 times the area factor 3.
    EXPECT_NEAR(r.samples[0].meanResponse, 12.0, 1e-12);
}

TEST(Quantitation, WrongPeakCountsNameTheRow) {
    struct Case {
        const char* what;
        std::string rows;
        RunPeakMap runs;
        int line;
        std::string part;
    };
    const Case cases[] = {
        {"too few peaks",
         kRows,
         {{"", peaksWithHeights({3, 3, 5, 5, 7, 7, 0.5, 4})}},
         7,
         "the run has 8 peaks; this row needs peaks 8 to 10"},
        {"too many peaks",
         kRows,
         {{"", peaksWithHeights({3, 3, 5, 5, 7, 7, 0.5, 4, 4, 4, 9})}},
         7,
         "the run has 11 peaks, but the rows for it take 10: 1 peak left over"},
        {"one peak short",
         ",S1,standard,1,2\n,S2,standard,2,1\n",
         {{"", peaksWithHeights({1, 1})}},
         4,
         "the run has 2 peaks; this row needs peak 3"},
        {"one peak for a row of two",
         ",S1,standard,1,2\n",
         {{"", peaksWithHeights({1})}},
         3,
         "the run has 1 peak; this row needs peaks 1 to 2"},
        {"per file",
         ",S1,standard,1,2\nb.vlm,S2,standard,2,3\n,S3,standard,3,1\n",
         {{"", peaksWithHeights({1, 1, 3})}, {"b.vlm", peaksWithHeights({2, 2})}},
         4,
         "b.vlm has 2 peaks; this row needs peaks 1 to 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto computed =
            quantitate(table(c.rows), c.runs, Response::height, CalibrationModel::linear);
        // Must stop the test on failure, as the std::get below would throw.
        ASSERT_TRUE(std::holds_alternative<TableError>(computed));
        const TableError& e = std::get<TableError>(computed);
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.column, "injections");
        EXPECT_NE(e.message.find(c.part), std::string::npos) << e.message;
    }
}

TEST(Quantitation, NoCalibrationLeavesEmptyFieldsAndAMessage) {
    // S1 takes the first two peaks and Sample the third, so the counts fit and only the
    // calibration is missing. That is not an error of the table: a QuantResult still comes back,
    // with a message in place of the calibration.
    auto computed = quantitate(table(",S1,standard,1,2\n,Sample,sample,,1\n"),
                               {{"", peaksWithHeights({1, 1.1, 2})}}, Response::height,
                               CalibrationModel::linear);
    const QuantResult& r = std::get<QuantResult>(computed);
    EXPECT_FALSE(r.calibration);
    EXPECT_NE(r.calibrationMessage.find("at least 3"), std::string::npos);
    const std::string csv = resultsTable(r);
    // The mean response needs no calibration and stays. The four empty fields are the RSD, missing
    // because of the single injection, and the concentration with its two limits.
    EXPECT_NE(csv.find("\nSample,1,2,,,,,mg/L\n"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("nan"), std::string::npos);
    const nlohmann::json j = resultsJson(r);
    EXPECT_TRUE(j["samples"][0]["concentration"].is_null());
    EXPECT_FALSE(r.problems().empty());
}

TEST(Quantitation, RowsOfOneSolutionArePooled) {
    // The sample measured in two visits (2 + 1 injections) is one line, in
    // the place of its first row; a blank of the same name is another solution.
    const std::string rows =
        ",S1,standard,1,2\n,S2,standard,2,2\n,Sample,sample,,2\n,S3,standard,3,2\n"
        ",Other,sample,,1\n,Sample,sample,,1\n,Sample,blank,,1\n";
    auto computed = quantitate(
        table(rows),
        {{"", peaksWithHeights({3.01, 2.99, 5.02, 4.98, 4.0, 4.1, 7.0, 7.0, 9.0, 3.9, 0.5})}},
        Response::height, CalibrationModel::linear);
    ASSERT_TRUE(std::holds_alternative<QuantResult>(computed))
        << std::get<TableError>(computed).text();
    const QuantResult& r = std::get<QuantResult>(computed);
    ASSERT_EQ(r.samples.size(), 2u);
    EXPECT_EQ(r.samples[0].name, "Sample");
    EXPECT_EQ(r.samples[0].line, 5);
    EXPECT_EQ(r.samples[0].injections, 3);
    EXPECT_NEAR(r.samples[0].meanResponse, 4.0, 1e-12);
    EXPECT_EQ(r.samples[1].name, "Other");
    EXPECT_EQ(r.standards.size(), 6u);
    EXPECT_EQ(r.standards[4].peak, 7);  // S3 after the sample's two peaks
    EXPECT_FALSE(r.hasChecks());
    EXPECT_EQ(resultsTable(r).substr(0, resultsTable(r).find('\n')),
              "name,injections,mean_response,rsd_percent,concentration,ci95_low,ci95_high,unit");
}

TEST(Quantitation, ChecksGiveTheirRecoveryAndAreFlaggedOutsideTheLimit) {
    // y = 1 + 2x; the check of 2 mg/L answers 5.0 (100 %), 5.2 (105 %) or 6 (125 %).
    struct Case {
        double response;
        std::string limitLine;
        double recovery;
        bool flagged;
    };
    const Case cases[] = {{5.0, "", 100, false},
                          {5.2, "", 105, false},
                          {5.2, "# check limit: 4 %\n", 105, true},
                          {6.0, "", 125, true},
                          {3.0, "", 50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response);
        auto parsed = parseSampleTable("# unit: mg/L\n" + c.limitLine +
                                       "file,name,role,concentration,injections\n"
                                       ",S1,standard,1,1\n,S2,standard,2,1\n,S3,standard,3,1\n"
                                       ",QC,check,2,1\n,Sample,sample,,1\n");
        ASSERT_TRUE(std::holds_alternative<SampleTable>(parsed));
        auto computed = quantitate(std::get<SampleTable>(parsed),
                                   {{"", peaksWithHeights({3, 5, 7, c.response, 4})}},
                                   Response::height, CalibrationModel::linear);
        const QuantResult& r = std::get<QuantResult>(computed);
        ASSERT_EQ(r.samples.size(), 2u);
        const SampleResult& check = r.samples[0];
        EXPECT_EQ(check.role, SampleRole::check);
        ASSERT_TRUE(check.recoveryPercent);
        EXPECT_NEAR(*check.recoveryPercent, c.recovery, 1e-9);
        EXPECT_EQ(!check.flags.empty(), c.flagged);
        EXPECT_EQ(!r.problems().empty(), c.flagged);
        // The check is no standard: the calibration has three points.
        EXPECT_EQ(r.standards.size(), 3u);

        const std::string csv = resultsTable(r);
        const auto lines = readCsv(csv).records;
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].fields.back(), "recovery_percent");
        EXPECT_EQ(lines[1].fields[8], "check");
        EXPECT_EQ(lines[2].fields[8], "sample");
        EXPECT_EQ(lines[2].fields[9], "");
        const nlohmann::json j = resultsJson(r);
        EXPECT_EQ(j["samples"][0]["role"], "check");
        EXPECT_NEAR(j["samples"][0]["recovery_percent"].get<double>(), c.recovery, 1e-9);
        EXPECT_FALSE(j["samples"][1].contains("role"));
        EXPECT_FALSE(j["samples"][1].contains("recovery_percent"));

        // The window and its PDF show the recovery in a column of its own.
        const ResultsDisplay shown = displayResults(r, AxisRange::defaultCurrent());
        ASSERT_EQ(shown.headers.size(), 7u);
        EXPECT_EQ(shown.headers[6], "Recovery (%)");
        EXPECT_EQ(shown.rows[0][6], significant(c.recovery, 3));
        EXPECT_EQ(shown.rows[1][6], "");
    }
}

TEST(Quantitation, ChecksOfOneNameAgreeOnTheirConcentration) {
    auto computed =
        quantitate(table(",S1,standard,1,1\n,QC,check,2,1\n,QC,check,3,1\n"),
                   {{"", peaksWithHeights({1, 2, 3})}}, Response::height, CalibrationModel::linear);
    ASSERT_TRUE(std::holds_alternative<TableError>(computed));
    EXPECT_EQ(std::get<TableError>(computed).line, 5);
    EXPECT_EQ(std::get<TableError>(computed).column, "concentration");
}

TEST(Quantitation, InjectionsWithoutTheirPeakFlagTheRowAndDoNotCount) {
    const SampleTable t = table(
        ",Blank,blank,,1\n,S1,standard,1,2\n,S2,standard,2,2\n,S3,standard,3,2\n"
        ",Sample,sample,,3\n");
    auto peak = [](double height, int number) {
        InjectionPeak p;
        p.file = "run.vlm";
        p.peak = number;
        p.result.height = height;
        p.result.area = 3 * height;
        return p;
    };
    auto missing = [](const char* why) {
        InjectionPeak p;
        p.file = "run.vlm";
        p.flag = why;
        return p;
    };
    const std::vector<std::vector<InjectionPeak>> injections = {
        {InjectionPeak{"run.vlm", 0, {}, ""}},
        {peak(3.01, 1), peak(2.99, 2)},
        {peak(5.02, 3), missing("2 peaks in its cycle")},
        {peak(7, 4), peak(7, 5)},
        {peak(4.0, 6), missing("no peak in its cycle"), peak(4.2, 7)}};
    auto computed = quantitateInjections(t, injections, Response::height, CalibrationModel::linear);
    ASSERT_TRUE(std::holds_alternative<QuantResult>(computed))
        << std::get<TableError>(computed).text();
    const QuantResult& r = std::get<QuantResult>(computed);
    EXPECT_EQ(r.standards.size(), 5u);
    EXPECT_EQ(r.standards[2].peak, 3);
    ASSERT_EQ(r.rowFlags.size(), 1u);
    EXPECT_NE(r.rowFlags[0].find("S2: injection 2"), std::string::npos) << r.rowFlags[0];
    ASSERT_EQ(r.samples.size(), 1u);
    EXPECT_EQ(r.samples[0].injections, 2);
    EXPECT_NEAR(r.samples[0].meanResponse, 4.1, 1e-12);
    ASSERT_EQ(r.samples[0].flags.size(), 1u);
    // Nothing of the blank: a blank without a peak is what a blank is.
    const auto problems = r.problems();
    EXPECT_EQ(problems.size(), 2u);
    for (const std::string& p : problems) EXPECT_EQ(p.find("Blank"), std::string::npos) << p;
    EXPECT_EQ(resultsJson(r)["samples"][0]["flags"].size(), 1u);
}

TEST(Quantitation, RsdNeedsTwoInjections) {
    const double one[] = {5.0};
    const double two[] = {4.0, 6.0};
    EXPECT_FALSE(rsdPercentOf(one));
    // Mean 5, deviations of 1 on either side: the sum of squares 2 over n - 1 = 1 gives a standard
    // deviation of sqrt(2), about 28.3 percent of the mean.
    EXPECT_NEAR(*rsdPercentOf(two), 100 * std::sqrt(2.0) / 5, 1e-12);
    const double zero[] = {-1.0, 1.0};
    // The mean is 0, and a deviation relative to it would be a division by zero, so there is no
    // value.
    EXPECT_FALSE(rsdPercentOf(zero));
}

// The peak table's JSON written a run at a time is jsonText of the whole
// array, byte for byte: names that need escaping or are not UTF-8, values
// that are not finite, runs without peaks at the start, between and at the end.
TEST(ResultTables, PeakJsonPiecesMakeTheWholeArray) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<PeakResult> one = {PeakResult{1, 12.5, 1.5e-07, 3.25e-06, 24}};
    const std::vector<PeakResult> three = {PeakResult{1, 9.0, -2e-08, 0.1, 3},
                                           PeakResult{2, 1.1222188224056101e-06, inf, -inf, 7},
                                           PeakResult{3, std::nan(""), 0.0, -0.0, 9}};
    const std::vector<PeakResult> none;
    struct Run {
        std::string file;
        const std::vector<PeakResult>* peaks;
    };
    const std::vector<std::vector<Run>> tables = {
        {},
        {{"empty.vlm", &none}},
        {{"a.vlm", &one}},
        {{"none.vlm", &none},
         {"S\xff \"1\"\t\\.vlm", &three},
         {"gap.vlm", &none},
         {"dir/b \xc3\xa9.vlm", &one},
         {"end.vlm", &none}},
    };
    for (const auto& runs : tables) {
        nlohmann::json array = nlohmann::json::array();
        std::string pieces;
        bool any = false;
        for (const Run& run : runs) {
            appendPeakJson(array, run.file, *run.peaks);
            const std::string piece = peakJsonElements(run.file, *run.peaks);
            if (piece.empty()) continue;
            pieces += any ? "," : "[";
            pieces += piece;
            any = true;
        }
        pieces += any ? "\n]\n" : "[]\n";
        EXPECT_EQ(pieces, jsonText(array));
    }
}

// The JSON tables write numbers as the delimited tables do: the shortest text
// that reads back as the same double (a plain JSON library writes 9.0, and
// for some doubles one digit more than needed).
TEST(ResultTables, JsonTextHasTheShortestNumbers) {
    // The members are given out of order on purpose of the comparison: nlohmann::json keeps object
    // keys sorted, so the text begins with count and ends with whole. Infinity has no JSON number
    // and is expected as null.
    const nlohmann::json value = {{"whole", 9.0},
                                  {"list", {1.1222188224056101e-06, -1.5e-07, 0.1}},
                                  {"none", nullptr},
                                  {"empty", nlohmann::json::object()},
                                  {"nothing", nlohmann::json::array()},
                                  {"name", "S\xff \"1\""},
                                  {"count", 2},
                                  {"infinite", std::numeric_limits<double>::infinity()}};
    const std::string text = jsonText(value);
    EXPECT_EQ(text,
              "{\n"
              "  \"count\": 2,\n"
              "  \"empty\": {},\n"
              "  \"infinite\": null,\n"
              "  \"list\": [\n"
              "    1.12221882240561e-06,\n"
              "    -1.5e-07,\n"
              "    0.1\n"
              "  ],\n"
              "  \"name\": \"S\xEF\xBF\xBD \\\"1\\\"\",\n"
              "  \"none\": null,\n"
              "  \"nothing\": [],\n"
              "  \"whole\": 9\n"
              "}\n");
    // The shorter text must lose nothing: 1.12221882240561e-06 reads back as the same double as
    // the longer literal.
    const auto back = nlohmann::json::parse(text);
    EXPECT_EQ(back["list"][0].get<double>(), 1.1222188224056101e-06);
    EXPECT_EQ(back["whole"].get<double>(), 9.0);
}

}  // namespace

namespace {

// One peak (uA) on a 0.02 uA baseline, top at t = 10 s, one sample a second,
// recorded up to `lastTime`: the run as a live window sees it.
std::vector<DataPoint> peakUpTo(double lastTime) {
    std::vector<DataPoint> points;
    for (int k = 0; k <= int(lastTime); ++k) {
        const double y = 0.02 + 0.5 * std::exp(-std::pow(k - 10.0, 2) / 4);
        points.push_back({double(k), roundReal6(y * 1e-6)});
    }
    return points;
}

}  // namespace

// A peak of a run still measuring counts once it has ended: the current fell
// below the cut-off after its top (height), or its width has passed (area:
// the window up to top + width / 2 must be there in any case).
TEST(LivePeaks, APeakCountsOnceItHasEnded) {
    const PeakSettings settings;  // width 10 s, cut-off 10 % of 1 uA: Lo = 0.08 uA
    const double magnitude = 1e-6;
    struct Case {
        double lastTime;
        std::size_t height, area;  // ended peaks for each response
    } cases[] = {
        {8, 0, 0},   // still rising
        {10, 0, 0},  // at its top: the next sample might be higher
        {12, 0, 0},  // falling, still above the cut-off
        {13, 1, 0},  // below the cut-off (0.073 uA), the area window (to 15 s) not passed
        {15, 1, 1},  // the width has passed
        {30, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastTime);
        const auto points = peakUpTo(c.lastTime);
        auto found = runPeaks(points, 0.0, magnitude, settings);
        const auto& peaks = std::get<std::vector<PeakResult>>(found);
        ASSERT_EQ(peaks.size(), 1u);  // the analysis itself gives the peak from its first sample
        EXPECT_EQ(endedPeakCount(points, 0.0, magnitude, settings, peaks, false), c.height);
        EXPECT_EQ(endedPeakCount(points, 0.0, magnitude, settings, peaks, true), c.area);
    }
    // A peak that never falls below the cut-off counts once its width has passed.
    std::vector<DataPoint> high = peakUpTo(30);
    for (DataPoint& p : high) p.current = roundReal6(p.current + 0.2e-6);
    auto found = runPeaks(high, 0.0, magnitude, settings);
    const auto& peaks = std::get<std::vector<PeakResult>>(found);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_EQ(endedPeakCount(std::span(high).first(13), 0.0, magnitude, settings, peaks, false),
              0u);
    EXPECT_EQ(endedPeakCount(high, 0.0, magnitude, settings, peaks, false), 1u);
}

// Rows of a run still measuring that need peaks it has not given yet are
// measuring (and so is every later row of that run), not a table error; the
// calibration is made of the standards that are complete.
TEST(LivePeaks, RowsWaitingForTheirPeaksAreMeasuring) {
    const std::vector<double> soFar(kHeights.begin(), kHeights.begin() + 5);  // S3's second missing
    const RunPeakMap runs{{"", peaksWithHeights(soFar)}};
    // Not measuring: the missing peak is the table's problem.
    auto stopped = quantitate(table(kRows), runs, Response::height, CalibrationModel::linear);
    ASSERT_TRUE(std::holds_alternative<TableError>(stopped));
    EXPECT_EQ(std::get<TableError>(stopped).column, "injections");

    auto live = quantitate(table(kRows), runs, Response::height, CalibrationModel::linear, {""});
    ASSERT_TRUE(std::holds_alternative<QuantResult>(live)) << std::get<TableError>(live).text();
    const QuantResult& r = std::get<QuantResult>(live);
    EXPECT_EQ(r.standards.size(), 4u);  // S1 and S2; S3 waits for its second injection
    EXPECT_EQ(r.measuringStandards, std::vector<std::string>{"S3"});
    ASSERT_EQ(r.samples.size(), 1u);
    EXPECT_TRUE(r.samples[0].measuring);
    EXPECT_FALSE(r.samples[0].concentration);
    EXPECT_TRUE(r.problems().empty() ||
                r.problems().front().find("calibration") != std::string::npos);
    // The CSV has no values for it, not a mean of 0.
    EXPECT_EQ(resultsTable(r),
              "name,injections,mean_response,rsd_percent,concentration,"
              "ci95_low,ci95_high,unit\nSample,3,,,,,,mg/L\n");

    // Peaks beyond the rows are an extra injection even while measuring.
    std::vector<double> more = kHeights;
    more.push_back(1.0);
    auto extra = quantitate(table(kRows), {{"", peaksWithHeights(more)}}, Response::height,
                            CalibrationModel::linear, {""});
    ASSERT_TRUE(std::holds_alternative<TableError>(extra));
    EXPECT_NE(std::get<TableError>(extra).message.find("left over"), std::string::npos);
}

// A solution measured in two visits is measuring while its later visit
// waits for its peaks: no values from the first visit alone; a check waiting
// for its peak has no recovery, nor a flag for one.
TEST(LivePeaks, APooledSolutionAndACheckWaitingForPeaksAreMeasuring) {
    const std::string rows =
        ",S1,standard,1,2\n,S2,standard,2,2\n,Sample,sample,,2\n,S3,standard,3,2\n"
        ",Check,check,2,1\n,Sample,sample,,1\n";
    const RunPeakMap runs{{"", peaksWithHeights({3.01, 2.99, 5.02, 4.98, 4.0, 4.1, 7.0, 7.0})}};
    auto live = quantitate(table(rows), runs, Response::height, CalibrationModel::linear, {""});
    ASSERT_TRUE(std::holds_alternative<QuantResult>(live)) << std::get<TableError>(live).text();
    const QuantResult& r = std::get<QuantResult>(live);
    EXPECT_EQ(r.standards.size(), 6u);
    EXPECT_TRUE(r.measuringStandards.empty());
    ASSERT_TRUE(r.calibration);
    ASSERT_EQ(r.samples.size(), 2u);
    for (const SampleResult& s : r.samples) {
        EXPECT_TRUE(s.measuring) << s.name;
        EXPECT_FALSE(s.concentration) << s.name;
        EXPECT_FALSE(s.recoveryPercent) << s.name;
        EXPECT_TRUE(s.flags.empty()) << s.name;
    }
    EXPECT_EQ(r.samples[0].injections, 3);
    EXPECT_EQ(r.samples[1].role, SampleRole::check);
    EXPECT_TRUE(r.problems().empty());
    EXPECT_EQ(resultsTable(r),
              "name,injections,mean_response,rsd_percent,concentration,ci95_low,ci95_high,unit,"
              "role,recovery_percent\nSample,3,,,,,,mg/L,sample,\nCheck,1,,,,,,mg/L,check,\n");
    EXPECT_EQ(resultsJson(r)["samples"][1]["message"], "measuring");
}

// What a person reads: words for headers, the responses in the current axis
// unit, the digits a value carries (two of its interval), the slope with its
// unit. The numbers are those of the worked example in the README.
TEST(ResultDisplay, HeadersUnitsAndDigitsForAPerson) {
    QuantResult r;
    r.unit = "mg/L";
    Calibration cal;
    cal.model = CalibrationModel::linear;
    cal.n = 15;
    cal.degreesOfFreedom = 13;
    cal.a = 1.962924463192367e-08;
    cal.seA = 5.01614389973996e-10;
    cal.b = 1.4696703180866638e-07;
    cal.seB = 1.5124242918061423e-10;
    cal.rSquared = 0.9999862328255574;
    cal.syx = 8.283889011409999e-10;
    cal.t95 = 2.160368656462792;
    cal.lod = 0.018600657168637867;
    cal.loq = 0.056365627783751114;
    r.calibration = cal;
    r.standards.resize(15);
    SampleResult a;
    a.name = "Sample A";
    a.injections = 3;
    a.meanResponse = 2.6739325592143687e-07;
    a.rsdPercent = 0.2101044205369035;
    a.concentration = 1.6858475553352164;
    a.ci95Low = 1.67761054989934;
    a.ci95High = 1.6940845607710926;
    SampleResult live;
    live.name = "Sample C";
    live.injections = 2;
    live.measuring = true;
    r.samples = {a, live};

    const ResultsDisplay shown = displayResults(r, AxisRange::defaultCurrent());  // -1 .. 1 uA
    EXPECT_EQ(shown.headers, (std::vector<std::string>{
                                 "Name", "Injections", "Mean height (\u00b5A)", "RSD (%)",
                                 "Concentration (mg/L)", "95 % confidence interval (mg/L)"}));
    ASSERT_EQ(shown.rows.size(), 2u);
    EXPECT_EQ(shown.rows[0], (std::vector<std::string>{"Sample A", "3", "0.2674", "0.21", "1.6858",
                                                       "1.6776 \u2013 1.6941"}));
    EXPECT_EQ(shown.rows[1], (std::vector<std::string>{"Sample C", "2", "", "", "measuring", ""}));
    const std::vector<std::string> summary{
        "Linear calibration on the peak height (\u00b5A), 15 standard injections",
        "Intercept a = 0.01963 \u00b5A (standard error 0.00050 \u00b5A)",
        "Slope b = 0.14697 \u00b5A per mg/L (standard error 0.00015 \u00b5A per mg/L)",
        "r\u00b2 = 0.999986 (centred on the mean)",
        "s(y/x) = 0.000828 \u00b5A",
        "Degrees of freedom 13, t(95 %) = 2.160",
        "LOD = 0.0186 mg/L, LOQ = 0.0564 mg/L"};
    EXPECT_EQ(shown.summary, summary);

    // Areas in the report's charge unit of the axis; the origin says its r².
    r.response = Response::area;
    r.calibration->model = r.model = CalibrationModel::throughOrigin;
    const ResultsDisplay area = displayResults(r, AxisRange::defaultCurrent());
    EXPECT_EQ(area.headers[2], "Mean area (\u00b5C)");
    EXPECT_EQ(area.summary[2], "r\u00b2 = 0.999986 (uncentred, through the origin)");  // no a
}

TEST(ResultDisplay, SignificantDigits) {
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {1.4696703180866638, 4, "1.470"}, {9.996, 3, "10.0"},   {0.00082839, 3, "0.000828"},
        {123456.7, 3, "123457"},          {-0.5, 2, "-0.50"},   {0, 4, "0"},
        {1.86e-5, 3, "1.86e-05"},         {2.5e7, 2, "2.5e+07"}};
    for (const auto& c : cases) EXPECT_EQ(significant(c.value, c.digits), c.text) << c.value;
}
