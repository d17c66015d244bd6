// SPDX-License-Identifier: GPL-3.0-or-later
// The sample table: what it reads, what it refuses (naming line and column),
// and that what it writes reads back the same.
#include "quant/sample_table.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "quant/csv_text.h"

using namespace velmor;

namespace {

const std::string kHeader = "file,name,role,concentration,injections\n";

TEST(SampleTable, ReadsUnitRowsAndQuotedFields) {
    const std::string text =
        "# unit: mg/L\r\n"
        "name,file,role,injections,concentration\r\n"  // any column order
        "Std 1,a.vlm,standard,3,1.5\r\n"
        "\"Sample, \"\"river\"\"\",,Sample,2,\r\n"
        ",,,,\n"  // an empty spreadsheet row
        "\n"
        "Blank,b.vlm,blank,1,0\n";
    auto parsed = parseSampleTable(text);
    ASSERT_TRUE(std::holds_alternative<SampleTable>(parsed)) << std::get<TableError>(parsed).text();
    const SampleTable& t = std::get<SampleTable>(parsed);
    EXPECT_EQ(t.unit, "mg/L");
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].file, "a.vlm");
    EXPECT_EQ(t.rows[0].role, SampleRole::standard);
    EXPECT_EQ(t.rows[0].concentration, 1.5);
    EXPECT_EQ(t.rows[0].injections, 3);
    EXPECT_EQ(t.rows[0].line, 3);
    EXPECT_EQ(t.rows[1].name, "Sample, \"river\"");
    EXPECT_EQ(t.rows[1].file, "");
    EXPECT_EQ(t.rows[1].role, SampleRole::sample);
    EXPECT_FALSE(t.rows[1].concentration);
    EXPECT_EQ(t.rows[2].role, SampleRole::blank);
    EXPECT_EQ(t.rows[2].line, 7);
}

