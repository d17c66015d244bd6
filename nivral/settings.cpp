// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "core/read_file.h"
#include "text_fields.h"

namespace nivral {

namespace {

constexpr std::size_t kMaxFileBytes = 64 * 1024;  // far more than any calibration file
constexpr std::size_t kMaxName = 255;

std::string lower(std::string_view s) { return lowerCase(s); }

// A plain decimal number in the C locale, the whole value, within [lo, hi].
std::optional<double> number(std::string_view v, double lo, double hi) {
    const auto d = plainNumber(v);
    if (!d || *d < lo || *d > hi) return std::nullopt;
    return d;
}

std::optional<bool> flag(std::string_view v) {
    const std::string s = lower(v);
    if (s == "1" || s == "yes" || s == "true" || s == "on") return true;
    if (s == "0" || s == "no" || s == "false" || s == "off") return false;
    return std::nullopt;
}

using Setter = std::function<void(Settings&, std::string_view)>;

Setter real(double Settings::*field, double lo, double hi) {
    return [=](Settings& s, std::string_view v) {
        if (auto d = number(v, lo, hi)) s.*field = *d;
    };
}

Setter present(ModuleSettings Settings::*module) {
    return [=](Settings& s, std::string_view v) {
        if (auto f = flag(v)) (s.*module).present = *f;
    };
}

Setter name(ModuleSettings Settings::*module) {
    return [=](Settings& s, std::string_view v) {
        if (!v.empty()) (s.*module).name = std::string(v.substr(0, kMaxName));
    };
}

Setter text(std::string DeviceModuleSettings::*field, DeviceModuleSettings Settings::*module) {
    return [=](Settings& s, std::string_view v) {
        (s.*module).*field = std::string(v.substr(0, kMaxName));
    };
}

const std::map<std::string, Setter>& keys() {
    static const std::map<std::string, Setter> table = {
        {"modules.meter", present(&Settings::meter)},
        {"modules.meter_name", name(&Settings::meter)},
        {"modules.timer", present(&Settings::timer)},
        {"modules.timer_name", name(&Settings::timer)},
        {"modules.valves", present(&Settings::valves)},
        {"modules.valves_name", name(&Settings::valves)},
        {"modules.dac", present(&Settings::dac)},
        {"modules.dac_name", name(&Settings::dac)},
        {"meter.conversion_ms", real(&Settings::conversionMs, 0.0, 10000.0)},
        {"meter.range_ua", real(&Settings::rangeUa, 1e-6, 1e9)},
        {"dac.full_scale_v", real(&Settings::fullScaleV, 0.0, 1e6)},
        {"flow.injection_valve",
         [](Settings& s, std::string_view v) {
             if (auto d = number(v, 1, 4); d && *d == std::floor(*d))
                 s.injectionValve = static_cast<int>(*d);
         }},
        {"flow.delay_s", real(&Settings::delayS, 0.0, 3600.0)},
        {"flow.width_s", real(&Settings::widthS, 0.01, 600.0)},
        {"flow.tail_s", real(&Settings::tailS, 0.01, 600.0)},
        {"flow.height_ua", real(&Settings::heightUa, -1e6, 1e6)},
        {"flow.baseline_ua", real(&Settings::baselineUa, -1e6, 1e6)},
        {"flow.noise_ua", real(&Settings::noiseUa, 0.0, 1e6)},
        {"flow.response_v", real(&Settings::responseV, 1e-3, 1e6)},
        {"flow.seed",
         [](Settings& s, std::string_view v) {
             std::uint64_t seed = 0;
             const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
             if (ec == std::errc{} && end == v.data() + v.size()) s.seed = seed;
         }},
        {"owner.file", [](Settings& s, std::string_view v) { s.ownerFile = std::string(v); }},
        {"modules.selector_name", name(&Settings::selector)},
        {"flow.sensitivity_ua", real(&Settings::sensitivityUa, -1e6, 1e6)},
        {"samples.positions",
         [](Settings& s, std::string_view v) {
             if (auto d = number(v, 1, kMaxPositions); d && *d == std::floor(*d))
                 s.positions = static_cast<int>(*d);
         }},
        {"instrument.kind",
         [](Settings& s, std::string_view v) {
             const std::string kind = lower(v);
             if (kind == "simulator") s.kind = InstrumentKind::Simulator;
             if (kind == "devices") s.kind = InstrumentKind::Devices;
         }},
        {"meter.port", text(&DeviceModuleSettings::port, &Settings::meterDevice)},
        {"meter.profile", text(&DeviceModuleSettings::profile, &Settings::meterDevice)},
        {"meter.amperes_per_volt", real(&Settings::amperesPerVolt, 1e-18, 1e6)},
        {"dac.port", text(&DeviceModuleSettings::port, &Settings::dacDevice)},
        {"dac.profile", text(&DeviceModuleSettings::profile, &Settings::dacDevice)},
        {"valves.port", text(&DeviceModuleSettings::port, &Settings::valvesDevice)},
        {"valves.profile", text(&DeviceModuleSettings::profile, &Settings::valvesDevice)},
        {"valves.relays",
         [](Settings& s, std::string_view v) {
             if (auto d = number(v, 2, 16); d && (*d == 2 || *d == 4 || *d == 8 || *d == 16))
                 s.relays = static_cast<int>(*d);
         }},
        {"selector.port", text(&DeviceModuleSettings::port, &Settings::selectorDevice)},
        {"selector.profile", text(&DeviceModuleSettings::profile, &Settings::selectorDevice)},
        {"selector.positions",
         [](Settings& s, std::string_view v) {
             if (auto d = number(v, 1, kMaxPositions); d && *d == std::floor(*d))
                 s.selectorPositions = static_cast<int>(*d);
         }},
    };
    return table;
}

// [samples] position_N=concentration (N from 1, the concentration >= 0).
bool samplePosition(Settings& s, std::string_view key, std::string_view value) {
    constexpr std::string_view prefix = "samples.position_";
    if (key.substr(0, prefix.size()) != prefix) return false;
    if (auto n = number(key.substr(prefix.size()), 1, kMaxPositions); n && *n == std::floor(*n)) {
        if (auto c = number(value, 0.0, 1e9)) s.concentrations[static_cast<int>(*n)] = *c;
    }
    return true;
}

}  // namespace

Settings parseSettings(std::string_view text) {
    Settings s;
    std::string section;
    int number = 0;
    while (const auto line = nextIniLine(text, number)) {
        if (line->kind == IniLine::Kind::kSection) {
            section = line->name;
            if (section == "samples") s.selector.present = true;
            continue;
        }
        if (line->kind != IniLine::Kind::kEntry) continue;
        const std::string key = section + "." + line->name;
        if (samplePosition(s, key, line->value)) continue;
        const auto it = keys().find(key);
        if (it != keys().end()) it->second(s, line->value);
    }
    return s;
}

std::string settingsPath() {
    if (const char* env = std::getenv("NIVRAL_INI"); env && *env) return env;
    return "nivral.ini";
}

Settings loadSettings() {
    // Not blocking, and only an ordinary file: a FIFO or a device named by
    // NIVRAL_INI must not hold the program.
    auto read = velmor::readOrdinaryFile(settingsPath(), kMaxFileBytes);
    if (std::holds_alternative<velmor::FileError>(read)) return Settings{};
    return parseSettings(std::get<velmor::FileContents>(read).bytes);
}

}  // namespace nivral
