// SPDX-License-Identifier: GPL-3.0-or-later
// CSV tables in: Velmor's own export read back as the same samples and the
// parameters of its comment lines, other programs' tables by the columns
// named, and the lines each reader refuses.
#include "files/csv_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/real6.h"
#include "files/csv_export.h"
#include "files/measurement_description.h"

namespace velmor {
namespace {

using D = MeasurementDescription;

std::variant<ImportedRun, ImportError> readVelmor(const std::string& text) {
    std::stringbuf in(text);
    return parseVelmorCsv(in, MethodParams::defaults());
}

std::variant<ImportedRun, ImportError> readTable(const std::string& text, CsvColumns columns) {
    std::stringbuf in(text);
    return parseCsvTable(in, MethodParams::defaults(), columns);
}

TEST(CsvRoundTrip, ExportThenImportIsTheIdentityOnTheSamples) {
    PointCollection points;
    // Values whose shortest texts are long, tiny and huge magnitudes, both signs.
    for (int k = 0; k < 500; ++k)
        points.append({roundReal6(0.1 * k + 1e-7 * k * k),
                       roundReal6((k % 7 - 3) * 1.234567890123e-7 * std::pow(10.0, k % 5 - 2))});
    points.append({roundReal6(50.5), roundReal6(1.5e37)});
    points.append({roundReal6(50.5), roundReal6(-3e-38)});
    MethodParams params = MethodParams::defaults();
    params.setPeriod(roundReal6(0.1));
    params.setVoltageText("650 mV");
    params.setCurrentShift(roundReal6(-2.5e-9));
    params.setDamping(40);
    params.setTimeMinText("10");
    params.setTimeMaxText("2 min");
    params.setCurrentMinText("-50");
    params.setCurrentMaxText("500 nA");
    params.setDescriptionLine(D::kDate, "2024.03.05");
    params.setDescriptionLine(D::kTime, "9:05:03");
    params.setDescriptionLine(D::kName, "Caf\xE9, standard 3");    // Windows-1252, a comma
    params.setDescriptionLine(D::kOperator, "Anna: night shift");  // a colon
    params.setDescriptionLine(D::kFirstNote, "buffer pH 7");
    params.setDescriptionLine(D::kFirstNote + 1, "flow 1 mL/min");

    auto read = readVelmor(formatCsvExport(points, params));
    ASSERT_TRUE(std::holds_alternative<ImportedRun>(read))
        << std::get<ImportError>(read).line << ": " << std::get<ImportError>(read).reason;
    const ImportedRun& run = std::get<ImportedRun>(read);
    EXPECT_EQ(run.points, points);
    // Every field the comments carry; the rest of the block is the base's.
    MethodParams expected = MethodParams::defaults();
    expected.setPeriod(params.period());
    expected.setVoltageText(params.voltageText());
    expected.setCurrentShift(params.currentShift());
    expected.setDamping(params.damping());
    expected.setTimeMinText(params.timeMinText());
    expected.setTimeMaxText(params.timeMaxText());
    expected.setCurrentMinText(params.currentMinText());
    expected.setCurrentMaxText(params.currentMaxText());
    for (int i = 0; i < D::kFields; ++i) expected.setDescriptionLine(i, params.descriptionLine(i));
    EXPECT_EQ(run.params, expected);
}

TEST(CsvRoundTrip, NotesComeBackInOrderAndAnOldDescriptionIsCleared) {
    PointCollection points;
    points.append({0.0, 1e-9});
    MethodParams params = MethodParams::defaults();
    params.setDescriptionLine(D::kFirstNote + 2, "third");
    params.setDescriptionLine(D::kFirstNote + 5, "sixth");
    MethodParams base = MethodParams::defaults();
    base.setDescriptionLine(D::kName, "an older run");
    base.setDescriptionLine(D::kFirstNote + 4, "an older note");
    std::stringbuf in(formatCsvExport(points, params));
    auto read = parseVelmorCsv(in, base);
    ASSERT_TRUE(std::holds_alternative<ImportedRun>(read));
    const MethodParams& got = std::get<ImportedRun>(read).params;
    // The export leaves out empty notes, so the notes close up.
    EXPECT_EQ(got.descriptionLine(D::kFirstNote), "third");
    EXPECT_EQ(got.descriptionLine(D::kFirstNote + 1), "sixth");
    for (int i : {int(D::kName), D::kFirstNote + 2, D::kFirstNote + 4})
        EXPECT_EQ(got.descriptionLine(i), "") << i;
}

TEST(CsvTable, ColumnsByNameOrNumberWithTheUsualDialects) {
    struct Case {
        const char* name;
        const char* text;
        CsvColumns columns;
    } cases[] = {
        {"comma, by name", "t,x,I\n0,9,1e-9\n0.5,9,2e-9\n", {"t", "I"}},
        {"semicolon, by number", "a;b;c\n0;9;1e-9\n0.5;9;2e-9\n", {"1", "3"}},
        {"tab, CR LF, BOM", "\xEF\xBB\xBFt\tx\tI\r\n0\t9\t1e-9\r\n0.5\t9\t2e-9\r\n", {"t", "I"}},
        {"quoted header and fields",
         "\"time, s\",\"I \"\"A\"\"\"\n\"0\",1e-9\n0.5,\"2e-9\"\n",
         {"time, s", "I \"A\""}},
        {"comments and blank lines", "# from the logger\n\nt,I\n0,1e-9\n\n0.5,2e-9\n", {"t", "I"}},
        {"a name that is a number wins over the column number",
         "2,t,I\n9,0,1e-9\n9,0.5,2e-9\n",
         {"t", "I"}},
    };
    for (const Case& c : cases) {
        auto read = readTable(c.text, c.columns);
        ASSERT_TRUE(std::holds_alternative<ImportedRun>(read))
            << c.name << ": " << std::get<ImportError>(read).reason;
        const ImportedRun& run = std::get<ImportedRun>(read);
        ASSERT_EQ(run.points.size(), 2u) << c.name;
        EXPECT_EQ(run.points[1], (DataPoint{0.5, roundReal6(2e-9)})) << c.name;
        EXPECT_EQ(run.params.period(), 0.5) << c.name;
        EXPECT_EQ(run.params.currentMaxText(), "2 nA") << c.name;  // the axis holds the trace
    }
}

TEST(CsvReaders, RefusedLinesSayWhereAndWhy) {
    std::string tooMany = "t,I\n";
    for (int k = 0; k < 16302; ++k) tooMany += std::to_string(k) + ",1e-9\n";
    struct Case {
        const char* name;
        std::string text;
        std::optional<CsvColumns> columns;  // none: Velmor's export
        long line;
        const char* reason;
    } cases[] = {
        {"no header", "# Velmor measuring data\n0,1\n", {}, 2, "expected the header row"},
        {"header missing at the end", "# Velmor measuring data\n", {}, 0, "no header row"},
        {"not a number", "time_s,current_A\n0,1e-9\n0.5,one\n", {}, 3, "\"one\" is not a number"},
        {"too large", "time_s,current_A\n0,1e39\n", {}, 2, "\"1e39\" is not a number"},
        {"three fields", "time_s,current_A\n0,1,2\n", {}, 2, "expected two fields"},
        {"time going back", "time_s,current_A\n1,0\n0.5,0\n", {}, 3, "lies before"},
        {"cut short",
         "# Samples: 3\ntime_s,current_A\n0,0\n1,0\n",
         {},
         0,
         "the comment says 3 samples, the file holds 2"},
        {"a period that does not read",
         "# Period [s]: fast\ntime_s,current_A\n",
         {},
         1,
         "does not read"},
        {"unknown column", "t,I\n0,1\n", CsvColumns{"time", "I"}, 1,
         "--time-column time: the header row has no column of that name"},
        {"column beyond the header", "t,I\n0,1\n", CsvColumns{"t", "3"}, 1,
         "--current-column 3: the header row has only 2 columns"},
        {"short row", "t,x,I\n0,1\n", CsvColumns{"t", "I"}, 2, "the row has 2 fields"},
        {"open quote", "t,I\n\"0,1\n", CsvColumns{"t", "I"}, 2, "quote is not closed"},
        {"no header row at all", "# nothing\n", CsvColumns{"t", "I"}, 0, "no header row"},
        {"more samples than a run holds", tooMany, CsvColumns{"t", "I"}, 0,
         "the file holds 16302 samples; a measuring-data file holds at most 16300"},
        {"a line without an end", "t,I\n" + std::string(70000, '1'), CsvColumns{"t", "I"}, 2,
         "longer than 65536"},
    };
    for (const Case& c : cases) {
        auto read = c.columns ? readTable(c.text, *c.columns) : readVelmor(c.text);
        ASSERT_TRUE(std::holds_alternative<ImportError>(read)) << c.name;
        const ImportError& err = std::get<ImportError>(read);
        EXPECT_EQ(err.line, c.line) << c.name << ": " << err.reason;
        EXPECT_NE(err.reason.find(c.reason), std::string::npos) << c.name << ": " << err.reason;
    }
}

TEST(CsvReaders, VelmorsExportIsKnownByItsStart) {
    PointCollection points;
    EXPECT_TRUE(looksLikeVelmorCsv(formatCsvExport(points, MethodParams::defaults())));
    EXPECT_TRUE(looksLikeVelmorCsv("\xEF\xBB\xBF# x\r\n\r\ntime_s,current_A\r\n"));
    EXPECT_FALSE(looksLikeVelmorCsv("0 1e-9\n1 2e-9\n"));
    EXPECT_FALSE(looksLikeVelmorCsv("# Velmor measuring data\n"));  // no header row yet
    EXPECT_FALSE(looksLikeVelmorCsv("t,I\ntime_s,current_A\n"));
}

}  // namespace
}  // namespace velmor
