// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool peaks and quant, run as a user's script would: the tables on
// standard output, the messages on standard error, the exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../core/temp_dir.h"
#include "../core/writerless_fifo.h"
#include "core/number_text.h"
#include "core/real6.h"
#include "core/units.h"
#include "files/data_file.h"
#include "quant/csv_text.h"
#include "report/peak_report.h"

using namespace velmor;

namespace {

struct ToolRun {
    // Exit code of the command, or -1 when it did not end by exiting. A tool killed by a signal
    // shows up either as -1 or as the shell's 128 plus the signal number, so a crash matches none
    // of the statuses 0, 1 and 2 expected below.
    int status;
    std::string out;
    std::string err;
};

// Binary mode keeps line ends and odd bytes as written. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// args goes to the shell as it stands, so the shell splits it into words and a caller must quote a
// name that needs it. Each call overwrites out.txt and err.txt, which is why both are read into
// the result before returning.
ToolRun tool(const TempDir& dir, const std::string& args) {
    // The cd happens in the shell's process, so the test's own directory stays put. The
    // redirections belong to the command after &&, and so the two files land in the temporary
    // directory, where slurp looks for them.
    const std::string cmd = "cd '" + dir.path() + "' && '" VELMOR_BIN_DIR "/velmor-tool' " + args +
                            " >out.txt 2>err.txt";
    const int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp(dir.file("out.txt")),
            slurp(dir.file("err.txt"))};
}

// Peaks of the given heights (uA) every 20 s on a small baseline, one sample per second.
void writeRun(const std::string& path, const std::vector<double>& heights,
              double shiftSeconds = 0) {
    PointCollection points;
    // Tops lie at 10, 30, 50 s and so on, so three peaks give 70 samples, 0 to 69 s, and the last
    // peak has 19 s to fall back to the baseline.
    const int n = int(heights.size()) * 20 + 10;
    for (int k = 0; k < n; ++k) {
        double y = 0.02;
        for (std::size_t p = 0; p < heights.size(); ++p) {
            // A fractional shift puts the tops between the samples: 0.4 gives 10.4, 30.4 and 50.4
            // s, so a peak time need not be a whole second.
            const double top = 10.0 + 20.0 * double(p) + shiftSeconds;
            // A Gaussian with a standard deviation of 2 s, since 2 * 2 * 2 = 8. Halfway to the
            // next top, 10 s away, the factor is exp(-12.5), about 4e-6, so neighbouring peaks
            // hardly add to each other.
            y += heights[p] * std::exp(-std::pow(k - top, 2) / 8);
        }
        points.append({double(k), roundReal6(y * 1e-6)});
    }
    const auto bytes = encodeDataFile(points, MethodParams::defaults());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the tool is started on it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Index 0 of the result is the header row. Quoting is undone by readCsv, so a name holding a comma
// comes back as one field.
std::vector<std::vector<std::string>> rows(const std::string& text, char sep = ',') {
    std::vector<std::vector<std::string>> out;
    for (auto& r : readCsv(text, sep).records) out.push_back(r.fields);
    return out;
}

// Plain splitting without quotes, for lines of the report. An empty line gives no fields, and an
// empty field after a last tab is dropped.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string f;
    while (std::getline(s, f, '\t')) out.push_back(f);
    return out;
}

