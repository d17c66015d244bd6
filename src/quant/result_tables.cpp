// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/result_tables.h"

#include <charconv>
#include <cmath>

#include "quant/csv_text.h"

namespace velmor {

namespace {

std::string optionalNumber(const std::optional<double>& value) {
    return value ? shortestNumber(*value) : std::string();
}

nlohmann::json optionalJson(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

void appendJson(std::string& out, const nlohmann::json& value, int depth) {
    const auto newline = [&out](int level) {
        out += '\n';
        out.append(std::size_t(2 * level), ' ');
    };
    switch (value.type()) {
        case nlohmann::json::value_t::object:
        case nlohmann::json::value_t::array: {
            const bool object = value.is_object();
            if (value.empty()) {
                out += object ? "{}" : "[]";
                return;
            }
            out += object ? '{' : '[';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                newline(depth + 1);
                if (object) {
                    appendJson(out, nlohmann::json(it.key()), depth + 1);
                    out += ": ";
                }
                appendJson(out, *it, depth + 1);
            }
            newline(depth);
            out += object ? '}' : ']';
            return;
        }
        case nlohmann::json::value_t::number_float: {
            const double v = value.get<double>();
            out += std::isfinite(v) ? shortestNumber(v) : "null";
            return;
        }
        default:
            out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
    }
}

}  // namespace

std::string jsonText(const nlohmann::json& value) {
    std::string out;
    appendJson(out, value, 0);
    out += '\n';
    return out;
}

std::string peakTableHeader(char separator) {
    return csvLine({"file", "peak", "time_s", "height_A", "area_C"}, separator);
}

namespace {

// The decimal digits of n, as std::to_string writes them.
void appendCount(std::string& out, std::size_t n) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
    out.append(buffer, end);
}

}  // namespace

void appendPeakRows(std::string& out, const std::string& file, std::span<const PeakResult> peaks,
                    char separator) {
    const std::string fileField = csvField(file, separator);
    // A row is the file field and at most 4 * 24 more characters.
    out.reserve(out.size() + peaks.size() * (fileField.size() + 100));
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        out += fileField;
        // The rest of the row is put together here and appended at once.
        char row[128];
        char* at = row;
        *at++ = separator;
        at = std::to_chars(at, row + sizeof row, k + 1).ptr;
        for (double value : {peaks[k].time, peaks[k].height, peaks[k].area}) {
            *at++ = separator;
            at = putShortestNumber(at, row + sizeof row, value);
        }
        *at++ = '\n';
        out.append(row, at);
    }
}

void appendPeakJson(nlohmann::json& array, const std::string& file,
                    std::span<const PeakResult> peaks) {
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        array.push_back({{"file", file},
                         {"peak", k + 1},
                         {"time_s", peaks[k].time},
                         {"height_A", peaks[k].height},
                         {"area_C", peaks[k].area}});
    }
}

std::string peakJsonElements(const std::string& file, std::span<const PeakResult> peaks) {
    // The text jsonText gives each element of appendPeakJson's array (keys
    // in their sorted order), written straight: a JSON object per peak
    // costs more than the analysis that found it.
    const std::string fileText =
        nlohmann::json(file).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    const auto number = [&out](double v) {
        if (std::isfinite(v))
            appendShortestNumber(out, v);
        else
            out += "null";
    };
    out.reserve(peaks.size() * (fileText.size() + 180));
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        if (k > 0) out += ',';
        out += "\n  {\n    \"area_C\": ";
        number(peaks[k].area);
        out += ",\n    \"file\": ";
        out += fileText;
        out += ",\n    \"height_A\": ";
        number(peaks[k].height);
        out += ",\n    \"peak\": ";
        appendCount(out, k + 1);
        out += ",\n    \"time_s\": ";
        number(peaks[k].time);
        out += "\n  }";
    }
    return out;
}

std::string responseColumn(Response response) {
    return response == Response::area ? "area_C" : "height_A";
}

std::string resultsTable(const QuantResult& result, char separator) {
    // A table with checks has two more columns: which lines are checks, and their recovery.
    const bool checks = result.hasChecks();
    std::vector<std::string> header = {"name",        "injections",    "mean_response",
                                       "rsd_percent", "concentration", "ci95_low",
                                       "ci95_high",   "unit"};
    if (checks) header.insert(header.end(), {"role", "recovery_percent"});
    std::string out = csvLine(header, separator);
    for (const SampleResult& s : result.samples) {
        std::vector<std::string> fields = {
            s.name, std::to_string(s.injections),
            // A line still measuring has no values yet, not a mean of 0.
            s.measuring ? std::string() : shortestNumber(s.meanResponse),
            optionalNumber(s.rsdPercent), optionalNumber(s.concentration),
            optionalNumber(s.ci95Low), optionalNumber(s.ci95High), result.unit};
        if (checks) {
            fields.emplace_back(roleName(s.role));
            fields.push_back(optionalNumber(s.recoveryPercent));
        }
        out += csvLine(fields, separator);
    }
    return out;
}

