// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool dump, export, import and info, run as a user's script would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "../files/andi_test_file.h"
#include "../files/test_dir.h"
#include "core/units.h"
#include "files/csv_export.h"
#include "files/data_file.h"
#include "files/measurement_description.h"
#include "files/recovery_journal.h"
#include "files/text_export.h"

namespace velmor {
namespace {

using testing::readAll;
using testing::TestDir;
using testing::writeAll;

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Standard output goes to a file, or to `stdoutTo` when given. A command that
// hangs is ended after 20 s (exit status 124).
ToolRun tool(const TestDir& dir, const std::string& args, const std::string& stdoutTo = "") {
    const std::string out = dir.file(".stdout"), err = dir.file(".stderr");
    const std::string cmd = "cd '" + dir.path() +
                            "' && timeout 20 '" VELMOR_BIN_DIR "/velmor-tool' " + args + " >'" +
                            (stdoutTo.empty() ? out : stdoutTo) + "' 2>'" + err + "'";
    const int st = std::system(cmd.c_str());
    ToolRun run{WIFEXITED(st) ? WEXITSTATUS(st) : -1, readAll(out), readAll(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

MethodParams describedParams() {
    MethodParams m = MethodParams::defaults();
    m.setTimeMaxText("2 min");
    m.setCurrentMinText("-50");
    m.setCurrentMaxText("500 nA");
    m.setCurrentShift(roundReal6(1.5e-9));
    m.setPeriod(0.5);
    m.setDescriptionLine(2, "Caf\xE9 sample");  // Windows-1252 e acute
    m.setDescriptionLine(9, "sixth note");
    return m;
}

PointCollection threePoints() {
    PointCollection c;
    c.append({0.0, roundReal6(1.25e-7)});
    c.append({0.5, roundReal6(-3.0e-9)});
    c.append({roundReal6(1.1), roundReal6(2.0e-7)});
    return c;
}

class FilesTool : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(writeDataFile(dir.file("run.vlm"), threePoints(), describedParams()));
    }
    TestDir dir;
};

TEST_F(FilesTool, DumpGivesHeaderPointsAndMethodExactly) {
    const auto run = tool(dir, "dump run.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["Count"], 4);
    EXPECT_EQ(j["Limit"], 16350);
    EXPECT_EQ(j["Delta"], 0);
    ASSERT_EQ(j["points"].size(), 3u);
    const auto points = threePoints();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(j["points"][i][0].get<double>(), points[i].time) << i;
        EXPECT_EQ(j["points"][i][1].get<double>(), points[i].current) << i;
    }
    EXPECT_EQ(j["method"]["CurrentMaxText"], "500 nA");
    EXPECT_EQ(j["method"]["CurrentShift"].get<double>(), roundReal6(1.5e-9));
    EXPECT_EQ(j["method"]["MeasurementDescription"][2], "Caf\u00e9 sample");
    EXPECT_EQ(run.out.find("\"Count\""), run.out.find('"')) << "header words come first";
}

TEST_F(FilesTool, ExportIsWhatTheWindowWrites) {
    const MethodParams m = describedParams();
    const std::string expected =
        formatTextExport(threePoints(), m, *parseTimeRange(m), *parseCurrentRange(m));
    auto run = tool(dir, "export run.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(expected.find("[min]\t[nA]"), std::string::npos);

    run = tool(dir, "export run.vlm out.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readAll(dir.file("out.txt")), expected);
}

TEST_F(FilesTool, ExportCsvWritesTheCsvOfTheStoredSamples) {
    const std::string expected = formatCsvExport(threePoints(), describedParams());
    auto run = tool(dir, "export --csv run.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    // The stored values (rounded to the file's 6-byte reals), shortest texts.
    EXPECT_NE(expected.find("\ntime_s,current_A\n0,"), std::string::npos) << expected;
    EXPECT_NE(expected.find("\n0.5,"), std::string::npos) << expected;

    run = tool(dir, "export run.vlm out.csv --csv");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readAll(dir.file("out.csv")), expected);
    // The text export beside it is untouched by the option.
    run = tool(dir, "export run.vlm");
    const MethodParams m = describedParams();
    EXPECT_EQ(run.out,
              formatTextExport(threePoints(), m, *parseTimeRange(m), *parseCurrentRange(m)));
}

TEST_F(FilesTool, ExportWithBrokenAxisTextsUsesTheDefaultAxes) {
    MethodParams m = describedParams();
    m.setTimeMaxText("soon");
    m.setCurrentMaxText("500 nA");
    ASSERT_FALSE(writeDataFile(dir.file("odd.vlm"), threePoints(), m));
    const auto run = tool(dir, "export odd.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              formatTextExport(threePoints(), m, AxisRange::defaultTime(), *parseCurrentRange(m)));
    EXPECT_NE(run.err.find("odd.vlm: the time axis"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("current axis"), std::string::npos) << run.err;
}

TEST_F(FilesTool, ImportReadsTwoColumnTextWithItsSeparators) {
    writeAll(dir.file("in.txt"),
             "# exported by another instrument\r\n"
             "\r\n"
             "0\t1.25e-7\r\n"
             "  0.5   -3E-9\r\n"
             "# a comment between samples\n"
             "1.1, 2.0e-7\n"
             "1.1,2.5e-7");  // equal times are not backwards; no newline at the end
    auto run = tool(dir, "import in.txt new.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    auto read = readDataFile(dir.file("new.vlm"));
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(read));
    const auto& c = std::get<DataFileContents>(read);
    PointCollection expected = threePoints();
    expected.append({roundReal6(1.1), roundReal6(2.5e-7)});
    EXPECT_EQ(c.points, expected);
    EXPECT_EQ(c.method.params, MethodParams::defaults());

    run = tool(dir, "import in.txt new2.vlm --params run.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    read = readDataFile(dir.file("new2.vlm"));
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(read));
    EXPECT_EQ(std::get<DataFileContents>(read).method.params, describedParams());
}

TEST_F(FilesTool, ImportRefusesBadTextWithItsLineAndWritesNothing) {
    std::string tooMany;
    for (int i = 0; i <= 16300; ++i) tooMany += std::to_string(i) + " 1e-9\n";
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"non-numeric current", "0 1e-9\n# note\n1 abc\n",
         "in.txt:3: the current \"abc\" is not a number"},
        {"non-numeric time", "x 1e-9\n", "in.txt:1: the time \"x\" is not a number"},
        {"not a finite number", "0 nan\n", "in.txt:1: the current \"nan\" is not a number"},
        {"current too large to store", "0 1e-9\n1 -2e38\n",
         "in.txt:2: the current \"-2e38\" is too large"},
        {"time too large to store", "1e300 1e-9\n", "in.txt:1: the time \"1e300\" is too large"},
        {"decimal comma", "0,5 1e-9\n", "in.txt:1: expected two fields"},
        {"one field", "0 1e-9\n1\n", "in.txt:2: expected two fields"},
        {"three fields", "0 1e-9 7\n", "in.txt:1: expected two fields"},
        {"two commas", "0,,1e-9\n", "in.txt:1: expected two fields"},
        {"time goes back", "0 0\n2 0\n1.5 0\n", "in.txt:3: the time 1.5 s lies before"},
        {"too many samples", tooMany, "in.txt:16301: more than 16300 samples"},
        {"no line ends", "0 1e-9\n" + std::string(70000, '7'),
         "in.txt:2: the line is longer than 65536 characters"},
    };
    for (const auto& c : cases) {
        writeAll(dir.file("in.txt"), c.text);
        const auto run = tool(dir, "import in.txt out.vlm");
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.vlm"))) << c.name;
    }
    // Exactly the point limit is fine.
    tooMany.erase(tooMany.rfind("16300 "));
    writeAll(dir.file("in.txt"), tooMany);
    EXPECT_EQ(tool(dir, "import in.txt out.vlm").status, 0);
    EXPECT_EQ(readAll(dir.file("out.vlm")).size(), dataFileSize(kPointLimit));
}

// The ANDI file of a run, as a netCDF reader that Velmor did not write
// (the library's ncdump) sees it.
TEST_F(FilesTool, ExportAndiOpensInAnotherNetcdfReader) {
    const auto run = tool(dir, "export --andi run.vlm out.cdf");
    ASSERT_EQ(run.status, 0) << run.err;
    if (std::system("command -v ncdump >/dev/null") != 0) GTEST_SKIP() << "ncdump is not installed";
    const std::string listing = dir.file("listing.txt");
    ASSERT_EQ(std::system(("ncdump '" + dir.file("out.cdf") + "' >'" + listing + "'").c_str()), 0);
    const std::string cdl = readAll(listing);
    for (const char* line :
         {"point_number = 3 ;", "float ordinate_values(point_number) ;",
          "float raw_data_retention(point_number) ;", "float actual_sampling_interval ;",
          "float actual_run_time_length ;", "float actual_delay_time ;",
          "float detector_maximum_value ;", "float detector_minimum_value ;",
          ":dataset_completeness = \"C1+C2\" ;", ":detector_unit = \"A\" ;",
          ":retention_unit = \"seconds\" ;", ":sample_name = \"Caf\xC3\xA9 sample\" ;",
          "raw_data_retention = 0, 0.5, 1.1 ;", "actual_sampling_interval = 0.5 ;",
          "actual_run_time_length = 1.1 ;"})
        EXPECT_NE(cdl.find(line), std::string::npos) << line << "\n" << cdl;
    // The currents with the shift of 1.5 nA added.
    EXPECT_NE(cdl.find("ordinate_values = 1.265e-07, -1.5e-09, 2.015e-07 ;"), std::string::npos)
        << cdl;
    // One peak on the run's axis of 500 nA: the last sample, above the cut-off level.
    EXPECT_NE(cdl.find("peak_number = 1 ;"), std::string::npos) << cdl;
    EXPECT_NE(cdl.find("peak_retention_time = 1.1 ;"), std::string::npos) << cdl;
}

// The README's Python example, run with SciPy's netCDF reader (written
// independently of the netCDF C library) on a file the tool wrote.
TEST_F(FilesTool, TheReadmesPythonExampleReadsTheAndiFile) {
    if (std::system("/usr/bin/python3 -c 'import scipy.io' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-scipy is not installed";
    const std::string readme = readAll(VELMOR_SOURCE_DIR "/README.md");
    const auto begin = readme.find("```python\n");
    ASSERT_NE(begin, std::string::npos);
    const auto end = readme.find("```\n", begin + 10);
    writeAll(dir.file("example.py"), readme.substr(begin + 10, end - begin - 10));
    ASSERT_EQ(tool(dir, "export --andi run.vlm run.cdf").status, 0);
    const std::string out = dir.file("example.txt");
    ASSERT_EQ(
        std::system(
            ("cd '" + dir.path() + "' && /usr/bin/python3 example.py >'" + out + "' 2>&1").c_str()),
        0)
        << readAll(out);
    const std::string printed = readAll(out);
    EXPECT_NE(printed.find("Caf\xC3\xA9 sample"), std::string::npos) << printed;
    EXPECT_NE(printed.find("3 samples, 1.1 s"), std::string::npos) << printed;
    EXPECT_NE(printed.find("   1      1.10       201.50"), std::string::npos) << printed;
}

TEST_F(FilesTool, ImportChoosesTheReaderByContent) {
    // Velmor's CSV export comes back as the same samples and parameters.
    ASSERT_EQ(tool(dir, "export --csv run.vlm run.csv").status, 0);
    auto run = tool(dir, "import run.csv back.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    auto back = std::get<DataFileContents>(readDataFile(dir.file("back.vlm")));
    EXPECT_EQ(back.points, threePoints());
    const MethodParams& p = back.method.params;
    EXPECT_EQ(p.currentShift(), describedParams().currentShift());
    EXPECT_EQ(p.period(), 0.5);
    EXPECT_EQ(p.timeMaxText(), "2 min");
    EXPECT_EQ(p.currentMinText(), "-50");
    EXPECT_EQ(p.descriptionLine(MeasurementDescription::kName), "Caf\xE9 sample");
    EXPECT_EQ(p.descriptionLine(MeasurementDescription::kFirstNote), "sixth note");

    // An ANDI file is read whatever its name; a headed CSV by its columns.
    ASSERT_EQ(tool(dir, "export --andi run.vlm trace.dat").status, 0);
    run = tool(dir, "import trace.dat andi.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::get<DataFileContents>(readDataFile(dir.file("andi.vlm"))).points.size(), 3u);
    writeAll(dir.file("table.csv"), "Signal;Time\n1e-9;0\n3e-9;1\n");
    run = tool(dir, "import table.csv table.vlm --time-column Time --current-column 1");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::get<DataFileContents>(readDataFile(dir.file("table.vlm"))).points[1],
              (DataPoint{1.0, roundReal6(3e-9)}));
}

TEST_F(FilesTool, RefusedImportsLeaveTheOutputAsItWas) {
    testing::ForeignAndi volts;
    volts.ordinate = {0.1f, 0.2f};
    volts.detectorUnit = "V";
    const std::string voltFile = testing::writeForeignAndi(dir, volts);
    testing::ForeignAndi many;
    many.ordinate = {1};
    many.pointDimension = kPointLimit + 1;
    const std::string manyFile = testing::writeForeignAndi(dir, many);
    struct Case {
        const char* name;
        std::string bytes;
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"a text named .cdf", "0 1e-9\n", "import in.cdf out.vlm", 1,
         "in.cdf: not an ANDI chromatography file: it does not start with the netCDF signature"},
        {"damaged", voltFile.substr(0, voltFile.size() - 5), "import in.dat out.vlm", 1,
         "in.dat: the netCDF file is damaged"},
        {"more samples than a run holds", manyFile, "import in.cdf out.vlm", 1,
         "in.cdf: the file holds 16301 samples; a measuring-data file holds at most 16300; "
         "nothing written"},
        {"volts without a scale", voltFile, "import in.cdf out.vlm", 1,
         "the detector unit \"V\" is not a current (A, mA, uA, nA, pA); give --scale F"},
        {"a scale of 0", voltFile, "import in.cdf out.vlm --scale 0", 2,
         "--scale must be a number other than 0"},
        {"a scale for a text", "0 1e-9\n", "import in.txt out.vlm --scale 2", 1,
         "--scale is for ANDI files"},
        {"one column named", "t,I\n0,1\n", "import in.txt out.vlm --time-column t", 2,
         "--time-column and --current-column go together"},
    };
    writeAll(dir.file("out.vlm"), "an older file");
    for (const Case& c : cases) {
        for (const char* name : {"in.cdf", "in.dat", "in.txt"}) writeAll(dir.file(name), c.bytes);
        const auto run = tool(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(readAll(dir.file("out.vlm")), "an older file") << c.name;
    }
    // With the scale, volts are read as amperes.
    writeAll(dir.file("in.cdf"), voltFile);
    ASSERT_EQ(tool(dir, "import in.cdf out.vlm --scale 1e-6").status, 0);
    EXPECT_EQ(std::get<DataFileContents>(readDataFile(dir.file("out.vlm"))).points[1].current,
              roundReal6(double(0.2f) * 1e-6));
}

TEST_F(FilesTool, InfoSummarisesTheFile) {
    const auto run = tool(dir, "info run.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* part : {"Samples:         3", "Duration:        1.1 s", "-3e-09 A to 2e-07 A",
                             "\"2 min\"", "\"500 nA\"", "Period:          0.5 s",
                             "Name:            Caf\u00e9 sample", "Note 6:          sixth note"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

// Every command refuses a damaged or missing file the same way: the file
// and the problem on stderr, exit status 1; bad usage is status 2.
TEST_F(FilesTool, DamagedInputIsNamedWithItsProblem) {
    std::string cut = readAll(dir.file("run.vlm"));
    cut.resize(30);
    writeAll(dir.file("cut.vlm"), cut);
    writeAll(dir.file("text.vlm"), "Velmor\r\n");
    writeAll(dir.file("in.txt"), "0 1e-9\n");
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"dump cut.vlm", "cut.vlm: the file ends early"},
        {"export cut.vlm out.txt", "cut.vlm: the file ends early"},
        {"info text.vlm", "text.vlm: not a measuring-data file"},
        {"dump missing.vlm", "missing.vlm: No such file or directory"},
        {"import missing.txt out.vlm", "missing.txt: No such file or directory"},
        {"import run.vlm out.vlm --params text.vlm", "text.vlm: not a measuring-data file"},
        // A target in a directory that does not exist is no full disk.
        {"import in.txt /no/such/dir/out.vlm",
         "/no/such/dir/out.vlm: the directory /no/such/dir does not exist"},
        {"export run.vlm /no/such/dir/out.txt",
         "/no/such/dir/out.txt: the directory /no/such/dir does not exist"},
    };
    for (const auto& c : cases) {
        const auto run = tool(dir, c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.args;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.vlm")));
    EXPECT_EQ(tool(dir, "dump").status, 2);
    EXPECT_EQ(tool(dir, "import only-one.txt").status, 2);
}

// A FIFO that nobody writes to, a device or a directory is refused at once by
// every reader, the data file, velmor.ini and the text to import alike: no
// command waits for a writer.
TEST_F(FilesTool, ReadersRefuseWhatIsNotAnOrdinaryFile) {
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    writeAll(dir.file("in.txt"), "0 1e-9\n");
    std::filesystem::create_directory(dir.file("adir"));
    const char* fifo = "fifo: this is a FIFO, not an ordinary file";
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"dump fifo", fifo},
        {"info fifo", fifo},
        {"export fifo out.txt", fifo},
        {"report fifo", fifo},
        {"valves fifo", fifo},
        {"config fifo", fifo},
        {"import fifo out.vlm", fifo},
        {"import in.txt out.vlm --params fifo", fifo},
        {"dump /dev/zero", "/dev/zero: this is a character device, not an ordinary file"},
        {"import adir out.vlm", "adir: this is a directory, not a file"},
    };
    for (const auto& c : cases) {
        const auto run = tool(dir, c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    }
    // velmor.ini of the current directory is read the same way.
    std::filesystem::rename(dir.file("fifo"), dir.file("velmor.ini"));
    for (const char* args : {"config", "report run.vlm"}) {
        const auto run = tool(dir, args);
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_NE(run.err.find("velmor.ini: cannot read: this is a FIFO"), std::string::npos)
            << args << ": " << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.vlm")));
}

// An output that is one of the inputs (by name, a symbolic link or a hard
// link) is refused before anything is written: the measurement stays.
TEST_F(FilesTool, AnOutputThatIsAnInputIsRefused) {
    const std::string original = readAll(dir.file("run.vlm"));
    writeAll(dir.file("in.txt"), "0 1e-9\n");
    std::filesystem::create_symlink("run.vlm", dir.file("link.vlm"));
    std::filesystem::create_hard_link(dir.file("run.vlm"), dir.file("hard.vlm"));
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"export run.vlm run.vlm", "run.vlm: this is the same file as run.vlm"},
        {"export link.vlm run.vlm", "run.vlm: this is the same file as link.vlm"},
        {"export run.vlm hard.vlm", "hard.vlm: this is the same file as run.vlm"},
        {"import in.txt in.txt", "in.txt: this is the same file as in.txt"},
        {"import in.txt link.vlm --params run.vlm", "link.vlm: this is the same file as run.vlm"},
    };
    for (const auto& c : cases) {
        const auto run = tool(dir, c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
        EXPECT_EQ(readAll(dir.file("run.vlm")), original) << c.args;
        EXPECT_EQ(readAll(dir.file("in.txt")), "0 1e-9\n") << c.args;
    }
}

// recover writes the journal's run as the file Save writes of it, and the
// journal goes once the file is there (unless --keep).
TEST_F(FilesTool, RecoverWritesTheJournalsRunAsSaveWould) {
    RecoveryJournal journal(dir.file("data"));
    ASSERT_FALSE(journal.begin(MethodParams::defaults(), {"2026.12.24", "9:05:03", 0}, 0));
    journal.setMethod(describedParams());
    const PointCollection points = threePoints();
    ASSERT_FALSE(journal.flush(points, 500));
    const std::string path = journal.path();
    std::filesystem::rename(path, dir.file("j.vlj"));
    const std::string journalBytes = readAll(dir.file("j.vlj"));
    const auto bytes = encodeDataFile(points, describedParams());
    const std::string expected(bytes.begin(), bytes.end());

    auto run = tool(dir, "recover j.vlj out.vlm --keep");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "out.vlm: 3 points of the run from 2026.12.24 9:05:03\n");
    EXPECT_EQ(readAll(dir.file("out.vlm")), expected);
    EXPECT_TRUE(std::filesystem::exists(dir.file("j.vlj")));

    run = tool(dir, "recover j.vlj j.vlj");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("this is the same file as j.vlj"), std::string::npos) << run.err;

    run = tool(dir, "recover j.vlj again.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readAll(dir.file("again.vlm")), expected);
    EXPECT_FALSE(std::filesystem::exists(dir.file("j.vlj")));

    // Both copies of the header damaged: the samples (and the method
    // recorded later), with a word on what was lost.
    std::string damaged = journalBytes;
    const std::size_t header =
        12 + (std::size_t(std::uint8_t(damaged[4])) | std::size_t(std::uint8_t(damaged[5])) << 8);
    damaged[40] = char(damaged[40] ^ 0x10);
    damaged[header + 40] = char(damaged[header + 40] ^ 0x10);
    writeAll(dir.file("j.vlj"), damaged);
    run = tool(dir, "recover j.vlj lost.vlm");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "lost.vlm: 3 points of the run\n");
    EXPECT_EQ(run.err, std::string("velmor-tool: ") + kHeaderLostNote + "\n");
    EXPECT_EQ(readAll(dir.file("lost.vlm")), expected);

    run = tool(dir, "recover run.vlm x.vlm");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("run.vlm: not a recovery journal"), std::string::npos) << run.err;
}

// Output that cannot be written (a full disk behind standard output) is a
// failure, never a silent success.
TEST_F(FilesTool, StandardOutputThatCannotBeWrittenFails) {
    for (const char* args : {"dump run.vlm", "info run.vlm", "export run.vlm"}) {
        const auto run = tool(dir, args, "/dev/full");
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_EQ(run.err, "velmor-tool: cannot write to standard output\n") << args;
    }
}

}  // namespace
}  // namespace velmor