TEST(SampleTable, ErrorsNameLineAndColumn) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        std::string column;
        std::string messagePart;
    };
    const Case cases[] = {
        {"empty text", "", 0, "", "no header row"},
        {"unknown column", "file,name,role,conc,injections\n", 1, "", "unknown column 'conc'"},
        {"missing column", "file,name,role,concentration\n", 1, "", "no column injections"},
        {"column twice", "file,name,role,role,concentration,injections\n", 1, "", "twice"},
        {"unknown role", kHeader + "a,S1,standard,1,3\na,X,control,,2\n", 3, "role",
         "unknown role 'control'"},
        {"missing role", kHeader + "a,X,,,2\n", 2, "role", "missing"},
        {"bad number", kHeader + "a,S1,standard,1.2.3,3\n", 2, "concentration",
         "not a number: '1.2.3'"},
        {"decimal comma", kHeader + "a,S1,standard,\"1,5\",3\n", 2, "concentration",
         "not a number: '1,5'"},
        {"no infinity", kHeader + "a,S1,standard,inf,3\n", 2, "concentration", "not a number"},
        {"negative concentration", kHeader + "a,S1,standard,-1,3\n", 2, "concentration",
         "negative"},
        {"standard without concentration", kHeader + "a,S1,standard,,3\n", 2, "concentration",
         "needs its concentration"},
        {"zero injections", kHeader + "a,S1,standard,1,0\n", 2, "injections", "1 or more"},
        {"fractional injections", kHeader + "a,S1,standard,1,2.5\n", 2, "injections",
         "not a whole number: '2.5'"},
        {"missing injections", kHeader + "a,S1,standard,1,\n", 2, "injections", "missing"},
        {"short row", kHeader + "a,S1,standard,1\n", 2, "", "4 fields, the header 5"},
        {"open quote", kHeader + "a,\"S1,standard,1,3\n", 2, "", "not closed"},
        {"text after quote", kHeader + "a,\"S1\"x,standard,1,3\n", 2, "", "after the closing"},
        {"comment below the first line", kHeader + "# unit: mg/L\n", 2, "", "the header 5"},
        {"a comment that is no unit", "# made by hand\n" + kHeader, 1, "", "first line"},
        {"line after unit counts from 1", "# unit: g\n" + kHeader + "\n\na,S,nope,,1\n", 5, "role",
         "unknown role"},
        {"lines after the limit count from 1",
         "# unit: g\n# check limit: 5 %\n" + kHeader + "a,S,nope,,1\n", 4, "role", "unknown role"},
        {"limit of nothing", "# unit: g\n# check limit: 0 %\n" + kHeader, 2, "",
         "percentage above 0"},
        {"limit that is no number", "# unit: g\n# check limit: five\n" + kHeader, 2, "",
         "percentage above 0"},
        {"limit before the unit", "# check limit: 5 %\n# unit: g\n" + kHeader, 2, "",
         "first lines"},
        {"two units", "# unit: g\n# unit: mg\n" + kHeader, 2, "", "first lines"},
        {"check without its concentration", kHeader + "a,C,check,,1\n", 2, "concentration",
         "known concentration"},
        {"check of nothing", kHeader + "a,C,check,0,1\n", 2, "concentration",
         "known concentration"},
        {"position 0", "file,name,role,concentration,injections,position\na,S,sample,,1,0\n", 2,
         "position", "not a position"},
        {"fractional position",
         "file,name,role,concentration,injections,position\na,S,sample,,1,2.5\n", 2, "position",
         "'2.5'"},
        {"signed position", "file,name,role,concentration,injections,position\na,S,sample,,1,+2\n",
         2, "position", "'+2'"},
        {"role list names check", kHeader + "a,X,control,,2\n", 2, "role", "blank or check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = parseSampleTable(c.text);
        ASSERT_TRUE(std::holds_alternative<TableError>(parsed));
        const TableError& e = std::get<TableError>(parsed);
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.column, c.column);
        EXPECT_NE(e.message.find(c.messagePart), std::string::npos) << e.message;
        if (c.line > 0) {
            EXPECT_EQ(e.text().rfind("line " + std::to_string(c.line), 0), 0u);
        }
    }
}

TEST(SampleTable, WrittenTableReadsBackTheSame) {
    SampleTable t;
    t.unit = "µg/L";
    t.rows = {
        {"", "Std, low", SampleRole::standard, 0.1, 3, 0, std::nullopt},
        {"other run.vlm", "Std \"high\"", SampleRole::standard, 1.0 / 3.0, 2, 0, std::nullopt},
        {"", "Blank", SampleRole::blank, std::nullopt, 1, 0, std::nullopt},
        {"", "Sample\nA", SampleRole::sample, std::nullopt, 4, 0, std::nullopt}};
    const std::string text = writeSampleTable(t);
    EXPECT_EQ(text.rfind("# unit: µg/L\nfile,name,role,concentration,injections\n", 0), 0u) << text;
    auto back = parseSampleTable(text);
    ASSERT_TRUE(std::holds_alternative<SampleTable>(back)) << std::get<TableError>(back).text();
    const SampleTable& r = std::get<SampleTable>(back);
    EXPECT_EQ(r.unit, t.unit);
    ASSERT_EQ(r.rows.size(), t.rows.size());
    for (std::size_t k = 0; k < t.rows.size(); ++k) {
        EXPECT_EQ(r.rows[k].file, t.rows[k].file);
        EXPECT_EQ(r.rows[k].name, t.rows[k].name);
        EXPECT_EQ(r.rows[k].role, t.rows[k].role);
        EXPECT_EQ(r.rows[k].concentration, t.rows[k].concentration);  // shortest form is exact
        EXPECT_EQ(r.rows[k].injections, t.rows[k].injections);
    }
}

