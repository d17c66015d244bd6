// SPDX-License-Identifier: GPL-3.0-or-later
// Settings: the calibration of the simulated instrument, read from nivral.ini
// (a text file of key=value lines in [sections]). Every key has a built-in
// default; an unknown key is ignored and a bad value keeps its default.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace nivral {

// The most positions a simulated sample selector may have.
inline constexpr int kMaxPositions = 1000;

struct ModuleSettings {
    bool present = true;
    std::string name;
};

// A module of the devices backend ([meter], [dac], [valves], [selector]):
// where it is connected and how it speaks. An empty port or the profile
// "none" is a module that is present and ignores writes.
struct DeviceModuleSettings {
    std::string port;     // serial:PATH[?baud=N], tcp:HOST:PORT, usbtmc:PATH
    std::string profile;  // a profile name; empty = none
};

enum class InstrumentKind { Simulator, Devices };

struct Settings {
    InstrumentKind kind = InstrumentKind::Simulator;  // [instrument] kind

    ModuleSettings meter{true, "Sim current meter"};      // address 21
    ModuleSettings timer{true, "Sim timer"};              // address 24
    ModuleSettings valves{true, "Sim valve controller"};  // address 25
    ModuleSettings dac{true, "Sim DAC"};                  // address 27
    // Address 26: present exactly when nivral.ini has a [samples] section.
    ModuleSettings selector{false, "Sim sample selector"};

    double conversionMs = 5.0;  // [meter] conversion_ms: one conversion of the meter
    double rangeUa = 1.5;       // [meter] range_ua: saturation until parameter 44 sets it
    double fullScaleV = 5.0;    // [dac] full_scale_v: DAC limit until parameter 46 sets it

    int injectionValve = 2;    // [flow] injection_valve: 1..4
    double delayS = 4.0;       // [flow] delay_s: injection start to the peak top
    double widthS = 0.6;       // [flow] width_s: spread of the rising front (its sigma)
    double tailS = 2.0;        // [flow] tail_s: time constant of the exponential tail
    double heightUa = 0.5;     // [flow] height_ua: peak top above the baseline
    double baselineUa = 0.02;  // [flow] baseline_ua
    double noiseUa = 0.01;     // [flow] noise_ua: standard deviation of one reading
    double responseV = 0.8;    // [flow] response_v: electrode voltage giving 63 % of the signal
    std::uint64_t seed = 1;    // [flow] seed: 0 = a new seed at every load
    // [flow] sensitivity_ua: with a sample selector, the peak height per unit
    // of concentration (height_ua is then not used).
    double sensitivityUa = 0.1;

    int positions = 16;  // [samples] positions: the selector's positions, 1..kMaxPositions
    // [samples] position_N: the concentration at position N (none: 0).
    std::map<int, double> concentrations;

    std::string ownerFile;  // [owner] file: empty = the default place

    // The devices backend.
    DeviceModuleSettings meterDevice;     // [meter] port, profile
    DeviceModuleSettings dacDevice;       // [dac] port, profile
    DeviceModuleSettings valvesDevice;    // [valves] port, profile
    DeviceModuleSettings selectorDevice;  // [selector] port, profile
    double amperesPerVolt = 0.0;          // [meter] amperes_per_volt (a voltmeter's scale)
    int relays = 8;                       // [valves] relays: 2, 4, 8 or 16
    int selectorPositions = 0;            // [selector] positions; 0: the device says
};

// Parses the text of a nivral.ini (lines may end with CR LF).
Settings parseSettings(std::string_view text);

// Where nivral.ini is read from: $NIVRAL_INI when set and non-empty, else
// nivral.ini in the current directory.
std::string settingsPath();

// Reads settingsPath(); the defaults when the file is absent, unreadable or
// not an ordinary file.
Settings loadSettings();

}  // namespace nivral
