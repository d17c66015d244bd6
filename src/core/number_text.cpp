// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/real6.h"

namespace velmor {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

NumberParse failAt(std::size_t index) { return NumberParse{false, 0.0, int(index) + 1}; }

// For a well-formed number text that a double cannot hold: whether it is too
// large (rather than too small). from_chars leaves its target untouched then,
// so the decimal order of the first significant digit decides.
bool beyondLargestDouble(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    long long order = 0;
    bool significant = false;
    while (i < t.size() && isDigit(t[i])) {
        if (t[i] != '0') significant = true;
        if (significant) ++order;
        ++i;
    }
    if (significant) {
        --order;  // the first significant digit is 10^(digits before the point - 1)
        if (i < t.size() && t[i] == '.') ++i;
        while (i < t.size() && isDigit(t[i])) ++i;
    } else {
        if (i < t.size() && t[i] == '.') ++i;
        order = -1;
        while (i < t.size() && t[i] == '0') --order, ++i;
        while (i < t.size() && isDigit(t[i])) ++i;
    }
    long long exponent = 0;
    bool negativeExponent = false;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativeExponent = t[i++] == '-';
        for (; i < t.size() && isDigit(t[i]); ++i)
            if (exponent < 1000000000) exponent = exponent * 10 + (t[i] - '0');
    }
    return order + (negativeExponent ? -exponent : exponent) >= 0;
}

}  // namespace

NumberParse convertNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    const bool plus = i < text.size() && text[i] == '+';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t numberStart = plus ? start + 1 : start;
    int digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return failAt(i);
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (i >= text.size() || !isDigit(text[i])) return failAt(i);
        while (i < text.size() && isDigit(text[i])) ++i;
    }
    if (i != text.size()) return failAt(i);

    // from_chars takes no "+" and is locale-free; an exponent "+" is fine.
    std::string digitsText(text.substr(numberStart, i - numberStart));
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(digitsText.data(), digitsText.data() + digitsText.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double is simply 0 as a Real6; too large fails.
        if (!beyondLargestDouble(digitsText)) return NumberParse{true, 0.0, 0};
        return failAt(start);
    }
    if (ec != std::errc() || end != digitsText.data() + digitsText.size()) return failAt(start);
    const auto stored = Real6::tryFromDouble(value);
    if (!stored) return failAt(start);
    return NumberParse{true, stored->toDouble(), 0};
}

std::optional<double> parseNumber(std::string_view text) {
    const NumberParse r = convertNumber(text);
    if (!r.ok) return std::nullopt;
    return r.value;
}

std::string formatNumber(double value, int width, int decimals) {
    if (value == 0.0) value = 0.0;  // no "-0"
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    if (width > 0 && int(text.size()) < width)
        text.insert(0, std::size_t(width) - text.size(), ' ');
    return text;
}

std::string formatInteger(std::int64_t value, int width) {
    std::string text = std::to_string(value);
    if (width > 0 && int(text.size()) < width)
        text.insert(0, std::size_t(width) - text.size(), ' ');
    return text;
}

std::int64_t roundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    const double lower = std::floor(value);
    const double diff = value - lower;
    double result = lower;
    if (diff > 0.5) {
        result = lower + 1;
    } else if (diff == 0.5) {
        result = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1;
    }
    return static_cast<std::int64_t>(result);
}

std::string removeBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

std::string_view trimBlanksAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace velmor
