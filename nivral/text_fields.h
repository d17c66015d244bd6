// SPDX-License-Identifier: GPL-3.0-or-later
// The small text helpers of the library's key=value files (nivral.ini and
// the protocol profiles): blanks trimmed, lower case, a C-locale number,
// the file read line by line.
#pragma once

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace nivral {

inline std::string_view trimBlanks(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

inline std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A plain finite decimal number in the C locale (a leading + allowed), the
// whole text.
inline std::optional<double> plainNumber(std::string_view v) {
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    double d = 0.0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc{} || end != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// One meaningful line of a key=value file: a "[section]" (its name in lower
// case, empty when the bracket is not closed), a "key = value" (the key in
// lower case, both trimmed) or something else. Blank lines and comments
// (";" or "#") are passed over.
struct IniLine {
    enum class Kind { kSection, kEntry, kOther } kind = Kind::kOther;
    std::string name;        // the section's, or the key
    std::string_view value;  // an entry's value
    int number = 0;          // from 1, counting every line of the file
};

// The next meaningful line of `text`, which moves on past it; `number`
// counts the lines read so far. Nothing at the end of the text.
inline std::optional<IniLine> nextIniLine(std::string_view& text, int& number) {
    while (!text.empty()) {
        ++number;
        const auto eol = text.find('\n');
        const std::string_view line = trimBlanks(text.substr(0, eol));
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        IniLine out;
        out.number = number;
        if (line.front() == '[') {
            const auto close = line.find(']');
            out.kind = IniLine::Kind::kSection;
            if (close != std::string_view::npos)
                out.name = lowerCase(trimBlanks(line.substr(1, close - 1)));
            return out;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) return out;
        out.kind = IniLine::Kind::kEntry;
        out.name = lowerCase(trimBlanks(line.substr(0, eq)));
        out.value = trimBlanks(line.substr(eq + 1));
        return out;
    }
    return std::nullopt;
}

}  // namespace nivral
