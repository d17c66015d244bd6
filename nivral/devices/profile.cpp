// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <variant>

#include "core/read_file.h"
#include "text_fields.h"

namespace nivral {

namespace {

constexpr std::size_t kMaxProfileBytes = 64 * 1024;
constexpr int kMaxTimeoutMs = 2000;

std::string_view trim(std::string_view s) { return trimBlanks(s); }
std::string lower(std::string_view s) { return lowerCase(s); }
std::optional<double> number(std::string_view v) { return plainNumber(v); }

std::optional<std::string> terminator(std::string_view v) {
    const std::string t = lower(v);
    if (t == "cr") return "\r";
    if (t == "lf") return "\n";
    if (t == "crlf") return "\r\n";
    if (t == "none") return "";
    return std::nullopt;
}

std::optional<bool> flag(std::string_view v) {
    const std::string s = lower(v);
    if (s == "yes" || s == "on" || s == "1" || s == "true") return true;
    if (s == "no" || s == "off" || s == "0" || s == "false") return false;
    return std::nullopt;
}

// Ascending positive numbers separated by blanks.
std::optional<std::vector<double>> ranges(std::string_view v) {
    std::vector<double> out;
    while (!(v = trim(v)).empty()) {
        const auto end = v.find_first_of(" \t,");
        const auto d = number(v.substr(0, end));
        if (!d || *d <= 0 || (!out.empty() && *d <= out.back())) return std::nullopt;
        out.push_back(*d);
        v = end == std::string_view::npos ? std::string_view{} : v.substr(end + 1);
    }
    return out;
}

// One key: sets the field from the value, or says why the value is wrong.
using Setter = std::function<std::optional<std::string>(Profile&, std::string_view)>;

Setter textField(std::string Profile::*field) {
    return [=](Profile& p, std::string_view v) -> std::optional<std::string> {
        p.*field = std::string(v);
        return std::nullopt;
    };
}

Setter listField(std::vector<std::string> Profile::*field) {
    return [=](Profile& p, std::string_view v) -> std::optional<std::string> {
        if (!v.empty()) (p.*field).push_back(std::string(v));
        return std::nullopt;
    };
}

Setter rangeField(std::vector<double> Profile::*field) {
    return [=](Profile& p, std::string_view v) -> std::optional<std::string> {
        auto r = ranges(v);
        if (!r) return "ranges are positive numbers in ascending order";
        p.*field = *r;
        return std::nullopt;
    };
}

const std::map<std::string, Setter>& keys() {
    static const std::map<std::string, Setter> table = {
        {"device.description", textField(&Profile::description)},
        {"device.terminator_out",
         [](Profile& p, std::string_view v) -> std::optional<std::string> {
             auto t = terminator(v);
             if (!t) return "a terminator is CR, LF, CRLF or none";
             p.terminatorOut = *t;
             return std::nullopt;
         }},
        {"device.terminator_in",
         [](Profile&, std::string_view v) -> std::optional<std::string> {
             // Replies may end with CR, LF or CR LF whatever is written here.
             if (!terminator(v)) return "a terminator is CR, LF, CRLF or none";
             return std::nullopt;
         }},
        {"device.echo",
         [](Profile& p, std::string_view v) -> std::optional<std::string> {
             auto f = flag(v);
             if (!f) return "echo is yes or no";
             p.echo = *f;
             return std::nullopt;
         }},
        {"device.prompt", textField(&Profile::prompt)},
        {"device.timeout_ms",
         [](Profile& p, std::string_view v) -> std::optional<std::string> {
             auto d = number(v);
             if (!d || *d < 1 || *d > kMaxTimeoutMs || *d != std::floor(*d))
                 return "the timeout is 1 to 2000 ms";
             p.timeoutMs = int(*d);
             return std::nullopt;
         }},
        {"device.identify", textField(&Profile::identify)},
        {"device.identity", textField(&Profile::identity)},
        {"device.setup", listField(&Profile::setup)},
        {"device.error_query", textField(&Profile::errorQuery)},
        {"device.error_none", textField(&Profile::errorNone)},
        {"meter.setup", listField(&Profile::meterSetup)},
        {"meter.ranges", rangeField(&Profile::currentRanges)},
        {"meter.range", textField(&Profile::currentRange)},
        {"meter.read", textField(&Profile::read)},
        {"meter.unit", textField(&Profile::unit)},
        {"meter.overflow",
         [](Profile& p, std::string_view v) -> std::optional<std::string> {
             auto d = number(v);
             if (!d || *d <= 0) return "the overflow is a positive number";
             p.overflow = *d;
             return std::nullopt;
         }},
        {"meter.scale",
         [](Profile& p, std::string_view v) -> std::optional<std::string> {
             if (lower(v) == "amperes_per_volt") {
                 p.scaleFromIni = true;
                 return std::nullopt;
             }
             if (lower(v) == "1") {
                 p.scaleFromIni = false;
                 return std::nullopt;
             }
             return "the scale is 1 or amperes_per_volt";
         }},
        {"dac.setup", listField(&Profile::dacSetup)},
        {"dac.ranges", rangeField(&Profile::voltageRanges)},
        {"dac.range", textField(&Profile::voltageRange)},
        {"dac.set", textField(&Profile::voltageSet)},
        {"dac.on", textField(&Profile::voltageOn)},
        {"dac.off", textField(&Profile::voltageOff)},
        {"valves.pattern", textField(&Profile::pattern)},
        {"selector.move", textField(&Profile::move)},
        {"selector.position", textField(&Profile::position)},
        {"selector.positions", textField(&Profile::positions)},
    };
    return table;
}

std::string dataDirectory() {
    if (const char* data = std::getenv("VELMOR_DATA"); data && *data) return data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/velmor";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/velmor";
}

// The directory of this library, from its own address.
std::string libraryDirectory() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&libraryDirectory), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

bool validProfileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

std::optional<Profile> parseProfile(std::string_view text, std::string name, std::string& why) {
    Profile p;
    p.name = std::move(name);
    std::string section;
    int number = 0;
    while (const auto line = nextIniLine(text, number)) {
        const std::string at = "line " + std::to_string(line->number) + ": ";
        if (line->kind == IniLine::Kind::kSection) {
            section = line->name;
            if (section != "device" && section != "meter" && section != "dac" &&
                section != "valves" && section != "selector") {
                why = at + "unknown section";
                return std::nullopt;
            }
            continue;
        }
        if (line->kind != IniLine::Kind::kEntry) {
            why = at + "not key = value";
            return std::nullopt;
        }
        const std::string key = section + "." + line->name;
        const auto it = keys().find(key);
        if (it == keys().end()) {
            why = at + "unknown key " + key;
            return std::nullopt;
        }
        if (auto wrong = it->second(p, line->value)) {
            why = at + *wrong;
            return std::nullopt;
        }
    }
    if (!p.move.empty() != !p.position.empty()) {
        why = "[selector] needs both move and position";
        return std::nullopt;
    }
    if (!p.speaksMeter() && !p.speaksDac() && !p.speaksValves() && !p.speaksSelector()) {
        why = "it has no [meter] read, [dac] set, [valves] pattern or [selector] move";
        return std::nullopt;
    }
    return p;
}

std::vector<std::string> profileDirectories() {
    std::vector<std::string> dirs{dataDirectory() + "/profiles"};
    const std::string lib = libraryDirectory();
    if (!lib.empty()) {
        // The build tree (bin/), an installation (lib/<multiarch>/velmor/ or lib/velmor/).
        for (const char* up : {"/../share/velmor/profiles", "/../../../share/velmor/profiles",
                               "/../../share/velmor/profiles"})
            dirs.push_back(lib + up);
    }
    return dirs;
}

std::optional<Profile> loadProfile(const std::string& name, std::string& why) {
    if (!validProfileName(name)) {
        why = "\"" + name + "\" is not a profile name";
        return std::nullopt;
    }
    for (const std::string& dir : profileDirectories()) {
        const std::string path = dir + "/" + name + ".profile";
        auto read = velmor::readOrdinaryFile(path, kMaxProfileBytes);
        if (std::holds_alternative<velmor::FileError>(read)) continue;
        std::string problem;
        auto profile = parseProfile(std::get<velmor::FileContents>(read).bytes, name, problem);
        if (!profile) why = "the profile " + path + " is damaged: " + problem;
        return profile;
    }
    why = "there is no profile \"" + name + "\"";
    return std::nullopt;
}

double rangeFor(const std::vector<double>& ranges, double value) {
    if (ranges.empty()) return value;
    for (double r : ranges)
        if (r >= value * (1 - 1e-9)) return r;
    return ranges.back();
}

std::string fillIn(const std::string& command, double value, const std::string& hex) {
    char digits[32];
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    const std::string number = ec == std::errc{} ? std::string(digits, end) : "0";
    std::string out;
    for (std::size_t i = 0; i < command.size();) {
        if (command.compare(i, 7, "{value}") == 0) {
            out += number;
            i += 7;
        } else if (command.compare(i, 5, "{hex}") == 0) {
            out += hex;
            i += 5;
        } else {
            out += command[i++];
        }
    }
    return out;
}

bool matches(std::string_view pattern, std::string_view text) {
    // Iterative glob with one back-tracking point.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p, ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<double> parseReading(std::string_view reply, const std::string& unit) {
    std::string_view field = trim(reply.substr(0, reply.find(',')));
    if (!unit.empty() && field.size() > unit.size()) {
        const std::string tail = lower(field.substr(field.size() - unit.size()));
        if (tail == lower(unit)) field = trim(field.substr(0, field.size() - unit.size()));
    }
    return number(field);
}

std::optional<int> trailingNumber(std::string_view reply) {
    reply = trim(reply);
    std::size_t start = reply.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(reply[start - 1]))) --start;
    if (start == reply.size() || reply.size() - start > 6) return std::nullopt;
    int n = 0;
    std::from_chars(reply.data() + start, reply.data() + reply.size(), n);
    return n;
}

}  // namespace nivral
