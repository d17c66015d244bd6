// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/parameter_values.h"

#include <charconv>
#include <cmath>

#include "core/number_text.h"
#include "core/real6.h"

namespace velmor {

namespace {

// The factor of the axis unit; an axis never parsed has none, and the
// value is then shown in base units rather than divided by 0.
double unitFactor(const AxisRange& axis) {
    return axis.unitFactor != 0.0 && std::isfinite(axis.unitFactor) ? axis.unitFactor : 1.0;
}

}  // namespace

double periodLowest() { return roundReal6(0.05); }
double periodFloor() { return roundReal6(0.055); }
double periodHighest() { return roundReal6(100.0); }

std::optional<double> parsePeriod(std::string_view text) {
    const NumberParse p = convertNumber(text);
    if (!p.ok || p.value < periodLowest() || p.value > periodHighest()) return std::nullopt;
    return p.value;
}

double raisePeriod(double period) {
    // A damaged file may hold anything, also a negative period or NaN.
    if (!(period >= periodFloor())) return periodFloor();
    return period;
}

std::optional<std::int16_t> parseDampingNumber(std::string_view text) {
    const NumberParse p = convertNumber(text);
    if (!p.ok || p.value < 0.0 || p.value > 100.0) return std::nullopt;
    return std::int16_t(roundHalfEven(p.value));
}

std::optional<std::int16_t> parseDampingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 100) return std::nullopt;  // also keeps a long text from overflowing
    }
    if (negative) value = -value;
    if (value < 0) return std::nullopt;
    return std::int16_t(value);
}

bool optionFromText(std::string_view text) { return text == "yes"; }

const char* optionText(bool on) { return on ? "yes" : "no"; }

std::string fittedNumber(double value, int decimals, std::size_t maxChars) {
    std::string fixed = formatNumber(value, 0, decimals);
    if (fixed.size() <= maxChars || !std::isfinite(value)) return fixed;
    // Twelve significant digits are all a Real6 holds.
    for (int precision = 11; precision >= 0; --precision) {
        char buffer[64];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                             std::chars_format::scientific, precision);
        if (ec != std::errc()) break;
        if (std::size_t(end - buffer) <= maxChars) return std::string(buffer, end);
    }
    return fixed;
}

std::string shiftText(double shift, const AxisRange& currentAxis) {
    const std::size_t unitChars = currentAxis.unitText.size() + 1;
    const std::size_t room = kParameterTextChars > unitChars ? kParameterTextChars - unitChars : 1;
    return fittedNumber(shift / unitFactor(currentAxis), currentAxis.decimals, room) + " " +
           currentAxis.unitText;
}

std::string shiftNumberText(double shift, const AxisRange& currentAxis) {
    return fittedNumber(shift / unitFactor(currentAxis), currentAxis.decimals);
}

std::optional<double> shiftFromNumber(std::string_view text, const AxisRange& currentAxis) {
    const auto number = parseNumber(text);
    if (!number) return std::nullopt;
    return roundReal6(*number * unitFactor(currentAxis));
}

std::string periodText(double period) { return fittedNumber(period, 2); }

std::string dampingText(std::int16_t damping) { return formatInteger(damping); }

}  // namespace velmor