// The damaged file stands between two good ones, so the test also shows that the tool goes on
// after a failure and still reports it in the exit status.
TEST(PeaksTool, SameTimesAndHeightsAsTheReport) {
    TempDir dir;
    writeRun(dir.file("a.vlm"), {0.3, 0.5, 0.7}, 0.4);
    writeRun(dir.file("b.vlm"), {0.9, 0.25});
    std::ofstream(dir.file("bad.vlm")) << "not a data file";
    const ToolRun run = tool(dir, "peaks a.vlm bad.vlm b.vlm");
    EXPECT_EQ(run.status, 1);  // the damaged file
    EXPECT_NE(run.err.find("bad.vlm"), std::string::npos) << run.err;
    const auto table = rows(run.out);
    // One header, three peaks of a.vlm and two of b.vlm. ASSERT stops the test here, because the
    // code below indexes into these rows.
    ASSERT_EQ(table.size(), 6u) << run.out;
    EXPECT_EQ(table[0], (std::vector<std::string>{"file", "peak", "time_s", "height_A", "area_C"}));
    EXPECT_EQ(run.out.find('\r'), std::string::npos);

    // The report of each file, built as the report dialog builds it.
    const MethodParams params = MethodParams::defaults();
    const ReportAxes axes{timeAxisOrDefault(params), currentAxisOrDefault(params)};
    // Starts past the header and keeps counting across both files, since the table lists them one
    // after the other in argument order.
    std::size_t row = 1;
    for (const char* name : {"a.vlm", "b.vlm"}) {
        auto contents = std::get<DataFileContents>(readDataFile(dir.file(name)));
        std::stringstream report(
            analysePeaks(contents.points.points(), params.currentShift(), axes, PeakSettings{}));
        std::string line;
        for (int k = 0; k < 3; ++k) std::getline(report, line);  // the header lines
        while (std::getline(report, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto fields = splitTabs(line);
            // Catches a report with more peaks than the table before the index is used. The
            // opposite case, table rows without a report line, is caught after the loops.
            ASSERT_LT(row, table.size());
            const auto& ours = table[row++];
            EXPECT_EQ(ours[0], name);
            EXPECT_EQ(ours[1], fields[0]);
            const double t = *parsePlainNumber(ours[2]), h = *parsePlainNumber(ours[3]);
            // The table holds seconds and amperes, the report holds axis units with limited
            // decimals. Dividing by the unit factor and formatting with the axis decimals brings
            // the table's value to the report's text.
            EXPECT_EQ(formatNumber(t / axes.time.unitFactor, 0, axes.time.decimals), fields[1]);
            EXPECT_EQ(formatNumber(h / axes.current.unitFactor, 0, axes.current.decimals),
                      fields[2]);
            // Shortest round-trip text: the double itself comes back.
            EXPECT_EQ(shortestNumber(t), ours[2]);
        }
    }
    EXPECT_EQ(row, table.size());

    const ToolRun json = tool(dir, "peaks b.vlm --json");
    EXPECT_EQ(json.status, 0);
    const auto j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["file"], "b.vlm");
    EXPECT_EQ(j[1]["peak"], 2);
    for (const char* key : {"time_s", "height_A", "area_C"}) EXPECT_TRUE(j[0][key].is_number());
    // Row 4 is the first peak of b.vlm: the header is row 0 and a.vlm takes rows 1 to 3. The
    // comparison is exact, so both forms must carry the same double.
    EXPECT_EQ(*parsePlainNumber(table[4][3]), j[0]["height_A"].get<double>());

    const ToolRun tsv = tool(dir, "peaks b.vlm --tsv");
    EXPECT_EQ(rows(tsv.out, '\t')[0][2], "time_s");
}

// Nothing is written to the directory, so a.vlm and t.csv do not exist either. Status 2 therefore
// shows that a wrong command line takes precedence over a file that cannot be read, which gives 1.
TEST(PeaksTool, UsageErrors) {
    TempDir dir;
    EXPECT_EQ(tool(dir, "peaks").status, 2);
    EXPECT_EQ(tool(dir, "peaks a.vlm --json --tsv").status, 2);
    EXPECT_EQ(tool(dir, "quant").status, 2);
    EXPECT_EQ(tool(dir, "quant t.csv --model cubic").status, 2);
    EXPECT_EQ(tool(dir, "quant t.csv --response width").status, 2);
    const ToolRun missing = tool(dir, "peaks missing.vlm");
    EXPECT_EQ(missing.status, 1);
    // The header is printed even when no file could be read, so a script still gets a well-formed,
    // empty table.
    EXPECT_EQ(missing.out, "file,peak,time_s,height_A,area_C\n");
}

