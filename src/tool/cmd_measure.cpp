// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool measure OUT.vlm [--method NUMBER] [--seconds T] [--virtual-clock]
// [--driver PATH]: a run without a window, with the configured driver
// library, velmor.ini and nivral.ini of the current directory and the current
// (or the numbered) method: the window's Session, with a headless view.
// It ends when the run stops or pauses by itself or after T seconds, carries
// out Stop (releasing the instrument), writes the measuring-data file and
// prints one summary line. While it runs, the run is kept in a recovery
// journal in the data directory, as the window keeps it (a journal that
// cannot be written is said on stderr, and when it can be again); the
// journal goes once the file is written.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "core/configuration.h"
#include "core/message_codes.h"
#include "core/number_text.h"
#include "core/read_file.h"
#include "core/units.h"
#include "files/data_file.h"
#include "files/recovery_journal.h"
#include "measure/calibration_text.h"
#include "measure/driver_library.h"
#include "measure/hardware_setup.h"
#include "measure/system_wall_clock.h"
#include "session/headless_view.h"
#include "session/session.h"
#include "tool/headless_driver.h"
#include "tool/tool_command.h"
#include "valves/methods.h"
#include "valves/valve_program.h"

namespace velmor::tool {

namespace {

struct MeasureOptions : HeadlessDriverOptions {
    std::string output;
    std::optional<int> method;
    std::optional<double> seconds;
};

// The texts of the message boxes a claim can show.
const char* messageText(int code) {
    switch (code) {
        case message_code::kSystemNotReady:
            return "System not ready";
        case message_code::kSystemInUse:
            return "System is used by other program";
        default:
            return "";
    }
}

// A finished run whose file could not be written is not thrown away: it goes
// into a fresh private directory under the temporary directory ($TMPDIR).
std::optional<std::string> keepRunElsewhere(const PointCollection& points,
                                            const MethodParams& method) {
    std::error_code ec;
    std::string dir = (std::filesystem::temp_directory_path(ec) / "velmor-measure-XXXXXX").string();
    if (ec || ::mkdtemp(dir.data()) == nullptr) return std::nullopt;
    const std::string path = (std::filesystem::path(dir) / "run.vlm").string();
    if (writeDataFile(path, points, method)) {
        // Nothing kept there: the empty directory goes too.
        ::rmdir(dir.c_str());
        return std::nullopt;
    }
    return path;
}

int fail(const std::string& message, int code = kExitFailure) {
    std::cerr << "velmor-tool: " << message << "\n";
    return code;
}

// Why the file could not be written at all, checked before the run so that
// a long run is not measured only to be lost; nullopt when its place is fine.
std::optional<std::string> unwritableTarget(const std::string& output,
                                            std::initializer_list<std::string> inputs) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(output);
    if (fs::is_directory(target, ec)) return output + ": this is a directory, not a file";
    for (const std::string& input : inputs)
        if (sameFile(input, output)) return output + ": this is the same file as " + input;
    // A device or a FIFO is written into; anything else needs a new file there.
    if (fs::is_character_file(target, ec) || fs::is_fifo(target, ec)) return std::nullopt;
    if (auto err = checkCanCreateFileFor(output)) return err->message();
    return std::nullopt;
}

int runMeasure(const MeasureOptions& options) {
    if (options.seconds && !(std::isfinite(*options.seconds) && *options.seconds > 0))
        return fail("--seconds must be a number of seconds above 0", kExitUsage);

    auto loaded = loadConfiguration(".");
    if (auto* err = std::get_if<ConfigLoadError>(&loaded)) return fail(err->message());
    Configuration config = std::get<Configuration>(std::move(loaded));
    if (options.method) {
        const int highest = config.image.highestSlot();
        if (*options.method < 0 || *options.method > highest)
            return fail("there is no method " + std::to_string(*options.method) +
                            " (the methods are 0 to " + std::to_string(highest) + ")",
                        kExitUsage);
        config.image.setCurrentSlot(std::uint8_t(highest - *options.method));
        loadCurrentMethod(config);
    }

    const GlobalSettings& settings = config.settings;
    const ValveProgram valves =
        buildValveProgram(config.method.valveSetup()).value_or(ValveProgram::empty());
    const bool endsByItself =
        settings.stopIfMaxTime() || (settings.usingValves() && valves.cycleCount != 0);
    if (!endsByItself && !options.seconds)
        return fail(
            "nothing ends a run of this method (\"Stop if max time\" is off and there is no "
            "valve cycle limit): give --seconds",
            kExitUsage);

    const char* ini = std::getenv("NIVRAL_INI");
    if (auto why = unwritableTarget(
            options.output,
            {kConfigFileName, ini && *ini ? ini : kCalibrationFileName, options.driverPath()}))
        return fail(*why + "; nothing measured");

    HeadlessDriver headless(options);
    DriverLibrary& driver = headless.driver;
    Clock* clock = headless.clock.get();
    if (!driver.isLoaded()) return fail(driver.errorText());
    SystemWallClock wallClock;
    // The window's Session, with the configuration read above; the run is
    // journalled in the data directory as in the window.
    Session session(SessionSeams{driver, *clock, wallClock, ".", RecoveryJournal::dataDirectory()});
    session.useConfiguration(std::move(config));

    HeadlessEnd end;
    std::string deviceFault;
    {
        HeadlessView view(session);
        view.onJournalMessage = [](const std::string& message) {
            std::cerr << "velmor-tool: " << message << "\n";
        };
        view.onDeviceNotice = view.onJournalMessage;  // a reading beyond the range
        end = view.measure(options.seconds);
        deviceFault = view.fault;
        if (end == HeadlessEnd::NotStarted)
            for (int code : view.messages) std::cerr << messageText(code) << "\n";
    }
    driver.clearClock();
    if (end == HeadlessEnd::NotStarted) return kExitFailure;

    const PointCollection& points = session.points();
    const MethodParams& method = session.method();
    if (auto error = writeDataFile(options.output, points, method)) {
        std::string message = error->kind == SaveError::Kind::kLowSpace
                                  ? "Cannot write. Full disk. (" + error->message() + ")"
                                  : error->message();
        if (auto kept = keepRunElsewhere(points, method)) {
            message += "\nThe run is kept in " + *kept;
            session.runSaved();
        } else if (session.runJournal().holds(points)) {
            message += "\nThe run is kept in its recovery journal " + session.runJournal().path() +
                       " (velmor-tool recover writes it as a file)";
        } else if (const std::size_t held = session.runJournal().samplesHeld(); held > 0) {
            message += "\nOnly " + std::to_string(held) + " of the run's " +
                       std::to_string(points.size()) +
                       " samples are kept, in its recovery journal " + session.runJournal().path();
        } else {
            message += "\nThe run could not be kept anywhere: it is lost";
        }
        return fail(message);
    }
    session.runSaved();
    if (end == HeadlessEnd::DeviceFault) {
        // What was measured is in the file; the fault ends the command.
        std::cout << options.output << ": " << points.size() << " points, " << headlessEndText(end)
                  << "\n";
        return fail(deviceFault);
    }
    const double lastTime = points.empty() ? 0.0 : points.back().time;
    std::cout << options.output << ": " << points.size() << " points, last at "
              << formatNumber(lastTime, 0, 3) << " s, " << headlessEndText(end) << "\n";
    return kExitOk;
}

void addMeasureCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand("measure",
                                   "Run a measurement without a window and save it as a .vlm file");
    auto options = std::make_shared<MeasureOptions>();
    cmd->add_option("OUT", options->output, "measuring-data file to write")->required();
    cmd->add_option("--method", options->method,
                    "method number as the Methods menu shows it (\"0 - Standard\" is 0); default: "
                    "the current one");
    cmd->add_option("--seconds", options->seconds, "end the run after this many seconds");
    options->addTo(*cmd);
    cmd->callback(
        [&context, options] { context.run = [options] { return runMeasure(*options); }; });
}

const bool registered = registerCommand(&addMeasureCommand);

}  // namespace

}  // namespace velmor::tool
