// SPDX-License-Identifier: GPL-3.0-or-later
// Handing the peaks of the runs to the table's rows and the results built
// from them.
#include "quant/quantitation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quant/result_tables.h"
#include "quant/sample_table.h"

using namespace velmor;

namespace {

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
    EXPECT_TRUE(std::holds_alternative<SampleTable>(parsed)) << std::get<TableError>(parsed).text();
    return std::get<SampleTable>(parsed);
}

// Standards 1, 2, 3 in duplicate on y = 1 + 2x (a little scatter), then a
// blank and a sample in triplicate.
const std::string kRows =
    ",S1,standard,1,2\n,S2,standard,2,2\n,S3,standard,3,2\n,Blank,blank,,1\n,Sample,sample,,3\n";
const std::vector<double> kHeights{3.01, 2.99, 5.02, 4.98, 7.0, 7.0, 0.5, 4.0, 4.1, 3.9};

TEST(Quantitation, PeaksGoToTheRowsInTimeOrder) {
    auto computed = quantitate(table(kRows), {{"", peaksWithHeights(kHeights)}}, Response::height,
                               CalibrationModel::linear);
    ASSERT_TRUE(std::holds_alternative<QuantResult>(computed));
    const QuantResult& r = std::get<QuantResult>(computed);
    ASSERT_TRUE(r.calibration);
    ASSERT_EQ(r.standards.size(), 6u);
    EXPECT_EQ(r.standards[2].name, "S2");
    EXPECT_EQ(r.standards[2].peak, 3);
    EXPECT_EQ(r.standards[2].concentration, 2.0);
    EXPECT_EQ(r.standards[2].response, 5.02);
    ASSERT_EQ(r.samples.size(), 1u);  // the blank takes its peak but gives no result row
    const SampleResult& s = r.samples[0];
    EXPECT_EQ(s.injections, 3);
    EXPECT_NEAR(s.meanResponse, 4.0, 1e-12);
    EXPECT_NEAR(*s.rsdPercent, 100 * 0.1 / 4.0, 1e-9);
    EXPECT_NEAR(*s.concentration, (4.0 - r.calibration->a) / r.calibration->b, 1e-12);
    EXPECT_LT(*s.ci95Low, *s.concentration);
    EXPECT_GT(*s.ci95High, *s.concentration);
    EXPECT_TRUE(r.problems().empty());

    const std::string csv = resultsTable(r);
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
              "name,injections,mean_response,rsd_percent,concentration,ci95_low,ci95_high,unit\n");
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
        ASSERT_TRUE(std::holds_alternative<TableError>(computed));
        const TableError& e = std::get<TableError>(computed);
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.column, "injections");
        EXPECT_NE(e.message.find(c.part), std::string::npos) << e.message;
    }
}

TEST(Quantitation, NoCalibrationLeavesEmptyFieldsAndAMessage) {
    auto computed = quantitate(table(",S1,standard,1,2\n,Sample,sample,,1\n"),
                               {{"", peaksWithHeights({1, 1.1, 2})}}, Response::height,
                               CalibrationModel::linear);
    const QuantResult& r = std::get<QuantResult>(computed);
    EXPECT_FALSE(r.calibration);
    EXPECT_NE(r.calibrationMessage.find("at least 3"), std::string::npos);
    const std::string csv = resultsTable(r);
    EXPECT_NE(csv.find("\nSample,1,2,,,,,mg/L\n"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("nan"), std::string::npos);
    const nlohmann::json j = resultsJson(r);
    EXPECT_TRUE(j["samples"][0]["concentration"].is_null());
    EXPECT_FALSE(r.problems().empty());
}

TEST(Quantitation, RsdNeedsTwoInjections) {
    const double one[] = {5.0};
    const double two[] = {4.0, 6.0};
    EXPECT_FALSE(rsdPercentOf(one));
    EXPECT_NEAR(*rsdPercentOf(two), 100 * std::sqrt(2.0) / 5, 1e-12);
    const double zero[] = {-1.0, 1.0};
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
    const auto back = nlohmann::json::parse(text);
    EXPECT_EQ(back["list"][0].get<double>(), 1.1222188224056101e-06);
    EXPECT_EQ(back["whole"].get<double>(), 9.0);
}

}  // namespace