// Many runs, with damaged and missing files among them: the output on
// eight worker threads is the one of a single thread byte for byte, on
// standard output and standard error, with the same exit status.
TEST(PeaksTool, AnyNumberOfWorkersGivesTheSameOutput) {
    TempDir dir;
    std::string files;
    for (int f = 0; f < 120; ++f) {
        const std::string name = "r" + std::to_string(f) + ".vlm";
        std::vector<double> heights;
        for (int p = 0; p < 1 + f % 4; ++p) heights.push_back(0.2 + 0.1 * ((f + p) % 7));
        writeRun(dir.file(name), heights, 0.1 * (f % 5));
        files += " " + name;
        if (f == 40) files += " damaged.vlm";
        if (f == 90) files += " missing.vlm r3.vlm";
    }
    std::ofstream(dir.file("damaged.vlm")) << "not a data file";
    for (const char* format : {"", " --tsv", " --json"}) {
        SCOPED_TRACE(format);
        const ToolRun one = tool(dir, std::string("peaks -j 1") + format + files);
        EXPECT_EQ(one.status, 1);
        EXPECT_NE(one.err.find("damaged.vlm"), std::string::npos) << one.err;
        EXPECT_NE(one.err.find("missing.vlm"), std::string::npos) << one.err;
        EXPECT_LT(one.err.find("damaged.vlm"), one.err.find("missing.vlm")) << one.err;
        for (const char* jobs : {" -j 8", " --jobs 3", ""}) {
            SCOPED_TRACE(jobs);
            const ToolRun many = tool(dir, std::string("peaks") + jobs + format + files);
            EXPECT_EQ(many.status, one.status);
            EXPECT_EQ(many.out, one.out);
            EXPECT_EQ(many.err, one.err);
        }
    }
    // The streamed JSON array is one array of every peak.
    const auto j = nlohmann::json::parse(tool(dir, "peaks --json -j 8" + files).out);
    std::size_t peaks = 0;
    for (int f = 0; f < 120; ++f) peaks += std::size_t(1 + f % 4);
    EXPECT_EQ(j.size(), peaks + 1 + 3 % 4);  // r3.vlm twice
    EXPECT_EQ(tool(dir, "peaks -j 0 r1.vlm").status, 2);

    // quant reads its runs on the workers too; the first damaged run of the
    // table's rows is the one named.
    std::string table = "file,name,role,concentration,injections\n";
    for (int f = 0; f < 60; ++f)
        table += "r" + std::to_string(f) + ".vlm,S" + std::to_string(f) + ",standard," +
                 std::to_string(1 + f % 3) + "," + std::to_string(1 + f % 4) + "\n";
    std::ofstream(dir.file("good.csv")) << table;
    std::ofstream(dir.file("bad.csv"))
        << table << "damaged.vlm,X,sample,,1\nmissing.vlm,Y,sample,,1\n";
    for (const char* csv : {"good.csv", "bad.csv"}) {
        for (const char* format : {"", " --json"}) {
            SCOPED_TRACE(std::string(csv) + format);
            const ToolRun one = tool(dir, std::string("quant -j 1 ") + csv + format);
            const ToolRun many = tool(dir, std::string("quant -j 8 ") + csv + format);
            EXPECT_EQ(one.status, std::string(csv) == "good.csv" ? 0 : 1) << one.err;
            EXPECT_EQ(many.status, one.status);
            EXPECT_EQ(many.out, one.out);
            EXPECT_EQ(many.err, one.err);
        }
    }
    const ToolRun bad = tool(dir, "quant bad.csv");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("damaged.vlm"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.err.find("missing.vlm"), std::string::npos) << bad.err;
}

