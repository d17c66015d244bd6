// SPDX-License-Identifier: GPL-3.0-or-later
// The quantitation results for a person (the Quantitation window and its
// PDF): column headers in words, the responses in the unit of the current
// axis (uA shown as µA; areas in the charge unit the report uses), and every
// number rounded to the digits it carries. The CSV and JSON of
// result_tables.h stay exact; this is only what is shown.
#pragma once

#include <string>
#include <vector>

#include "core/units.h"
#include "quant/quantitation.h"

namespace velmor {

// The unit a response is shown in: its text ("µA", "nC") and its factor to
// the base unit (amperes or coulombs).
struct ResponseUnit {
    std::string text;
    double factor = 1.0;
};
ResponseUnit responseUnit(Response response, const AxisRange& currentAxis);

struct ResultsDisplay {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;  // one per sample, as many cells as headers
    std::vector<std::string> summary;            // the calibration, one line each
};

// "measuring" in the concentration cell of a sample whose peaks are not all there.
inline constexpr const char* kMeasuringText = "measuring";

ResultsDisplay displayResults(const QuantResult& result, const AxisRange& currentAxis);

// `value` with `digits` significant digits, without an exponent for the
// values a person meets (1e-4 to 1e6), in the C locale.
std::string significant(double value, int digits);
// `value` with `decimals` digits after the point (0 to 12).
std::string fixedDecimals(double value, int decimals);

}  // namespace velmor
