// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool sequence TABLE.csv [--out NAME] [--virtual-clock] [--driver PATH]
// [--model M] [--response R] [--tsv | --json]: the sample table run in order
// without a window, one injection per valve-program cycle, with the
// velmor.ini and nivral.ini of the current directory. The whole table is
// checked before the first injection. At the end the runs (NAME.vlm, or
// NAME-01.vlm, NAME-02.vlm ... when one run would not fit into the sample
// store), NAME.samples.csv (the table with each row's file filled in) and
// NAME.results.csv and NAME.results.pdf (the page `quant --pdf` writes for
// the filled table) are saved beside each other, and what quant prints for
// that table is printed. A device fault pauses the run and so ends the
// sequence unfinished: the fault is said on stderr, as measure says it.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "core/configuration.h"
#include "core/message_codes.h"
#include "core/read_file.h"
#include "core/safe_file.h"
#include "files/point_collection.h"
#include "files/recovery_journal.h"
#include "measure/acquisition_engine.h"
#include "measure/calibration_text.h"
#include "measure/driver_library.h"
#include "measure/hardware_setup.h"
#include "measure/system_wall_clock.h"
#include "quant/result_tables.h"
#include "quant/run_peaks.h"
#include "quant/sequence.h"
#include "quant/table_file.h"
#include "session/headless_view.h"
#include "session/sequence_runner.h"
#include "session/session.h"
#include "tool/headless_driver.h"
#include "tool/quant_output.h"
#include "tool/tool_command.h"
#include "valves/valve_program.h"