TEST(QuantTool, TableBesideTheRun) {
    TempDir dir;
    // Standards 0.2, 0.4, 0.6 uA per mg/L-step in triplicate, then two samples.
    writeRun(dir.file("run.vlm"), {0.2, 0.2, 0.2, 0.4, 0.4, 0.4, 0.6, 0.6, 0.6, 0.3, 0.3, 0.5});
    // The file column is empty and the command names no run, so run.vlm is found from the table's
    // name, run.samples.csv. The standards take peaks 1 to 9, Sample A peaks 10 and 11, Sample B
    // peak 12.
    std::ofstream(dir.file("run.samples.csv"))
        << "# unit: mg/L\nfile,name,role,concentration,injections\n"
           ",Std 1,standard,1,3\n,Std 2,standard,2,3\n,Std 3,standard,3,3\n"
           ",\"Sample, A\",sample,,2\n,Sample B,sample,,1\n";
    const ToolRun run = tool(dir, "quant run.samples.csv");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto table = rows(run.out);
    // The header and the two samples; standards get no row of their own.
    ASSERT_EQ(table.size(), 3u) << run.out;
    EXPECT_EQ(table[0],
              (std::vector<std::string>{"name", "injections", "mean_response", "rsd_percent",
                                        "concentration", "ci95_low", "ci95_high", "unit"}));
    EXPECT_EQ(table[1][0], "Sample, A");
    EXPECT_EQ(table[1][1], "2");
    // The standards rise by 0.2 uA per mg/L, so 0.3 uA reads as 0.3 / 0.2 = 1.5 and the 0.5 uA of
    // Sample B as 2.5.
    EXPECT_NEAR(*parsePlainNumber(table[1][4]), 1.5, 0.05);
    EXPECT_NEAR(*parsePlainNumber(table[2][4]), 2.5, 0.05);
    EXPECT_EQ(table[2][3], "");  // one injection: no RSD
    EXPECT_EQ(table[2][7], "mg/L");
    EXPECT_NE(run.err.find("r² = "), std::string::npos);  // the summary

    const ToolRun json = tool(dir, "quant run.samples.csv run.vlm --json --model quadratic");
    ASSERT_EQ(json.status, 0) << json.err;
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["calibration"]["model"], "quadratic");
    EXPECT_TRUE(j["calibration"]["coefficients"].contains("c"));
    EXPECT_TRUE(j["calibration"]["lod"].is_null());
    EXPECT_EQ(j["samples"].size(), 2u);
    for (const char* key : {"name", "injections", "mean_response", "rsd_percent", "concentration",
                            "ci95_low", "ci95_high", "unit"})
        EXPECT_TRUE(j["samples"][0].contains(key)) << key;

    // One injection too many for the run: the line and the column on stderr.
    std::ofstream(dir.file("long.samples.csv"))
        << "file,name,role,concentration,injections\n"
           "run.vlm,Std 1,standard,1,3\nrun.vlm,Std 2,standard,2,3\nrun.vlm,Std 3,standard,3,3\n"
           "run.vlm,A,sample,,4\n";
    const ToolRun bad = tool(dir, "quant long.samples.csv");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("long.samples.csv: line 5, column injections: run.vlm has 12 peaks"),
              std::string::npos)
        << bad.err;
    // No partial table is left on standard output when the quantitation fails.
    EXPECT_EQ(bad.out, "");

    std::ofstream(dir.file("typo.csv"))
        << "file,name,role,concentration,injections\n,S,standrad,1,1\n";
    const ToolRun typo = tool(dir, "quant typo.csv run.vlm");
    EXPECT_EQ(typo.status, 1);
    EXPECT_NE(typo.err.find("typo.csv: line 2, column role: unknown role 'standrad'"),
              std::string::npos)
        << typo.err;
}

// Inputs a script may hand over by mistake: each is named with the reason
// and ends with status 1, never with an abort or a misleading message.
TEST(QuantTool, TablesThatCannotBeRead) {
    TempDir dir;
    writeRun(dir.file("run.vlm"), {0.2, 0.4, 0.6, 0.3});
    std::filesystem::create_directory(dir.file("folder.csv"));
    // As long as a device or an endless pipe would be: more than is ever read.
    std::ofstream(dir.file("huge.csv")).close();
    std::filesystem::resize_file(dir.file("huge.csv"), 17u << 20);
    struct Case {
        const char* table;
        std::string message;
    };
    // A FIFO nobody writes to and a device are refused before a byte is
    // read: the tool neither waits for a writer nor reads an endless input.
    WriterlessFifo fifo(dir.file("fifo.csv"));
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.csv"));
    const Case cases[] = {
        {"folder.csv", "folder.csv: this is a directory"},
        {"huge.csv", "huge.csv: the table is longer than 16 MiB"},
        {"missing.csv", "missing.csv: No such file or directory"},
        {"fifo.csv", "fifo.csv: this is a FIFO, not an ordinary file"},
        {"zero.csv", "zero.csv: this is a character device, not an ordinary file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const ToolRun run = tool(dir, std::string("quant ") + c.table + " run.vlm");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fifo.readerWaited());
}

// File names and table texts are bytes; JSON needs UTF-8. A byte that is
// not UTF-8 becomes U+FFFD, and the rest of the output is as usual.
TEST(QuantTool, JsonOfNamesThatAreNotUtf8) {
    TempDir dir;
    // The hex escape ends at the dot, which is no hex digit. The byte 0xFF occurs in no UTF-8
    // text.
    const std::string run = "run\xff.vlm";
    writeRun(dir.file(run), {0.2, 0.4, 0.6, 0.3});
    const ToolRun peaks = tool(dir, "peaks --json '" + run + "'");
    ASSERT_EQ(peaks.status, 0) << peaks.err;
    const auto p = nlohmann::json::parse(peaks.out);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0]["file"], "run\xEF\xBF\xBD.vlm");

    std::ofstream(dir.file("t.csv")) << "file,name,role,concentration,injections\n"
                                        ",S1,standard,1,1\n,S2,standard,2,1\n,S3,standard,3,1\n"
                                        ",Probe \xfc,sample,,1\n";
    const ToolRun quant = tool(dir, "quant t.csv '" + run + "' --json");
    ASSERT_EQ(quant.status, 0) << quant.err;
    const auto q = nlohmann::json::parse(quant.out);
    EXPECT_EQ(q["samples"][0]["name"], "Probe \xEF\xBF\xBD");
    EXPECT_EQ(q["calibration"]["residuals"][0]["name"], "S1");
}

