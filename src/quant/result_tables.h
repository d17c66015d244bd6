// SPDX-License-Identifier: GPL-3.0-or-later
// The tables the quantitation writes: the peak table of runs and the results
// (calibration summary and one row per sample) as delimited text and JSON.
// Numbers are in base SI units (seconds, amperes, coulombs) and in their
// shortest round-trip form; a value that cannot be given is an empty field
// (null in JSON), never NaN.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "quant/quantitation.h"
#include "report/peak_analysis.h"

namespace velmor {

// file,peak,time_s,height_A,area_C
std::string peakTableHeader(char separator = ',');
void appendPeakRows(std::string& out, const std::string& file, std::span<const PeakResult> peaks,
                    char separator = ',');
void appendPeakJson(nlohmann::json& array, const std::string& file,
                    std::span<const PeakResult> peaks);
// The peak table's JSON text a run at a time: the elements of one run's
// peaks, each on its own lines and indented as in the array, joined by
// commas (empty without peaks). The pieces of all runs joined by commas, in
// "[" and "\n]\n" (or "[]\n" when all are empty), are jsonText of the
// array appendPeakJson makes.
std::string peakJsonElements(const std::string& file, std::span<const PeakResult> peaks);

// name,injections,mean_response,rsd_percent,concentration,ci95_low,ci95_high,unit
// (and role,recovery_percent after them when a line is a check)
std::string resultsTable(const QuantResult& result, char separator = ',');
// {"calibration": {...}, "samples": [...]}; a check's entry also has role,
// known_concentration, recovery_percent and check_limit_percent, a flagged
// line its flags.
nlohmann::json resultsJson(const QuantResult& result);
// The calibration summary for a person: one "key: value" text per line.
std::vector<std::string> calibrationSummary(const QuantResult& result);
// The JSON text of a table, indented by two blanks per level: every number in
// the same shortest round-trip form as the delimited tables (9, 1.5e-07),
// a NaN or infinity as null, and a byte of a text that is not UTF-8 (a file
// name is bytes) as U+FFFD.
std::string jsonText(const nlohmann::json& value);
// The response's column text in base units: "height_A" or "area_C".
std::string responseColumn(Response response);

}  // namespace velmor