namespace velmor::tool {

namespace {

namespace fs = std::filesystem;

struct SequenceOptions : QuantOutputOptions, HeadlessDriverOptions {
    std::string table;
    std::optional<std::string> out;
    bool resume = false;
};

// The longest checkpoint read (a line per saved run).
constexpr std::size_t kMaxCheckpointBytes = 1024 * 1024;

int fail(const std::string& message, int code = kExitFailure) {
    std::cerr << "velmor-tool: " << message << "\n";
    return code;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// NAME: --out, else the table's name without ".samples.csv" or ".csv".
std::string sequenceName(const SequenceOptions& options) {
    if (options.out) return *options.out;
    for (const std::string tail : {".samples.csv", ".csv"}) {
        if (endsWith(options.table, tail) && options.table.size() > tail.size())
            return options.table.substr(0, options.table.size() - tail.size());
    }
    return options.table;
}

int runSequence(const SequenceOptions& options) {
    const std::string name = sequenceName(options);
    const fs::path namePath(name);
    if (namePath.filename().empty() || name.back() == '/')
        return fail("--out must name the files, not only a directory: " + name, kExitUsage);
    const std::string directory =
        namePath.parent_path().empty() ? "." : namePath.parent_path().string();
    const std::string stem = namePath.filename().string();
    const std::string tableOut = name + ".samples.csv";
    const std::string resultsOut = name + ".results.csv";
    const std::string pdfOut = name + ".results.pdf";

    auto read = readSampleTableFile(options.table);
    if (auto* message = std::get_if<std::string>(&read)) return fail(*message);
    const SampleTable table = std::get<SampleTable>(std::move(read));

    auto loaded = loadConfiguration(".");
    if (auto* err = std::get_if<ConfigLoadError>(&loaded)) return fail(err->message());
    Configuration config = std::get<Configuration>(std::move(loaded));
    const auto valves = buildValveProgram(config.method.valveSetup());
    if (!valves)
        return fail("the valve program of the current method cannot be built; nothing measured");
    if (!config.settings.usingValves())
        return fail(
            "a sequence injects with the valve program, but the option \"Using solenoid "
            "valves\" is off; nothing measured");
    auto settings = reportSettings(".");
    if (auto* message = std::get_if<std::string>(&settings)) return fail(*message);

    HeadlessDriver headless(options);
    DriverLibrary& driver = headless.driver;
    if (!driver.isLoaded()) return fail(driver.errorText());
    const std::optional<int> positions = selectorPositions(driver);

    SequenceSetup setup;
    setup.name = stem;
    setup.cycleLength = valves->cycleLength;
    setup.intervalMs = samplingIntervalMs(config.method.period());
    setup.storeLimit = kPointLimit;
    setup.selectorPositions = positions;
    auto planned = planSequence(table, setup);
    if (auto* err = std::get_if<TableError>(&planned)) {
        return fail(options.table + ": " + err->text() + "; nothing measured");
    }
    SequencePlan plan = std::get<SequencePlan>(std::move(planned));

    // A sequence of this name that died left its checkpoint: go on from it
    // only when asked to, never measure over its files unasked.
    const std::string checkpointPath = name + ".sequence";
    const std::string tablePath = fs::absolute(options.table).lexically_normal().string();
    std::error_code ec;
    const bool interrupted = fs::exists(checkpointPath, ec);
    if (interrupted && !options.resume)
        return fail(checkpointPath +
                    ": a sequence of this name did not finish; --resume goes on from its first "
                    "row not complete (without this file it starts again); nothing measured");
    if (!interrupted && options.resume)
        return fail(checkpointPath + ": there is no interrupted sequence to resume");
    std::optional<ResumedSequence> resumed;
    if (interrupted) {
        auto text = readOrdinaryFile(checkpointPath, kMaxCheckpointBytes);
        if (auto* err = std::get_if<FileError>(&text)) return fail(err->message());
        const auto checkpoint = parseCheckpoint(std::get<FileContents>(text).bytes);
        if (!checkpoint) return fail(checkpointPath + ": not a sequence's checkpoint");
        if (checkpoint->table != tablePath)
            return fail(checkpointPath + ": the interrupted sequence ran the table " +
                        checkpoint->table + ", not " + tablePath);
        auto ready = resumeSequence(plan, *checkpoint, directory, std::get<PeakSettings>(settings));
        if (auto* message = std::get_if<std::string>(&ready))
            return fail(checkpointPath + ": " + *message);
        resumed.emplace(std::get<ResumedSequence>(std::move(ready)));
        for (const std::string& note : resumed->notes)
            std::cerr << "velmor-tool: " << checkpointPath << ": " << note << "\n";
        plan = resumed->progress.plan();
    }

    const char* ini = std::getenv("NIVRAL_INI");
    const std::string iniPath = ini && *ini ? ini : kCalibrationFileName;
    std::vector<std::string> outputs;
    for (int f = 0; f < plan.fileCount(); ++f)
        outputs.push_back((fs::path(directory) / plan.fileName(f)).string());
    outputs.push_back(resultsOut);
    outputs.push_back(pdfOut);
    outputs.push_back(checkpointPath);
    for (const std::string& path : outputs) {
        if (auto why =
                unwritable(path, {options.table, kConfigFileName, iniPath, options.driverPath()})) {
            return fail(*why + "; nothing measured");
        }
    }
    // The filled table may replace the table it was made from (NAME is the
    // table's name by default): it holds every row of it.
    if (auto why = unwritable(tableOut, {kConfigFileName, iniPath})) {
        return fail(*why + "; nothing measured");
    }
    if (table.hasPositions() && !positions) {
        std::cerr << "velmor-tool: " << options.table
                  << ": the instrument has no sample selector: the sample line must be moved "
                     "by hand between the rows\n";
    }

    SystemWallClock wallClock;
    Session session(
        SessionSeams{driver, *headless.clock, wallClock, ".", RecoveryJournal::dataDirectory()});
    session.useConfiguration(std::move(config));
    std::vector<std::string> problems;
    std::string deviceFault;  // the device fault that paused a run and so ended the sequence
    bool finished = false;
    std::variant<QuantResult, TableError> computed = TableError{};
    std::vector<std::vector<InjectionPeak>> injections;
    SampleTable filled;
    {
        HeadlessView view(session);
        view.onJournalMessage = [](const std::string& message) {
            std::cerr << "velmor-tool: " << message << "\n";
        };
        view.onDeviceNotice = view.onJournalMessage;  // a reading beyond the range
        SequenceKeeping keeping{checkpointPath, SequenceCheckpoint{tablePath, {}, 0, "", ""}, 0};
        if (resumed) {
            keeping = resumed->keeping;
            keeping.path = checkpointPath;
        }
        SequenceRunner runner(
            session, resumed ? std::move(resumed->progress) : SequenceProgress(plan), directory,
            std::get<PeakSettings>(settings), positions.has_value(), std::move(keeping));
        if (runner.start()) {
            if (view.follow() == HeadlessEnd::DeviceFault) deviceFault = view.fault;
            runner.noteRunEnded();
        } else {
            for (int code : view.messages) {
                if (code == message_code::kSystemNotReady) std::cerr << "System not ready\n";
                if (code == message_code::kSystemInUse)
                    std::cerr << "System is used by other program\n";
            }
        }
        problems = runner.problems();
        finished = runner.finished();
        filled = runner.progress().filledTable(injections);
        computed =
            runner.progress().results(*parseResponse(options.response), *parseModel(options.model));
    }
    if (!finished) {
        // An unfinished sequence writes no tables (the filled table may be
        // the very table it runs); its checkpoint lets it be resumed.
        if (!deviceFault.empty()) std::cerr << "velmor-tool: " << deviceFault << "\n";
        if (session.runJournal().active()) {
            problems.push_back("the unsaved run is kept in its recovery journal " +
                               session.runJournal().path());
        }
        if (fs::exists(checkpointPath, ec))
            problems.push_back("--resume goes on from the first row not complete");
        for (const std::string& problem : problems)
            std::cerr << "velmor-tool: " << options.table << ": " << problem << "\n";
        return kExitFailure;
    }

    const auto tableError = writeSampleTableFile(tableOut, filled);
    if (tableError) problems.push_back(*tableError);
    if (auto* err = std::get_if<TableError>(&computed)) {
        problems.push_back(err->text());
        for (const std::string& problem : problems)
            std::cerr << "velmor-tool: " << options.table << ": " << problem << "\n";
        return kExitFailure;
    }
    const QuantResult& result = std::get<QuantResult>(computed);
    if (auto err = saveFileAtomically(resultsOut, std::string_view(resultsTable(result))))
        problems.push_back(err->message());
    // The page is drawn from the filled table and the injections as the
    // sequence found them, as quant --pdf draws a table's page; the
    // measurements are saved whatever becomes of it, but a page that was
    // not written is a problem (exit 1), unless this build draws none.
    std::optional<std::string> pdfNote;
    if (tableError) {
        problems.push_back(pdfOut + ": not written, as the filled table could not be");
    } else {
        const ResultsPdfOutcome pdf = writeTableResultsPdf(tableOut, pdfOut, options, injections);
        if (!pdf.drawingBuilt)
            pdfNote = pdfOut + ": not written: " + pdf.problem;
        else if (!pdf.drawn)
            problems.push_back(pdfOut + ": could not be written" +
                               (pdf.problem.empty() ? "" : ": " + pdf.problem));
    }
    const int code = printQuantResult(result, options, options.table, problems);
    if (pdfNote) std::cerr << "velmor-tool: " << *pdfNote << "\n";
    return code;
}

void addSequenceCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand(
        "sequence",
        "Run a sample table in order without a window, one injection per valve-program cycle, "
        "and give each sample's concentration as quant does");
    auto options = std::make_shared<SequenceOptions>();
    cmd->add_option("TABLE", options->table, "sample table (CSV) to run in order")->required();
    cmd->add_option("--out", options->out,
                    "NAME of the files written (NAME.vlm, NAME.samples.csv, NAME.results.csv, "
                    "NAME.results.pdf); default: the table's name without .samples.csv or .csv");
    options->addTo(*cmd);
    cmd->add_flag("--resume", options->resume,
                  "go on with the sequence of this NAME that did not finish (NAME.sequence), from "
                  "its first row not complete");
    addQuantOutputOptions(*cmd, *options);
    cmd->callback(
        [&context, options] { context.run = [options] { return runSequence(*options); }; });
}

const bool registered = registerCommand(&addSequenceCommand);

}  // namespace

}  // namespace velmor::tool