// The JSON forms give every number as the same text as the CSV forms.
TEST(QuantTool, JsonNumbersAreTheCsvTexts) {
    TempDir dir;
    writeRun(dir.file("run.vlm"), {0.2, 0.2, 0.4, 0.4, 0.6, 0.6, 0.3, 0.31}, 0.3);
    const ToolRun csv = tool(dir, "peaks run.vlm");
    const ToolRun json = tool(dir, "peaks run.vlm --json");
    ASSERT_EQ(json.status, 0) << json.err;
    const auto table = rows(csv.out);
    ASSERT_EQ(table.size(), 9u) << csv.out;
    for (std::size_t r = 1; r < table.size(); ++r) {
        for (std::size_t c = 2; c < 5; ++c) {
            // The character after the number belongs to the search: without it 1.2 would also be
            // found inside 1.25. A comma follows a member in the middle of an object, a newline
            // the last one.
            const std::string pair = "\"" + table[0][c] + "\": " + table[r][c] + ",";
            const std::string last = "\"" + table[0][c] + "\": " + table[r][c] + "\n";
            EXPECT_TRUE(json.out.find(pair) != std::string::npos ||
                        json.out.find(last) != std::string::npos)
                << pair;
        }
    }

    std::ofstream(dir.file("run.samples.csv"))
        << "file,name,role,concentration,injections\n"
           ",S1,standard,1,2\n,S2,standard,2,2\n,S3,standard,3,2\n,A,sample,,2\n";
    const ToolRun results = tool(dir, "quant run.samples.csv");
    const ToolRun resultsJson = tool(dir, "quant run.samples.csv --json");
    ASSERT_EQ(resultsJson.status, 0) << resultsJson.err;
    const auto sample = rows(results.out);
    ASSERT_EQ(sample.size(), 2u) << results.out;
    // Columns 2 to 6 are the numbers from mean_response to ci95_high. A comma alone is enough
    // here, as none of them is expected to be the last member of its object.
    for (std::size_t c = 2; c < 7; ++c) {
        const std::string pair = "\"" + sample[0][c] + "\": " + sample[1][c] + ",";
        EXPECT_NE(resultsJson.out.find(pair), std::string::npos) << pair;
    }
}

// A run named by different texts is one run: its peaks are handed out once,
// in the order of the rows, whichever text a row uses.
TEST(QuantTool, OneRunNamedInTwoWays) {
    TempDir dir;
    // Eight peaks for four rows of two. Were the three ways of naming the run taken as different
    // runs, each would start again at peak 1.
    writeRun(dir.file("run.vlm"), {0.2, 0.2, 0.4, 0.4, 0.6, 0.6, 0.3, 0.3});
    std::ofstream(dir.file("run.samples.csv"))
        << "file,name,role,concentration,injections\n"
           ",S1,standard,1,2\nrun.vlm,S2,standard,2,2\n./run.vlm,S3,standard,3,2\n"
           ",A,sample,,2\n";
    const ToolRun run = tool(dir, "quant run.samples.csv --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto j = nlohmann::json::parse(run.out);
    const auto& standards = j["calibration"]["residuals"];
    ASSERT_EQ(standards.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(standards[k]["peak"], k + 1) << k;
    EXPECT_NEAR(j["samples"][0]["concentration"].get<double>(), 1.5, 0.05);

    // Named one way too often: the peaks run out at the row that asks for more.
    std::ofstream(dir.file("twice.csv")) << "file,name,role,concentration,injections\n"
                                            "run.vlm,S1,standard,1,6\n./run.vlm,S2,standard,2,3\n";
    // The first row takes peaks 1 to 6, so the second, asking for three, needs 7 to 9 of 8. The
    // count carries over although the rows write the name differently.
    const ToolRun twice = tool(dir, "quant twice.csv");
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("line 3, column injections: run.vlm has 8 peaks; this row needs "
                             "peaks 7 to 9"),
              std::string::npos)
        << twice.err;
}

}  // namespace
