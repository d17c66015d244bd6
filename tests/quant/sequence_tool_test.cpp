// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool sequence on the simulated instrument with its sample selector:
// a whole series in one command, giving what quant gives for the table it
// fills in, with its results page; the table checked before anything is
// measured; flagged rows; a series longer than the sample store chained
// over several files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/configuration.h"
#include "files/data_file.h"
#include "files/point_collection.h"
#include "files/recovery_journal.h"
#include "quant/csv_text.h"
#include "quant/sequence.h"
#include "quant/table_file.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;

// Standards of 1..5 mg/L at positions 2..6, a blank at 1, a check of 2 at 9,
// two samples at 7 and 8; 0.16 uA per mg/L.
const char* kIni =
    "[flow]\nsensitivity_ua=0.16\nseed=3\n"
    "[samples]\npositions=10\nposition_1=0\nposition_2=1\nposition_3=2\nposition_4=3\n"
    "position_5=4\nposition_6=5\nposition_7=1.6875\nposition_8=3.4375\nposition_9=2\n";

const char* kTable =
    "# unit: mg/L\n"
    "file,name,role,concentration,injections,position\n"
    ",Standard 1,standard,1,3,2\n"
    ",Standard 2,standard,2,3,3\n"
    ",Standard 3,standard,3,3,4\n"
    ",Standard 4,standard,4,3,5\n"
    ",Standard 5,standard,5,3,6\n"
    ",Sample A,sample,,3,7\n"
    ",Check,check,2,2,9\n"
    ",Sample B,sample,,3,8\n";