TEST(SampleTable, PositionsChecksAndTheCheckLimit) {
    const std::string text =
        "# unit: mg/L\n"
        "#  Check Limit:  2.5%\n"
        "position,file,name,role,concentration,injections\n"
        "1,,Std 1,standard,1,3\n"
        "12,,QC,Check,2,2\n"
        ",,Sample,sample,,1\n";
    auto parsed = parseSampleTable(text);
    ASSERT_TRUE(std::holds_alternative<SampleTable>(parsed)) << std::get<TableError>(parsed).text();
    const SampleTable& t = std::get<SampleTable>(parsed);
    EXPECT_EQ(t.unit, "mg/L");
    EXPECT_EQ(t.checkLimit(), 2.5);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].position, 1);
    EXPECT_EQ(t.rows[1].role, SampleRole::check);
    EXPECT_EQ(t.rows[1].position, 12);
    EXPECT_EQ(t.rows[1].line, 5);
    EXPECT_FALSE(t.rows[2].position);
    EXPECT_TRUE(t.hasPositions());

    // Written with its limit line and the position column last; read back the same.
    const std::string written = writeSampleTable(t);
    EXPECT_EQ(written,
              "# unit: mg/L\n# check limit: 2.5 %\n"
              "file,name,role,concentration,injections,position\n"
              ",Std 1,standard,1,3,1\n,QC,check,2,2,12\n,Sample,sample,,1,\n");
    auto back = parseSampleTable(written);
    ASSERT_TRUE(std::holds_alternative<SampleTable>(back));
    EXPECT_EQ(writeSampleTable(std::get<SampleTable>(back)), written);

    // A table without positions or limit is written as before.
    auto plain = parseSampleTable(kHeader + ",S,sample,,1\n");
    ASSERT_TRUE(std::holds_alternative<SampleTable>(plain));
    EXPECT_EQ(std::get<SampleTable>(plain).checkLimit(), kDefaultCheckLimitPercent);
    EXPECT_EQ(writeSampleTable(std::get<SampleTable>(plain)), kHeader + ",S,sample,,1\n");
}

// Whole numbers below 100000 are written as integers; every one of them,
// and the numbers around the edge, must read as the general conversion
// writes them.
TEST(CsvText, WholeNumbersReadAsTheGeneralConversionWritesThem) {
    const auto general = [](double v) {
        char buffer[32];
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
    };
    for (int k = -100001; k <= 100001; ++k) {
        if (k == 0) continue;
        ASSERT_EQ(shortestNumber(double(k)), general(double(k))) << k;
    }
    for (double v : {99999.5, -99999.5, 1e5, 1e5 - 1e-11, 123456.0, 1e15, 0.5, 1.0 + 1e-15,
                     std::nextafter(1e5, 0.0), std::nextafter(1.0, 2.0)})
        EXPECT_EQ(shortestNumber(v), general(v)) << v;
}

TEST(CsvText, NumbersAndFields) {
    EXPECT_EQ(shortestNumber(0.1), "0.1");
    EXPECT_EQ(shortestNumber(-0.0), "0");
    EXPECT_EQ(shortestNumber(1e-6), "1e-06");
    EXPECT_EQ(shortestNumber(2.5e-7), "2.5e-07");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("a\tb", '\t'), "\"a\tb\"");
    EXPECT_EQ(csvField("a\tb"), "a\tb");
    EXPECT_EQ(csvLine({"x", "say \"hi\"", ""}), "x,\"say \"\"hi\"\"\",\n");
    EXPECT_EQ(parsePlainNumber("1e3"), 1000.0);
    EXPECT_EQ(parsePlainNumber("+.5"), 0.5);
    EXPECT_FALSE(parsePlainNumber(" 1"));
    EXPECT_FALSE(parsePlainNumber("nan"));
    EXPECT_FALSE(parsePlainNumber("0x10"));
    EXPECT_FALSE(parsePlainNumber("1e999"));
    EXPECT_FALSE(parsePlainNumber("1e"));
}

}  // namespace
