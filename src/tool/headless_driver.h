// SPDX-License-Identifier: GPL-3.0-or-later
// The driver library of a headless run (measure, sequence) on its clock:
// the virtual one with --virtual-clock, else real time. The clock outlives
// the driver, which hands it back when it unloads, and the session, which
// reads it to the end.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "measure/clock.h"
#include "measure/driver_library.h"

namespace velmor::tool {

struct HeadlessDriverOptions {
    bool virtualClock = false;
    std::optional<std::string> driver;

    void addTo(CLI::App& cmd) {
        cmd.add_flag("--virtual-clock", virtualClock,
                     "advance the clock by the simulated conversion times instead of waiting");
        cmd.add_option("--driver", driver,
                       "driver library to load (default: $VELMOR_DRIVER, else libnivral.so beside "
                       "the program, else the installed one)");
    }
    std::string driverPath() const { return DriverLibrary::resolvePath(driver); }
};

struct HeadlessDriver {
    explicit HeadlessDriver(const HeadlessDriverOptions& options)
        : clock(options.virtualClock ? std::unique_ptr<Clock>(std::make_unique<VirtualClock>())
                                     : std::make_unique<SteadyClock>()),
          driver(options.driverPath()) {
        if (driver.isLoaded()) driver.setClock(*clock);
    }
    ~HeadlessDriver() { driver.clearClock(); }
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    std::unique_ptr<Clock> clock;
    DriverLibrary driver;
};

}  // namespace velmor::tool
