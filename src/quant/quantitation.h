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

// One solution's result line: a sample, or a check with its recovery. Rows
// of the same name and role are one solution: their injections are pooled.
struct SampleResult {
    int line = 0;  // the first row of the solution
    std::string name;
    SampleRole role = SampleRole::sample;  // sample or check
    int injections = 0;                    // the injections whose responses count
    double meanResponse = 0.0;
    std::optional<double> rsdPercent;  // none for a single injection or a zero mean
    std::optional<double> concentration, ci95Low, ci95High;
    std::optional<double> knownConcentration;  // a check's
    std::optional<double> recoveryPercent;     // a check's: 100 x found / known
    std::string message;                       // why a value is missing
    // Why the line cannot be trusted (an injection without its peak, a
    // recovery outside the limit); empty when nothing is wrong.
    std::vector<std::string> flags;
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
    double checkLimitPercent = kDefaultCheckLimitPercent;
    // Flags of rows without a result line (a standard's or a blank's
    // injection without its one peak), each prefixed with the solution's name.
    std::vector<std::string> rowFlags;
    // The standard rows whose peaks are not all there yet (their run is
    // still measuring); they are not part of the calibration.
    std::vector<std::string> measuringStandards;

    // Every message and flag of the result (the calibration's, the
    // standards', then each result line's prefixed with its name); empty when
    // every value is there and nothing is flagged.
    std::vector<std::string> problems() const;
    // A result line is a check (the tables then give role and recovery).
    bool hasChecks() const;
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

// One injection of a row as a sequence measured it: its peak (1-based in the
// run `file`), or why it has none (its flag). A blank's injection without a
// peak has peak 0 and no flag.
struct InjectionPeak {
    std::string file;
    int peak = 0;  // 0: no usable peak
    PeakResult result;
    std::string flag;  // non-empty: the injection does not count
};

// The results of a table whose injections were each matched to a peak (a
// sequence): `injections[r]` holds the injections of row r, in order. A row
// with a flagged injection is flagged, its other injections still count.
std::variant<QuantResult, TableError> quantitateInjections(
    const SampleTable& table, const std::vector<std::vector<InjectionPeak>>& injections,
    Response response, CalibrationModel model);

// The mean and the relative standard deviation in percent (n − 1 in the
// denominator); none for fewer than two values or a zero mean.
double meanOf(std::span<const double> values);
std::optional<double> rsdPercentOf(std::span<const double> values);

}  // namespace velmor
