// SPDX-License-Identifier: GPL-3.0-or-later
// From the peaks of the runs and the sample table to the concentrations:
// the peaks of each run are handed to the table's rows in time order, the
// standards' injections make the calibration and every sample row gets its
// mean response, replicate RSD, concentration and 95 % confidence interval.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "quant/calibration.h"
#include "quant/sample_table.h"
#include "report/peak_analysis.h"

namespace velmor {

enum class Response { height, area };
std::string_view responseName(Response response);  // "height", "area"
std::optional<Response> parseResponse(std::string_view text);

// One standard injection in the calibration.
struct StandardPoint {
    int line = 0;  // the table row
    std::string file;
    std::string name;
    int peak = 0;  // 1-based in its run
    double concentration = 0.0;
    double response = 0.0;
    double fitted = 0.0;  // 0 when there is no calibration
    double residual = 0.0;
};

struct SampleResult {
    int line = 0;
    std::string name;
    int injections = 0;
    double meanResponse = 0.0;
    std::optional<double> rsdPercent;  // none for a single injection or a zero mean
    std::optional<double> concentration, ci95Low, ci95High;
    std::string message;  // why a value is missing
    // Its peaks are not all there yet: the run it belongs to is still
    // measuring (no values, no message).
    bool measuring = false;
};

struct QuantResult {
    Response response = Response::height;
    CalibrationModel model = CalibrationModel::linear;
    std::string unit;
    std::optional<Calibration> calibration;
    std::string calibrationMessage;  // why there is no calibration
    std::vector<StandardPoint> standards;
    std::vector<SampleResult> samples;
    // The standard rows whose peaks are not all there yet (their run is
    // still measuring); they are not part of the calibration.
    std::vector<std::string> measuringStandards;

    // Every message of the result (the calibration's, then each sample's
    // prefixed with its name); empty when every value is there.
    std::vector<std::string> problems() const;
};

// The peaks of each run named in the table, keyed by the row's file text
// ("" for the run the table is used with).
using RunPeakMap = std::map<std::string, std::vector<PeakResult>>;

// Hands the peaks to the rows and computes the results. Too few or too many
// peaks for the rows of a run is a TableError naming the line and the
// injections column. A run in `measuring` has only the peaks that have
// ended so far: a row that needs more of them is measuring (and so is every
// later row of that run), not an error.
std::variant<QuantResult, TableError> quantitate(const SampleTable& table, const RunPeakMap& runs,
                                                 Response response, CalibrationModel model,
                                                 const std::set<std::string>& measuring = {});

// The mean and the relative standard deviation in percent (n − 1 in the
// denominator); none for fewer than two values or a zero mean.
double meanOf(std::span<const double> values);
std::optional<double> rsdPercentOf(std::span<const double> values);

}  // namespace velmor