nlohmann::json resultsJson(const QuantResult& result) {
    nlohmann::json cal = {{"model", std::string(modelName(result.model))},
                          {"response", std::string(responseName(result.response))},
                          {"response_unit", result.response == Response::area ? "C" : "A"},
                          {"unit", result.unit},
                          {"standards", result.standards.size()}};
    if (const auto& c = result.calibration) {
        cal["parameters"] = c->p;
        cal["degrees_of_freedom"] = c->degreesOfFreedom;
        nlohmann::json coefficients = nlohmann::json::object();
        nlohmann::json errors = nlohmann::json::object();
        if (c->model != CalibrationModel::throughOrigin) {
            coefficients["a"] = c->a;
            errors["a"] = c->seA;
        }
        coefficients["b"] = c->b;
        errors["b"] = c->seB;
        if (c->model == CalibrationModel::quadratic) {
            coefficients["c"] = c->c;
            errors["c"] = c->seC;
        }
        cal["coefficients"] = coefficients;
        cal["standard_errors"] = errors;
        cal["r_squared"] = c->rSquared;
        cal["s_yx"] = c->syx;
        cal["t95"] = c->t95;
        cal["lod"] = optionalJson(c->lod);
        cal["loq"] = optionalJson(c->loq);
    } else {
        cal["message"] = result.calibrationMessage;
    }
    nlohmann::json residuals = nlohmann::json::array();
    for (const StandardPoint& s : result.standards) {
        nlohmann::json r = {{"file", s.file},
                            {"name", s.name},
                            {"peak", s.peak},
                            {"concentration", s.concentration},
                            {"response", s.response}};
        r["fitted"] = result.calibration ? nlohmann::json(s.fitted) : nlohmann::json(nullptr);
        r["residual"] = result.calibration ? nlohmann::json(s.residual) : nlohmann::json(nullptr);
        residuals.push_back(r);
    }
    cal["residuals"] = residuals;
    if (!result.rowFlags.empty()) cal["flags"] = result.rowFlags;

    nlohmann::json samples = nlohmann::json::array();
    for (const SampleResult& s : result.samples) {
        nlohmann::json row = {{"name", s.name},
                              {"injections", s.injections},
                              {"mean_response", s.measuring ? nlohmann::json(nullptr)
                                                            : nlohmann::json(s.meanResponse)},
                              {"rsd_percent", optionalJson(s.rsdPercent)},
                              {"concentration", optionalJson(s.concentration)},
                              {"ci95_low", optionalJson(s.ci95Low)},
                              {"ci95_high", optionalJson(s.ci95High)},
                              {"unit", result.unit}};
        if (s.role == SampleRole::check) {
            row["role"] = std::string(roleName(s.role));
            row["known_concentration"] = optionalJson(s.knownConcentration);
            row["recovery_percent"] = optionalJson(s.recoveryPercent);
            row["check_limit_percent"] = result.checkLimitPercent;
        }
        if (!s.message.empty()) row["message"] = s.message;
        if (!s.flags.empty()) row["flags"] = s.flags;
        if (s.measuring) row["message"] = "measuring";
        samples.push_back(row);
    }
    return {{"calibration", cal}, {"samples", samples}};
}

std::vector<std::string> calibrationSummary(const QuantResult& result) {
    std::vector<std::string> lines;
    const std::string unit = result.unit.empty() ? "" : " " + result.unit;
    lines.push_back("model: " + std::string(modelName(result.model)) + ", response: peak " +
                    std::string(responseName(result.response)) + " (" +
                    (result.response == Response::area ? "C" : "A") + ")");
    lines.push_back("standard injections: " + std::to_string(result.standards.size()));
    const auto& c = result.calibration;
    if (!c) {
        lines.push_back(result.calibrationMessage);
        return lines;
    }
    auto coefficient = [&](const char* name, double value, double se) {
        lines.push_back(std::string(name) + " = " + shortestNumber(value) + " (standard error " +
                        shortestNumber(se) + ")");
    };
    if (c->model != CalibrationModel::throughOrigin) coefficient("a", c->a, c->seA);
    coefficient("b", c->b, c->seB);
    if (c->model == CalibrationModel::quadratic) coefficient("c", c->c, c->seC);
    lines.push_back("r² = " + shortestNumber(c->rSquared));
    lines.push_back("s(y/x) = " + shortestNumber(c->syx));
    lines.push_back("degrees of freedom: " + std::to_string(c->degreesOfFreedom) +
                    ", t(95 %) = " + shortestNumber(c->t95));
    if (c->lod) lines.push_back("LOD = " + shortestNumber(*c->lod) + unit);
    if (c->loq) lines.push_back("LOQ = " + shortestNumber(*c->loq) + unit);
    return lines;
}

}  // namespace velmor
