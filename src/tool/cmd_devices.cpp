// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool devices [--json] [--driver PATH]: the serial ports of this
// machine and each module of the driver library as nivral.ini configures it
// (port, profile, ready, the identity its device answered, why it is not
// ready). velmor-tool devices --probe PORT [--profile NAME]: opens one port
// (as nivral.ini writes it), sends the profile's identity query (*IDN? with
// LF without a profile) and prints the answer.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "devices/link.h"
#include "devices/port.h"
#include "devices/profile.h"
#include "measure/driver_library.h"
#include "measure/hardware_setup.h"
#include "measure/instrument.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

struct DevicesOptions {
    bool json = false;
    std::optional<std::string> probe;
    std::optional<std::string> profile;
    std::optional<std::string> driver;
};

struct ModuleRow {
    const char* module;
    int address;
    std::string port, profile, identity, fault;
    bool ready = false;
    bool configured = false;  // the library knows the module
};

std::vector<ModuleRow> readModules(Instrument& instrument) {
    std::vector<ModuleRow> rows{{"meter", module::kCurrentMeter, {}, {}, {}, {}},
                                {"timer", module::kTimer, {}, {}, {}, {}},
                                {"valves", module::kValves, {}, {}, {}, {}},
                                {"dac", module::kDac, {}, {}, {}, {}},
                                {"selector", 26, {}, {}, {}, {}}};
    for (ModuleRow& row : rows) {
        const double a = double(row.address);
        row.ready = moduleReady(instrument, row.address);
        row.port = instrument.getDriverText(3, a);
        row.profile = instrument.getDriverText(4, a);
        row.identity = instrument.getDriverText(5, a);
        row.fault = instrument.getDriverText(6, a);
        const std::string name = instrument.getDriverText(driver_text::kModuleName, a);
        // A library without the device texts (the simulator) names its modules.
        if (row.identity.empty() && row.port.empty() && row.profile.empty()) row.identity = name;
        row.configured = row.ready || !name.empty() || !row.port.empty();
    }
    return rows;
}

std::string cell(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

int listDevices(const DevicesOptions& options) {
    const auto ports = nivral::listSerialPorts();
    DriverLibrary driver(DriverLibrary::resolvePath(options.driver));
    if (!driver.isLoaded()) std::cerr << "velmor-tool: " << driver.errorText() << "\n";
    const auto modules = readModules(driver);
    bool allReady = true;
    for (const ModuleRow& row : modules) allReady = allReady && (row.ready || !row.configured);

    if (options.json) {
        nlohmann::ordered_json out;
        out["ports"] = nlohmann::ordered_json::array();
        for (const auto& p : ports)
            out["ports"].push_back({{"path", p.path},
                                    {"description", p.description},
                                    {"usb_id", p.usbId},
                                    {"serial_number", p.serialNumber}});
        out["modules"] = nlohmann::ordered_json::array();
        for (const ModuleRow& row : modules)
            out["modules"].push_back({{"module", row.module},
                                      {"address", row.address},
                                      {"port", row.port},
                                      {"profile", row.profile},
                                      {"ready", row.ready},
                                      {"identity", row.identity},
                                      {"fault", row.fault}});
        // Texts from devices are not always UTF-8: replace what is not.
        std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
        return allReady ? kExitOk : kExitFailure;
    }
    std::cout << "Serial ports:\n";
    if (ports.empty()) std::cout << "  (none)\n";
    for (const auto& p : ports)
        std::cout << "  " << cell(p.path, 16) << cell(p.description, 32) << cell(p.usbId, 10)
                  << p.serialNumber << "\n";
    std::cout << "Modules:\n";
    for (const ModuleRow& row : modules) {
        std::cout << "  " << cell(row.module, 9) << cell(std::to_string(row.address), 4)
                  << cell(row.ready ? "ready" : "not ready", 10) << cell(row.profile, 15)
                  << cell(row.port, 28) << row.identity << "\n";
        if (!row.fault.empty()) std::cout << "      " << row.fault << "\n";
    }
    return allReady ? kExitOk : kExitFailure;
}

int probe(const DevicesOptions& options) {
    std::string why;
    auto address = nivral::parsePort(*options.probe, why);
    if (!address) {
        std::cerr << "velmor-tool: " << why << "\n";
        return kExitUsage;
    }
    nivral::Profile profile;
    profile.name = "*IDN?";
    profile.identify = "*IDN?";
    profile.timeoutMs = 2000;
    if (options.profile) {
        auto loaded = nivral::loadProfile(*options.profile, why);
        if (!loaded) {
            std::cerr << "velmor-tool: " << why << "\n";
            return kExitUsage;
        }
        profile = *loaded;
    }
    if (profile.identify.empty()) {
        std::cerr << "velmor-tool: the profile " << profile.name << " has no identity query\n";
        return kExitUsage;
    }
    nivral::Link link(*address, profile);
    const nivral::Deadline deadline = link.deadline();
    std::optional<std::string> answer;
    if (link.ensureOpen(deadline)) answer = link.query(profile.identify, deadline);
    if (!answer) {
        std::cerr << "velmor-tool: " << address->text << ": " << link.why() << "\n";
        return kExitFailure;
    }
    std::cout << address->text << ": " << *answer << "\n";
    if (!profile.identity.empty() && !nivral::matches(profile.identity, *answer)) {
        std::cerr << "velmor-tool: this is not what the profile " << profile.name << " expects ("
                  << profile.identity << ")\n";
        return kExitFailure;
    }
    return kExitOk;
}

void addDevicesCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand(
        "devices", "List the serial ports and the instrument's modules, or probe one port");
    auto options = std::make_shared<DevicesOptions>();
    cmd->add_flag("--json", options->json, "print JSON instead of a table");
    cmd->add_option("--probe", options->probe,
                    "open this port (serial:PATH[?baud=N], tcp:HOST:PORT, usbtmc:PATH) and print "
                    "the answer to the identity query");
    cmd->add_option("--profile", options->profile,
                    "the protocol profile to probe with (default: *IDN? ending in LF)");
    cmd->add_option("--driver", options->driver,
                    "driver library to load (default: $VELMOR_DRIVER, else libnivral.so beside "
                    "the program, else the installed one)");
    cmd->callback([&context, options] {
        context.run = [options] {
            return options->probe ? probe(*options) : listDevices(*options);
        };
    });
}

const bool registered = registerCommand(&addDevicesCommand);

}  // namespace

}  // namespace velmor::tool
