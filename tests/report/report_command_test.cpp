// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool report, run as a user's script would: the settings from the
// options, else velmor.ini in the current directory, else the defaults.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/configuration.h"
#include "core/real6.h"
#include "files/data_file.h"
#include "report/peak_report.h"

using namespace velmor;

namespace {

// Each test runs the built velmor-tool through the shell and compares its exit status and standard
// output with what the library gives in-process. A test makes a Dir, writes a data file into it
// and calls tool(), which changes into that directory first, so a velmor.ini written there is the
// one in the current directory. expected() runs the same analysis on the same points, so these
// comparisons show which settings, axes and shift reached it. The literal texts pin the output
// format itself.
class Dir {
  public:
    Dir() {
        // mkdtemp replaces the six X characters in its argument, so the template has to be a
        // writable string.
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "velmor-report-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~Dir() {
        // With an error_code, remove_all reports a failed clean-up there instead of throwing out
        // of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

struct ToolRun {
    int status;
    std::string out;
};

ToolRun tool(const Dir& dir, const std::string& args) {
    // args goes to the shell unquoted, so it splits into words and '' arrives as an empty
    // argument. Standard error is dropped; out holds only the report.
    const std::string cmd = "cd '" + dir.path() + "' && '" VELMOR_BIN_DIR "/velmor-tool' report " +
                            args + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int st = ::pclose(p);
    // -1 stands for a command that did not exit normally; it matches none of the codes 0, 1 and 2
    // expected below.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// Two peaks, the second one sharp, at one sample per second (microamperes).
PointCollection twoPeaks() {
    const double y[] = {0, 0.1, 0.4, 0.8, 0.5, 0.2, 0, 0, 0, 0.3, 0.9, 0.4, 0, 0, 0};
    PointCollection points;
    // The index is the time in seconds. The file and expected() both start from these rounded
    // currents.
    for (int k = 0; k < 15; ++k) points.append({double(k), roundReal6(y[k] * 1e-6)});
    return points;
}

MethodParams method(const char* currentMax = "1 uA", double shift = 0.0) {
    MethodParams m = MethodParams::defaults();
    m.setCurrentMaxText(currentMax);
    m.setCurrentShift(shift);
    return m;
}

void writeFile(const std::string& path, const PointCollection& points, const MethodParams& m) {
    const auto bytes = encodeDataFile(points, m);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string expected(const PointCollection& points, const MethodParams& m, PeakSettings s) {
    const ReportAxes axes{timeAxisOrDefault(m), currentAxisOrDefault(m)};
    return analysePeaks(points.points(), m.currentShift(), axes, s);
}

void writeSettings(const Dir& dir, double width, double cutOff, std::int16_t height) {
    Configuration config = Configuration::defaults();
    config.settings.setPeakWidth(width);
    config.settings.setCutOffLevel(cutOff);
    config.settings.setPeakHeightMethod(height);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_FALSE(writeConfiguration(config, dir.path()));
}

}  // namespace

TEST(ReportCommand, PrintsTheReportTextWithDefaultSettings) {
    Dir dir;
    writeFile(dir.file("run.vlm"), twoPeaks(), method());
    const ToolRun r = tool(dir, "run.vlm");
    ASSERT_EQ(r.status, 0);
    // Written out by hand, since expected() would follow a change of format. The tops are y[3] =
    // 0.8 and y[10] = 0.9, hence the times 3.0 and 10.0.
    EXPECT_EQ(r.out,
              "Peak\tTime\tHeight\tArea\r\n"
              "number\t[s]\t[uA]\t[uC]\r\n"
              "---------\t---------\t---------\t---------\r\n"
              "1\t3.0\t0.800\t1.950\r\n"
              "2\t10.0\t0.900\t1.700\r\n");
    EXPECT_EQ(r.out, expected(twoPeaks(), method(), PeakSettings{}));
}

TEST(ReportCommand, OptionsThenVelmorIniThenDefaults) {
    Dir dir;
    writeFile(dir.file("run.vlm"), twoPeaks(), method());
    struct Case {
        bool ini;
        const char* args;
        // In the order width, cut-off, height method: 980 for maximum, 981 for calculated.
        PeakSettings settings;
    } cases[] = {
        {false, "--width 2.5 --cutoff 50 --height calculated run.vlm", {2.5, 50, 981}},
        {false, "--height calculated run.vlm", {10, 10, 981}},
        {false, "--width 1e0 run.vlm", {1, 10, 980}},
        {true, "run.vlm", {4, 20, 981}},
        {true, "--height maximum run.vlm", {4, 20, 980}},
        {true, "--cutoff 0.5 run.vlm", {4, 0.5, 981}},
    };
    for (const auto& c : cases) {
        // Removes what an earlier case wrote; a missing file is no error here.
        std::filesystem::remove(dir.file("velmor.ini"));
        if (c.ini) writeSettings(dir, 4.0, 20.0, 981);
        const ToolRun r = tool(dir, c.args);
        ASSERT_EQ(r.status, 0) << c.args;
        EXPECT_EQ(r.out, expected(twoPeaks(), method(), c.settings)) << c.args;
    }
    // the cases above differ from one another
    EXPECT_NE(expected(twoPeaks(), method(), {4, 20, 981}),
              expected(twoPeaks(), method(), {4, 20, 980}));
    // If both widths gave one report, the --width case would pass even with the option ignored.
    EXPECT_NE(expected(twoPeaks(), method(), {10, 10, 980}),
              expected(twoPeaks(), method(), {1, 10, 980}));
}

TEST(ReportCommand, AxesAndShiftComeFromTheFile) {
    Dir dir;
    // a 500 nA axis gives nA and nC; the shift lifts the baseline into the peaks
    const MethodParams nano = method("500 nA", roundReal6(0.2e-6));
    writeFile(dir.file("nano.vlm"), twoPeaks(), nano);
    const ToolRun r = tool(dir, "nano.vlm");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("number\t[s]\t[nA]\t[nC]\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out, expected(twoPeaks(), nano, PeakSettings{}));
    // The same axis without the shift must give another report, which proves that the shift is
    // read from the file.
    EXPECT_NE(r.out, expected(twoPeaks(), method("500 nA"), PeakSettings{}));

    // texts that do not parse give the default axes
    MethodParams broken = method("lots");
    broken.setTimeMaxText("100");
    writeFile(dir.file("broken.vlm"), twoPeaks(), broken);
    const ToolRun b = tool(dir, "broken.vlm");
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(b.out, expected(twoPeaks(), method(), PeakSettings{}));
}

TEST(ReportCommand, EmptyFileHasNoData) {
    Dir dir;
    writeFile(dir.file("empty.vlm"), PointCollection(), method());
    const ToolRun r = tool(dir, "empty.vlm");
    EXPECT_EQ(r.status, 0);
    // An empty run is a valid result: exit 0, and the text has no line end.
    EXPECT_EQ(r.out, "No data for analysis");
}

TEST(ReportCommand, BadSettingsAreUsageErrors) {
    Dir dir;
    writeFile(dir.file("run.vlm"), twoPeaks(), method());
    // run.vlm exists, so the settings alone cause the failure; the last two entries name no file
    // at all.
    for (const char* args :
         {"--width 0 run.vlm", "--width -1 run.vlm", "--width abc run.vlm", "--width '' run.vlm",
          "--width 1,5 run.vlm", "--cutoff 0 run.vlm", "--cutoff -5 run.vlm",
          "--cutoff 1e99 run.vlm", "--height median run.vlm", "", "--width 5"}) {
        const ToolRun r = tool(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

TEST(ReportCommand, FileProblemsFailWithExitOne) {
    Dir dir;
    EXPECT_EQ(tool(dir, "missing.vlm").status, 1);
    std::ofstream(dir.file("junk.vlm"), std::ios::binary) << "not a data file";
    EXPECT_EQ(tool(dir, "junk.vlm").status, 1);

    // a velmor.ini that cannot be read is reported, unless the options give everything
    writeFile(dir.file("run.vlm"), twoPeaks(), method());
    // Written only now, so that the two failures above come from the data file and not from the
    // settings.
    std::ofstream(dir.file("velmor.ini"), std::ios::binary) << "short";
    EXPECT_EQ(tool(dir, "run.vlm").status, 1);
    EXPECT_EQ(tool(dir, "--width 10 --cutoff 10 --height maximum run.vlm").status, 0);
}
