// SPDX-License-Identifier: GPL-3.0-or-later
// The small text helpers of the library's key=value files (nivral.ini and
// the protocol profiles): blanks trimmed, lower case, a C-locale number.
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

}  // namespace nivral
