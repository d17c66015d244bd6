// SPDX-License-Identifier: GPL-3.0-or-later
// The program's dealings with the instrument outside the sampling itself:
// taking and giving back ownership, writing the module parameters before
// sampling starts, and the module information.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/global_settings.h"
#include "core/units.h"
#include "measure/instrument.h"

namespace velmor {

// The owner text with which the program holds the instrument.
inline constexpr const char* kOwnerText = "Velmor";

// True when QueryModule(address, 5.0) answers exactly 11.0.
bool moduleReady(Instrument& instrument, int address);

// Tests the timer, current meter and DAC modules (the valve controller is
// not needed), then takes ownership unless another program holds it.
// Nothing when claimed; on failure the message to show ("System not ready"
// or "System is used by other program"), and nothing is changed in the
// library then.
std::optional<int> claimInstrument(Instrument& instrument);

// Output voltage 0, owner text cleared. Harmless when not the owner.
void releaseInstrument(Instrument& instrument);

// The DAC value for `volts` behind an amplifier of gain `gain`. A gain of 0
// (a damaged or unset configuration) gives 0 V instead of a division by 0.
double dacValue(double volts, double gain);

// The current range the meter is set to: 1.5 x the current axis magnitude.
double meterRange(const AxisRange& currentAxis);

// The module parameters of a run: meter set-up, DAC full scale, output
// voltage, current range, in this order.
void configureModules(Instrument& instrument, const GlobalSettings& settings, double outputVoltage,
                      const AxisRange& currentAxis);

// One row of the module information: the module's name and "OK" or "not
// ready", each cut to 20 characters; for a lab device also the identity it
// answered and its port, or why it is not ready (empty for the simulator).
struct ModuleInfo {
    int address = 0;
    std::string label;  // "Current meter:" ...
    std::string name;
    std::string status;
    std::string device;  // "KEITHLEY INSTRUMENTS INC.,MODEL 6487,... on serial:/dev/ttyUSB0"
};

// Rows for the modules 21, 27, 24, 25 in this order, read without claiming.
std::array<ModuleInfo, 4> readModuleInfo(Instrument& instrument);

}  // namespace velmor
