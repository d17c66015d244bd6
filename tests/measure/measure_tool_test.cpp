// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool measure with the simulated instrument: a headless run of the
// default method on the virtual clock, and the failures it reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/configuration.h"
#include "files/data_file.h"
#include "files/recovery_journal.h"
#include "measure/driver_library.h"
#include "valves/methods.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;

class MeasureTool : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velmor-measure-tool-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ownerFile = (dir / "owner").string();
        ::setenv("NIVRAL_OWNER_FILE", ownerFile.c_str(), 1);
        ::unsetenv("NIVRAL_INI");
        ::unsetenv("VELMOR_DRIVER");
        // The run's recovery journal stays in the test's directory.
        ::setenv("VELMOR_DATA", (dir / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the tool in `dir`; the exit code, stdout and stderr.
    int tool(const std::string& arguments) {
        const std::string command = "cd '" + dir.string() +
                                    "' && '" VELMOR_BIN_DIR "/velmor-tool' measure " + arguments +
                                    " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        out = slurp(dir / "out.txt");
        err = slurp(dir / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The same with every file the tool writes limited to `blocks` blocks of
    // the shell's ulimit (a full disk for the output, the temporary and the
    // data directory at once, also for root); stderr through a pipe.
    int toolWithFileLimit(const std::string& arguments, int blocks) {
        const std::string run = "cd '" + dir.string() + "' && { (trap '' XFSZ; ulimit -f " +
                                std::to_string(blocks) +
                                "; '" VELMOR_BIN_DIR "/velmor-tool' measure " + arguments +
                                " 2>&1 >/dev/null; echo $? >&3) 3>status.txt | cat >err.txt; }";
        const int status = std::system(run.c_str());
        err = slurp(dir / "err.txt");
        const std::string code = slurp(dir / "status.txt");
        return WIFEXITED(status) && !code.empty() ? std::stoi(code) : -1;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    std::string ownerFile, out, err;
};

TEST_F(MeasureTool, DefaultMethodOnTheVirtualClock) {
    ASSERT_EQ(tool("run.vlm --virtual-clock"), 0) << err;
    EXPECT_NE(out.find("paused by the cycle limit"), std::string::npos) << out;

    auto read = readDataFile((dir / "run.vlm").string());
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(read));
    const PointCollection& points = std::get<DataFileContents>(read).points;
    // One point a second until the first sample of cycle 4 (at 60 s).
    ASSERT_GE(points.size(), 59u);
    ASSERT_LE(points.size(), 62u);
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_NEAR(points[i].time - points[i - 1].time, 1.0, 0.05) << i;
    EXPECT_GE(points.back().time, 59.0);

    // One injection per cycle: count the rises through half the peak height.
    const double threshold = 0.15e-6;
    int peaks = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i - 1].current < threshold && points[i].current >= threshold) ++peaks;
    EXPECT_EQ(peaks, 3);

    // Stop released the instrument.
    DriverLibrary driver(VELMOR_BIN_DIR "/libnivral.so");
    ASSERT_TRUE(driver.isLoaded()) << driver.errorText();
    EXPECT_EQ(driver.getDriverText(2, 0.0), "");
}

TEST_F(MeasureTool, ClaimFailuresWriteNoFile) {
    {
        std::ofstream(dir / "nivral.ini") << "[modules]\ntimer=0\n";
        EXPECT_EQ(tool("run.vlm --virtual-clock --seconds 5"), 1);
        EXPECT_EQ(err, "System not ready\n");
        EXPECT_FALSE(fs::exists(dir / "run.vlm"));
        fs::remove(dir / "nivral.ini");
    }
    {
        // This process holds the instrument under another name.
        DriverLibrary other(VELMOR_BIN_DIR "/libnivral.so");
        ASSERT_TRUE(other.isLoaded()) << other.errorText();
        other.setDriverText(2, "Other");
        ASSERT_EQ(other.getDriverText(2, 0.0), "Other");
        EXPECT_EQ(tool("run.vlm --virtual-clock --seconds 5"), 1);
        EXPECT_EQ(err, "System is used by other program\n");
        EXPECT_FALSE(fs::exists(dir / "run.vlm"));
        EXPECT_EQ(other.getDriverText(2, 0.0), "Other");
        other.setDriverText(2, "");
    }
    {
        EXPECT_EQ(tool("run.vlm --virtual-clock --driver '" + (dir / "missing.so").string() + "'"),
                  1);
        EXPECT_NE(err.find("missing.so"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir / "run.vlm"));
    }
}

TEST_F(MeasureTool, AFileThatCannotBeWrittenIsRefusedBeforeTheRun) {
    // The instrument is not ready either: the file's place is checked first,
    // so a run (minutes on the real clock) is never measured only to be lost.
    std::ofstream(dir / "nivral.ini") << "[modules]\ntimer=0\n";
    fs::create_directories(dir / "adir");
    std::ofstream(dir / "velmor.ini")
        .write(reinterpret_cast<const char*>(ConfigRecord::defaults().bytes().data()),
               ConfigRecord::kSize);
    // A directory that takes no file (/proc), an input of the run as output.
    for (const char* target :
         {"missing/run.vlm", "adir", "/proc/velmor-run.vlm", "velmor.ini", "nivral.ini"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(tool(std::string(target) + " --virtual-clock"), 1);
        EXPECT_NE(err.find(target), std::string::npos) << err;
        EXPECT_NE(err.find("nothing measured"), std::string::npos) << err;
        EXPECT_EQ(err.find("Full disk"), std::string::npos) << err;
        EXPECT_EQ(out, "");
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(MeasureTool, ARunWhoseFileFailsAtTheEndIsKeptElsewhere) {
    // /dev/full takes the file and then reports a full disk.
    ::setenv("TMPDIR", dir.c_str(), 1);
    const int code = tool("/dev/full --virtual-clock --seconds 5");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(code, 1);
    const auto at = err.find("The run is kept in ");
    ASSERT_NE(at, std::string::npos) << err;
    std::string kept = err.substr(at + 19);
    kept = kept.substr(0, kept.find('\n'));
    EXPECT_EQ(fs::path(kept).parent_path().parent_path(), dir);
    auto read = readDataFile(kept);
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(read)) << kept;
    EXPECT_EQ(std::get<DataFileContents>(read).points.size(), 5u);
}

TEST_F(MeasureTool, TheRunIsJournalledUntilItsFileIsWritten) {
    ASSERT_EQ(tool("run.vlm --virtual-clock --seconds 5"), 0) << err;
    // The journal went with the file written.
    ASSERT_TRUE(fs::is_directory(dir / "data"));
    EXPECT_TRUE(fs::is_empty(dir / "data"));

    // Neither the file nor a copy elsewhere: the journal stays, named.
    ::setenv("TMPDIR", (dir / "missing").c_str(), 1);
    const int code = tool("/dev/full --virtual-clock --seconds 5");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(code, 1);
    const std::string named = "The run is kept in its recovery journal ";
    const auto at = err.find(named);
    ASSERT_NE(at, std::string::npos) << err;
    std::string journal = err.substr(at + named.size());
    journal = journal.substr(0, journal.find(' '));
    EXPECT_EQ(fs::path(journal).parent_path(), dir / "data");
    auto read = readJournal(journal);
    ASSERT_TRUE(std::holds_alternative<RecoveredRun>(read)) << journal;
    EXPECT_EQ(std::get<RecoveredRun>(read).points.size(), 5u);
}

// The journal's failures are said on stderr as they happen, and at the end
// nothing claims a place that does not hold the run.
TEST_F(MeasureTool, AJournalThatCannotBeWrittenIsSaidAndNeverClaimed) {
    // A method that runs as long as it is told: 700 samples.
    Configuration config = Configuration::defaults();
    config.settings.setStopIfMaxTime(false);
    config.settings.setUsingValves(false);
    ASSERT_FALSE(writeConfiguration(config, dir.string()));
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string failed = "Cannot write the recovery journal of the run";
    const auto count = [this](const std::string& what) {
        std::size_t n = 0;
        for (auto at = err.find(what); at != std::string::npos; at = err.find(what, at + 1)) ++n;
        return n;
    };
    struct Case {
        const char* name;
        int blocks;  // the file size limit in the shell's blocks
        bool journalBegins;
    };
    // The journal's two headers fit in 8 blocks, not in 2; the file of the
    // run and its copy in the temporary directory fit in neither.
    const Case cases[] = {{"full from the start", 2, false}, {"full during the run", 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "data");
        EXPECT_EQ(toolWithFileLimit("run.vlm --virtual-clock --seconds 700", c.blocks), 1);
        EXPECT_EQ(count(failed), 1u) << err;
        EXPECT_NE(err.find("File too large"), std::string::npos) << err;
        EXPECT_EQ(err.find("The run is kept in"), std::string::npos) << err;
        // No empty temporary directory is left behind.
        EXPECT_TRUE(fs::is_empty(tmp)) << err;
        if (!c.journalBegins) {
            EXPECT_NE(err.find("could not be kept anywhere"), std::string::npos) << err;
            EXPECT_TRUE(!fs::exists(dir / "data") || fs::is_empty(dir / "data"));
            continue;
        }
        // What the journal holds is said as what it is: a part of the run.
        const std::string part = "Only ";
        const auto at = err.find(part);
        ASSERT_NE(at, std::string::npos) << err;
        const std::size_t held = std::stoul(err.substr(at + part.size()));
        EXPECT_NE(err.find(" of the run's 700 samples are kept"), std::string::npos) << err;
        ASSERT_TRUE(fs::is_directory(dir / "data"));
        ASSERT_FALSE(fs::is_empty(dir / "data"));
        const auto entry = *fs::directory_iterator(dir / "data");
        auto read = readJournal(entry.path().string());
        ASSERT_TRUE(std::holds_alternative<RecoveredRun>(read)) << entry.path();
        EXPECT_EQ(std::get<RecoveredRun>(read).points.size(), held);
        EXPECT_GT(held, 0u);
        EXPECT_LT(held, 700u);
    }
    ::unsetenv("TMPDIR");

    // A data directory that takes no journal: said, and the run still saved.
    fs::remove_all(dir / "data");
    std::ofstream(dir / "data") << "";
    ASSERT_EQ(tool("run.vlm --virtual-clock --seconds 5"), 0) << err;
    EXPECT_EQ(count(failed), 1u) << err;
    EXPECT_NE(err.find("not protected"), std::string::npos) << err;
    EXPECT_NE(out.find("run.vlm: 5 points"), std::string::npos) << out;
}

TEST_F(MeasureTool, UsageErrors) {
    // Nothing would end this method: "Stop if max time" off, no cycle limit.
    Configuration config = Configuration::defaults();
    config.settings.setStopIfMaxTime(false);
    config.settings.setUsingValves(false);
    ASSERT_FALSE(writeConfiguration(config, dir.string()));
    EXPECT_EQ(tool("run.vlm --virtual-clock"), 2);
    EXPECT_NE(err.find("--seconds"), std::string::npos) << err;
    EXPECT_EQ(tool("run.vlm --virtual-clock --seconds 0"), 2);
    EXPECT_EQ(tool("run.vlm --virtual-clock --seconds 3 --method 1"), 2);
    EXPECT_FALSE(fs::exists(dir / "run.vlm"));

    ASSERT_EQ(tool("run.vlm --virtual-clock --seconds 3 --method 0"), 0) << err;
    auto read = readDataFile((dir / "run.vlm").string());
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(read));
    EXPECT_EQ(std::get<DataFileContents>(read).points.size(), 3u);
}

TEST_F(MeasureTool, MethodNumbersAreThoseOfTheMethodsMenu) {
    // "0 - Standard" (1 s, the oldest, slot 1) and "1 - Fast" (0.5 s, slot 0),
    // with Standard current.
    Configuration config = Configuration::defaults();
    config.method.setPeriod(0.5);
    ASSERT_TRUE(insertMethod(config, "Fast"));
    config.image.setCurrentSlot(1);
    loadCurrentMethod(config);
    ASSERT_FALSE(writeConfiguration(config, dir.string()));

    struct Case {
        const char* option;
        std::size_t points;  // in 2 s
        double period;
    };
    const Case cases[] = {{"", 2, 1.0}, {"--method 0", 2, 1.0}, {"--method 1", 4, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        fs::remove(dir / "run.vlm");
        ASSERT_EQ(tool(std::string("run.vlm --virtual-clock --seconds 2 ") + c.option), 0) << err;
        EXPECT_NE(out.find("run.vlm: " + std::to_string(c.points) + " points"), std::string::npos)
            << out;
        auto read = readDataFile((dir / "run.vlm").string());
        ASSERT_TRUE(std::holds_alternative<DataFileContents>(read));
        const auto& contents = std::get<DataFileContents>(read);
        EXPECT_EQ(contents.points.size(), c.points);
        EXPECT_NEAR(contents.method.params.period(), c.period, 1e-9);
    }
}

}  // namespace
}  // namespace velmor
