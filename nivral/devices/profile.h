// SPDX-License-Identifier: GPL-3.0-or-later
// Profile: how one kind of instrument is spoken to, read from a text file
// NAME.profile (see the shipped ones in profiles/): the terminators, the
// echo to skip, the prompt to wait for, the reply timeout, the identity
// query and the pattern its answer must match, the set-up commands, and for
// each module what to send and how to read the reply.
//
// A file in the data directory's profiles/ overrides the installed one of
// the same name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nivral {

struct Profile {
    std::string name;
    std::string description;

    // [device]
    std::string terminatorOut = "\n";
    bool echo = false;
    std::string prompt;              // e.g. ">": text that ends every answer
    int timeoutMs = 1000;            // one exchange, at most 2000
    std::string identify;            // the identity query
    std::string identity;            // the pattern of its answer (* and ? wildcards)
    std::vector<std::string> setup;  // sent once when the connection opens
    std::string errorQuery;          // asked after a command without an answer
    std::string errorNone;           // the pattern of its answer when all is well

    // [meter]
    std::vector<std::string> meterSetup;  // parameter 40
    std::vector<double> currentRanges;    // amperes, ascending
    std::string currentRange;             // with {value}
    std::string read;                     // the reading query
    std::string unit;                     // an optional suffix of the reply
    double overflow = 9.9e37;             // a reply at or above it is out of range
    bool scaleFromIni = false;            // amperes = reply x [meter] amperes_per_volt

    // [dac]
    std::vector<std::string> dacSetup;
    std::vector<double> voltageRanges;  // volts, ascending
    std::string voltageRange;           // with {value}
    std::string voltageSet;             // with {value}
    std::string voltageOn;
    std::string voltageOff;

    // [valves]
    std::string pattern;  // with {hex}

    // [selector]
    std::string move;       // with {value}: go to that position
    std::string position;   // the query of the current position
    std::string positions;  // the query of the number of positions (optional)

    bool speaksMeter() const { return !read.empty(); }
    bool speaksDac() const { return !voltageSet.empty(); }
    bool speaksValves() const { return !pattern.empty(); }
    bool speaksSelector() const { return !move.empty() && !position.empty(); }
};

// Parses a profile's text; nullopt and `why` (with the line number) when
// it is not one.
std::optional<Profile> parseProfile(std::string_view text, std::string name, std::string& why);

// True when `name` may name a profile file (letters, digits, . _ -).
bool validProfileName(std::string_view name);

// The directories searched for NAME.profile, the data directory's first.
std::vector<std::string> profileDirectories();

// Finds and reads the profile `name`; nullopt and `why` when there is none
// or it does not parse.
std::optional<Profile> loadProfile(const std::string& name, std::string& why);

// The smallest of `ranges` at or above `value`, else the largest; `value`
// itself when there are no ranges.
double rangeFor(const std::vector<double>& ranges, double value);

// `command` with {value} replaced by `value` (C locale, 6 digits) and {hex}
// by `hex`.
std::string fillIn(const std::string& command, double value, const std::string& hex = {});

// Matches `text` against `pattern` with * (any run) and ? (any character).
bool matches(std::string_view pattern, std::string_view text);

// The value of a reply: the first comma-separated field, blanks trimmed,
// `unit` taken off its end when it is there; nullopt when that is no number.
std::optional<double> parseReading(std::string_view reply, const std::string& unit);

// The whole number a reply ends with ("CP03", "NP = 16" -> 3, 16), blanks
// trimmed; nullopt when it ends with no digit.
std::optional<int> trailingNumber(std::string_view reply);

}  // namespace nivral