class SequenceTool : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velmor-sequence-tool-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::setenv("NIVRAL_OWNER_FILE", (dir / "owner").c_str(), 1);
        ::unsetenv("NIVRAL_INI");
        ::unsetenv("VELMOR_DRIVER");
        ::setenv("VELMOR_DATA", (dir / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }
    void writeLongSeries();
    std::string leaveJournal(const std::string& vlm, std::size_t count);

    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    int tool(const std::string& arguments) {
        const std::string command = "cd '" + dir.string() +
                                    "' && '" VELMOR_BIN_DIR "/velmor-tool' " + arguments +
                                    " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        out = slurp(dir / "out.txt");
        err = slurp(dir / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::vector<std::string>> csv(const std::string& text) {
        std::vector<std::vector<std::string>> rows;
        for (auto& r : readCsv(text).records) rows.push_back(r.fields);
        return rows;
    }
    std::size_t pointsOf(const std::string& name) {
        auto read = readDataFile((dir / name).string());
        EXPECT_TRUE(std::holds_alternative<DataFileContents>(read)) << name;
        if (!std::holds_alternative<DataFileContents>(read)) return 0;
        return std::get<DataFileContents>(read).points.size();
    }

    fs::path dir;
    std::string out, err;
};

// A build without the GUI has no velmor-tool-draw and says it draws no results page.
bool drawsPages() { return fs::exists(VELMOR_BIN_DIR "/velmor-tool-draw"); }
const std::string kNoPage =
    "velmor-tool: series.results.pdf: not written: this build draws no pages\n";

TEST_F(SequenceTool, OneCommandForTheSeriesGivesWhatQuantGivesForItsTable) {
    write("nivral.ini", kIni);
    write("series.csv", kTable);
    for (const std::string form : {"", " --json"}) {
        SCOPED_TRACE(form);
        fs::remove(dir / "series.results.pdf");
        ASSERT_EQ(tool("sequence series.csv --virtual-clock" + form), 0) << err;
        std::string sequenceOut = out, sequenceErr = err;
        // The results page beside the tables, as quant --pdf draws it for the filled table.
        if (drawsPages()) {
            ASSERT_TRUE(fs::exists(dir / "series.results.pdf"));
            EXPECT_EQ(slurp(dir / "series.results.pdf").substr(0, 5), "%PDF-");
            ASSERT_EQ(std::system(("pdftotext -layout '" + (dir / "series.results.pdf").string() +
                                   "' '" + (dir / "page.txt").string() + "'")
                                      .c_str()),
                      0);
            const std::string page = slurp(dir / "page.txt");
            for (const char* part : {"Quantitation: series", "sample table series.samples.csv",
                                     "Sample A", "Check", "Sample B"})
                EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
        } else {
            EXPECT_FALSE(fs::exists(dir / "series.results.pdf"));
            ASSERT_GE(sequenceErr.size(), kNoPage.size());
            EXPECT_EQ(sequenceErr.substr(sequenceErr.size() - kNoPage.size()), kNoPage);
            sequenceErr.resize(sequenceErr.size() - kNoPage.size());
        }
        ASSERT_TRUE(fs::exists(dir / "series.vlm"));
        ASSERT_EQ(tool("quant series.samples.csv" + form), 0) << err;
        EXPECT_EQ(sequenceOut, out);
        EXPECT_EQ(sequenceErr, err);
        if (form.empty()) {
            EXPECT_EQ(slurp(dir / "series.results.csv"), sequenceOut);
        }
    }
    // The table as measured: every row's file is the run, nothing else changed.
    auto filled = readSampleTableFile((dir / "series.samples.csv").string());
    ASSERT_TRUE(std::holds_alternative<SampleTable>(filled));
    const SampleTable& t = std::get<SampleTable>(filled);
    ASSERT_EQ(t.rows.size(), 8u);
    for (const SampleRow& row : t.rows) EXPECT_EQ(row.file, "series.vlm");
    EXPECT_EQ(t.rows[6].role, SampleRole::check);
    EXPECT_EQ(t.rows[6].position, 9);
    // 23 injections of 20 s, the run ending with the first sample after them.
    EXPECT_EQ(pointsOf("series.vlm"), 460u);

    // The concentrations are the simulator's, the check is recovered.
    ASSERT_EQ(tool("quant series.samples.csv --json"), 0);
    const auto j = nlohmann::json::parse(out);
    ASSERT_EQ(j["samples"].size(), 3u);
    EXPECT_NEAR(j["samples"][0]["concentration"].get<double>(), 1.6875, 0.03);
    EXPECT_EQ(j["samples"][1]["role"], "check");
    EXPECT_NEAR(j["samples"][1]["recovery_percent"].get<double>(), 100.0, 2.0);
    EXPECT_NEAR(j["samples"][2]["concentration"].get<double>(), 3.4375, 0.03);
    EXPECT_FALSE(j["samples"][2].contains("role"));
    // No journal is left behind: every run was saved.
    EXPECT_TRUE(!fs::exists(dir / "data") || fs::is_empty(dir / "data"));
}

TEST_F(SequenceTool, TheTableIsCheckedBeforeTheFirstInjection) {
    write("nivral.ini", "[samples]\npositions=4\nposition_2=1\n");
    struct Case {
        const char* what;
        std::string table;
        std::string args;
        int code;
        std::string part;
    };
    const Case cases[] = {
        {"position beyond the selector",
         "file,name,role,concentration,injections,position\n,S1,standard,1,1,2\n"
         ",S2,standard,2,1,5\n",
         "", 1, "t.csv: line 3, column position: the sample selector has positions 1 to 4"},
        {"unknown role", "file,name,role,concentration,injections\n,S1,standart,1,1\n", "", 1,
         "t.csv: line 2, column role: unknown role 'standart'"},
        {"a table that is not there", "", "missing.csv", 1, "missing.csv"},
        {"usage", "", "--model cubic", 2, "cubic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.table.empty()) write("t.csv", c.table);
        const std::string args =
            c.args.empty() || c.args.front() == '-' ? "t.csv " + c.args : c.args;
        EXPECT_EQ(tool("sequence " + args + " --virtual-clock"), c.code);
        EXPECT_NE(err.find(c.part), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir / "t.vlm"));
        EXPECT_FALSE(fs::exists(dir / "t.samples.csv"));
        EXPECT_EQ(out, "");
    }
}

// Where the results page cannot go is found before anything is measured.
TEST_F(SequenceTool, ThePlaceOfTheResultsPageIsCheckedBeforeTheFirstInjection) {
    write("nivral.ini", kIni);
    write("t.csv", kTable);
    ASSERT_EQ(::mkfifo((dir / "t.results.pdf").c_str(), 0600), 0);
    EXPECT_EQ(tool("sequence t.csv --virtual-clock"), 1);
    EXPECT_NE(err.find("t.results.pdf: this is not an ordinary file; nothing measured"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(dir / "t.vlm"));
    EXPECT_FALSE(fs::exists(dir / "t.samples.csv"));
    EXPECT_TRUE(fs::is_fifo(dir / "t.results.pdf"));
    EXPECT_EQ(out, "");
}

// A sequence that cannot start writes nothing: not even over the table
// itself, which is NAME.samples.csv when the table is named so.
TEST_F(SequenceTool, ANotReadyInstrumentLeavesTheTableAsItWas) {
    write("nivral.ini", std::string(kIni) + "[modules]\ntimer=0\n");
    write("t.samples.csv", kTable);
    EXPECT_EQ(tool("sequence t.samples.csv --virtual-clock"), 1);
    EXPECT_NE(err.find("System not ready"), std::string::npos) << err;
    EXPECT_EQ(slurp(dir / "t.samples.csv"), kTable);
    EXPECT_FALSE(fs::exists(dir / "t.vlm"));
    EXPECT_FALSE(fs::exists(dir / "t.results.csv"));
    EXPECT_FALSE(fs::exists(dir / "t.sequence"));
    EXPECT_EQ(out, "");
}

TEST_F(SequenceTool, RowsWithoutTheirPeakAndChecksOutsideTheLimitAreFlagged) {
    write("nivral.ini", kIni);
    struct Case {
        const char* what;
        std::string extraRows;
        int code;
        std::string part;
    };
    const Case cases[] = {
        {"a blank without a peak is no problem", ",Blank,blank,,2,1\n", 0, ""},
        {"a sample without a peak", ",Empty,sample,,2,10\n", 1,
         "Empty: injection 1 (line 11): no peak in its cycle"},
        {"a check outside the limit", ",Check 2,check,1.5,1,9\n", 1,
         "Check 2: recovery 133.0 % is outside 100 % ± 10 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("t.csv", std::string(kTable) + c.extraRows);
        EXPECT_EQ(tool("sequence t.csv --virtual-clock"), c.code) << err;
        if (!c.part.empty()) {
            EXPECT_NE(err.find(c.part), std::string::npos) << err;
        }
        // The results are printed all the same, the checks with their recovery.
        const auto rows = csv(out);
        ASSERT_GE(rows.size(), 4u) << out;
        EXPECT_EQ(rows[0].back(), "recovery_percent");
    }
}

TEST_F(SequenceTool, ASeriesLongerThanTheStoreIsChainedWithoutALostInjection) {
    // Ticks of 55 ms: one 20 s cycle stores up to 366 samples, a run holds 44 cycles.
    Configuration config = Configuration::defaults();
    config.method.setPeriod(0.055);
    config.storeCurrentMethod();
    ASSERT_FALSE(writeConfiguration(config, dir.string()));
    write("nivral.ini", kIni);
    write("long.samples.csv",
          "# unit: mg/L\nfile,name,role,concentration,injections,position\n"
          ",Standard 1,standard,1,16,2\n,Standard 3,standard,3,16,4\n"
          ",Standard 5,standard,5,16,6\n,Sample B,sample,,6,8\n");
    ASSERT_EQ(tool("sequence long.samples.csv --virtual-clock --out chained"), 0) << err;
    const std::string sequenceOut = out;
    EXPECT_FALSE(fs::exists(dir / "chained.vlm"));
    EXPECT_GT(pointsOf("chained-01.vlm"), 44u * 360u);
    EXPECT_LE(pointsOf("chained-01.vlm"), 16300u);
    EXPECT_GT(pointsOf("chained-02.vlm"), 0u);
    EXPECT_FALSE(fs::exists(dir / "chained-03.vlm"));

    // Standard 5 spans the two runs: two rows of one name, 12 injections in
    // the first (44 - 32), 4 in the second.
    auto filled = readSampleTableFile((dir / "chained.samples.csv").string());
    ASSERT_TRUE(std::holds_alternative<SampleTable>(filled));
    const SampleTable& t = std::get<SampleTable>(filled);
    ASSERT_EQ(t.rows.size(), 5u);
    EXPECT_EQ(t.rows[2].name, "Standard 5");
    EXPECT_EQ(t.rows[2].file, "chained-01.vlm");
    EXPECT_EQ(t.rows[2].injections, 12);
    EXPECT_EQ(t.rows[3].name, "Standard 5");
    EXPECT_EQ(t.rows[3].file, "chained-02.vlm");
    EXPECT_EQ(t.rows[3].injections, 4);
    ASSERT_EQ(tool("quant chained.samples.csv"), 0) << err;
    EXPECT_EQ(out, sequenceOut);
    EXPECT_NE(err.find("# standard injections: 48"), std::string::npos) << err;
}

// A sequence that died with its checkpoint and the journal of its run in
// progress (here made from a whole run cut at 250 s, in Standard 5's first
// cycle): the rows done are saved from the journal, the rest is measured.
TEST_F(SequenceTool, ADeadSequenceResumesFromItsFirstRowNotComplete) {
    write("nivral.ini", kIni);
    write("t.csv", kTable);
    ASSERT_EQ(tool("sequence t.csv --virtual-clock --out whole"), 0) << err;
    EXPECT_FALSE(fs::exists(dir / "whole.sequence"));  // gone with a finished sequence
    auto read = readDataFile((dir / "whole.vlm").string());
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(read));
    const DataFileContents& whole = std::get<DataFileContents>(read);
    PointCollection cut;
    for (const DataPoint& p : whole.points.points())
        if (p.time <= 250.0) cut.append(p);
    // The journal of a process that is gone: a child writes it and ends.
    const auto writeJournal = [&] {
        RecoveryJournal journal((dir / "data").string());
        const bool ok =
            !journal.begin(whole.method.params, RunStamps{"2026.12.31", "9:00:00", 0}, 0) &&
            !journal.flush(cut, 1);
        return std::make_pair(ok, journal.path());
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(writeJournal().first ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string deadJournal = RecoveryJournal::pathFor((dir / "data").string(), child);
    ASSERT_TRUE(fs::exists(deadJournal));

    SequenceCheckpoint checkpoint;
    checkpoint.table = fs::absolute(dir / "t.csv").lexically_normal().string();
    checkpoint.current = 0;
    checkpoint.currentFile = "dead.vlm";
    checkpoint.journal = deadJournal;
    // A checkpoint is taken at its word only for this sequence's own runs
    // and a journal whose process is gone.
    {
        const auto [ok, liveJournal] = writeJournal();  // this process's, alive
        ASSERT_TRUE(ok);
        struct Bad {
            std::string file, journal, part;
        };
        const Bad bads[] = {
            {"../dead.vlm", deadJournal, "not this sequence's: ../dead.vlm"},
            {"other.vlm", deadJournal, "not this sequence's: other.vlm"},
            {"dead.vlm", liveJournal, "is not one left behind"},
            {"dead.vlm", (dir / "t.csv").string(), "is not one left behind"},
        };
        for (const Bad& bad : bads) {
            SCOPED_TRACE(bad.file + " " + bad.journal);
            SequenceCheckpoint c = checkpoint;
            c.currentFile = bad.file;
            c.journal = bad.journal;
            write("dead.sequence", checkpointText(c));
            EXPECT_EQ(tool("sequence t.csv --virtual-clock --out dead --resume"), 1);
            EXPECT_NE(err.find(bad.part), std::string::npos) << err;
            EXPECT_TRUE(fs::exists(bad.journal));
            EXPECT_FALSE(fs::exists(dir / "dead.vlm"));
        }
        fs::remove(liveJournal);
    }
    write("dead.sequence", checkpointText(checkpoint));
    // Not over its files unasked.
    EXPECT_EQ(tool("sequence t.csv --virtual-clock --out dead"), 1);
    EXPECT_NE(err.find("dead.sequence: a sequence of this name did not finish"), std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(dir / "dead.vlm"));

    ASSERT_EQ(tool("sequence t.csv --virtual-clock --out dead --resume"), 0) << err;
    EXPECT_NE(err.find("saved as"), std::string::npos) << err;
    const std::string resumedOut = out;
    // Standards 1 to 4 (12 cycles) from the journal, up to the sample at 240 s.
    EXPECT_EQ(pointsOf("dead.vlm"), 240u);
    EXPECT_EQ(pointsOf("dead-02.vlm"), 220u);
    EXPECT_FALSE(fs::exists(dir / "dead.sequence"));
    EXPECT_TRUE(fs::is_empty(dir / "data"));
    auto filled = readSampleTableFile((dir / "dead.samples.csv").string());
    ASSERT_TRUE(std::holds_alternative<SampleTable>(filled));
    const SampleTable& t = std::get<SampleTable>(filled);
    ASSERT_EQ(t.rows.size(), 8u);
    EXPECT_EQ(t.rows[3].file, "dead.vlm");
    EXPECT_EQ(t.rows[4].file, "dead-02.vlm");
    ASSERT_EQ(tool("quant dead.samples.csv"), 0) << err;
    EXPECT_EQ(out, resumedOut);
    EXPECT_NE(err.find("# standard injections: 15"), std::string::npos) << err;

    EXPECT_EQ(tool("sequence t.csv --virtual-clock --out dead --resume"), 1);
    EXPECT_NE(err.find("no interrupted sequence"), std::string::npos) << err;
}

// The same with a real death: the tool killed (SIGKILL) while the second run
// of a chained series is measured, then resumed.
// A table of four rows over three runs of the sample store (Standard 5
// goes on from the first run into the second), sampled quickly.
void SequenceTool::writeLongSeries() {
    Configuration config = Configuration::defaults();
    config.method.setPeriod(0.055);
    config.storeCurrentMethod();
    ASSERT_FALSE(writeConfiguration(config, dir.string()));
    write("nivral.ini", kIni);
    write("k.csv",
          "# unit: mg/L\nfile,name,role,concentration,injections,position\n"
          ",Standard 1,standard,1,20,2\n,Standard 3,standard,3,20,4\n"
          ",Standard 5,standard,5,20,6\n,Sample B,sample,,30,8\n");
}

// The recovery journal a process that is gone left of the first `count`
// samples of the run in `vlm` (the journal of a killed run).
std::string SequenceTool::leaveJournal(const std::string& vlm, std::size_t count) {
    auto read = readDataFile((dir / vlm).string());
    EXPECT_TRUE(std::holds_alternative<DataFileContents>(read)) << vlm;
    if (!std::holds_alternative<DataFileContents>(read)) return {};
    const DataFileContents& run = std::get<DataFileContents>(read);
    PointCollection points;
    for (std::size_t i = 0; i < count && i < run.points.size(); ++i) points.append(run.points[i]);
    const std::string data = (dir / "data").string();
    const pid_t child = ::fork();
    if (child == 0) {
        RecoveryJournal journal(data);
        ::_exit(journal.begin(run.method.params, RunStamps{}, 0) || journal.flush(points, 0) ? 1
                                                                                             : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return RecoveryJournal::pathFor(data, child);
}

// A sequence killed at each moment between saving its first run and the
// second run's first cycles leaves one of these checkpoints and journals
// beside the first run's file; each resumes, in a new process whose
// selector stands anywhere, to full results: where the second run begins
// within Standard 5 it must measure Standard 5, not the solution the
// selector happens to be at.
TEST_F(SequenceTool, ASequenceResumesFromEveryMomentBetweenTwoRuns) {
    writeLongSeries();
    ASSERT_EQ(tool("sequence k.csv --virtual-clock"), 0) << err;
    auto whole = readSampleTableFile((dir / "k.samples.csv").string());
    ASSERT_TRUE(std::holds_alternative<SampleTable>(whole));
    std::size_t inFirst = 0;
    for (const SampleRow& row : std::get<SampleTable>(whole).rows)
        if (row.file == "k-01.vlm") inFirst += std::size_t(row.injections);
    ASSERT_GT(inFirst, 40u);  // into Standard 5
    ASSERT_LT(inFirst, 60u);
    fs::copy_file(dir / "k-01.vlm", dir / "first.vlm");
    fs::copy_file(dir / "k-02.vlm", dir / "second.vlm");
    const std::string table = (dir / "k.csv").string();
    enum class Journal { none, gone, firstRun, secondRunBegun };
    const struct {
        const char* moment;
        bool toldSaved;  // the checkpoint holds the first run as saved
        Journal journal;
    } cases[] = {
        {"the first run saved, its journal not yet removed", false, Journal::firstRun},
        {"its journal removed, the checkpoint not yet told", false, Journal::gone},
        {"the checkpoint told, the second run not yet started", true, Journal::none},
        {"the second run started, its journal not yet written", true, Journal::gone},
        {"the second run measuring its first cycles", true, Journal::secondRunBegun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        for (const char* file :
             {"k-02.vlm", "k-03.vlm", "k.samples.csv", "k.results.csv", "k.results.pdf"})
            fs::remove(dir / file);
        fs::copy_file(dir / "first.vlm", dir / "k-01.vlm", fs::copy_options::overwrite_existing);
        std::string journal;
        if (c.journal == Journal::gone) journal = (dir / "data" / "recovery-1.vlj").string();
        if (c.journal == Journal::firstRun) journal = leaveJournal("first.vlm", 1u << 20);
        if (c.journal == Journal::secondRunBegun) journal = leaveJournal("second.vlm", 200);
        write("k.sequence",
              "velmor sequence 1\ntable=" + table + "\n" +
                  (c.toldSaved
                       ? "saved=0 k-01.vlm\ncurrent=" + std::to_string(inFirst) + " k-02.vlm\n"
                       : std::string("current=0 k-01.vlm\n")) +
                  "journal=" + journal + "\n");
        ASSERT_EQ(tool("sequence k.csv --virtual-clock --resume"), 0) << err;
        const std::string resumedOut = out;
        EXPECT_FALSE(fs::exists(dir / "k.sequence"));
        auto filled = readSampleTableFile((dir / "k.samples.csv").string());
        ASSERT_TRUE(std::holds_alternative<SampleTable>(filled));
        int injections = 0;
        for (const SampleRow& row : std::get<SampleTable>(filled).rows)
            injections += row.injections;
        EXPECT_EQ(injections, 90);
        ASSERT_EQ(tool("quant k.samples.csv"), 0) << err;
        EXPECT_EQ(out, resumedOut);
    }
}

TEST_F(SequenceTool, AKilledSequenceResumes) {
    writeLongSeries();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string command = "cd '" + dir.string() +
                                    "' && exec '" VELMOR_BIN_DIR
                                    "/velmor-tool' sequence k.csv --virtual-clock "
                                    ">/dev/null 2>&1";
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The first run saved, the second one measuring: now.
    bool killed = false;
    for (int i = 0; i < 60000 && !killed; ++i) {
        if (fs::exists(dir / "k-01.vlm")) {
            ::kill(child, SIGKILL);
            killed = true;
        } else {
            ::usleep(1000);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(killed);
    if (!fs::exists(dir / "k.sequence")) GTEST_SKIP() << "the sequence ended before the kill";
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_EQ(tool("sequence k.csv --virtual-clock --resume"), 0) << err;
    const std::string resumedOut = out;
    EXPECT_FALSE(fs::exists(dir / "k.sequence"));
    auto filled = readSampleTableFile((dir / "k.samples.csv").string());
    ASSERT_TRUE(std::holds_alternative<SampleTable>(filled));
    int standards = 0, samples = 0;
    for (const SampleRow& row : std::get<SampleTable>(filled).rows) {
        (row.role == SampleRole::standard ? standards : samples) += row.injections;
        EXPECT_LE(pointsOf(row.file), 16300u) << row.file;
    }
    EXPECT_EQ(standards, 60);
    EXPECT_EQ(samples, 30);
    ASSERT_EQ(tool("quant k.samples.csv"), 0) << err;
    EXPECT_EQ(out, resumedOut);
}

}  // namespace
}  // namespace velmor
