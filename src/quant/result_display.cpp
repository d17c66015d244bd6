// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/result_display.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/number_text.h"
#include "report/peak_analysis.h"

namespace velmor {

namespace {

// "uA" is how the axis texts write micro; a person reads "µA".
std::string shownUnit(std::string_view unit) {
    if (!unit.empty() && unit.front() == 'u') return "\u00b5" + std::string(unit.substr(1));
    return std::string(unit);
}

// The decimals that show `uncertainty` with two significant digits.
int decimalsFor(double uncertainty) {
    const int d = 1 - int(std::floor(std::log10(std::abs(uncertainty))));
    return std::clamp(d, 0, 12);
}

std::string modelText(CalibrationModel model) {
    switch (model) {
        case CalibrationModel::linear:
            return "Linear";
        case CalibrationModel::throughOrigin:
            return "Linear through the origin";
        case CalibrationModel::weightedInverseX:
            return "Weighted linear (1/x)";
        case CalibrationModel::weightedInverseX2:
            return "Weighted linear (1/x\u00b2)";
        case CalibrationModel::quadratic:
            return "Quadratic";
    }
    return "Linear";
}

// A coefficient with its standard error, both to the digits the error allows.
std::string coefficientText(const std::string& what, double value, double se,
                            const std::string& unit) {
    if (!(se > 0) || !std::isfinite(se))
        return what + " = " + significant(value, 6) + " " + unit + " (standard error 0)";
    const int d = decimalsFor(se);
    return what + " = " + fixedDecimals(value, d) + " " + unit + " (standard error " +
           fixedDecimals(se, d) + " " + unit + ")";
}

}  // namespace

std::string significant(double value, int digits) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    if (value == 0) return "0";
    const double magnitude = std::abs(value);
    if (magnitude < 1e-4 || magnitude >= 1e6) {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::scientific, std::max(0, digits - 1));
        return std::string(buffer, end.ptr);
    }
    int decimals = digits - 1 - int(std::floor(std::log10(magnitude)));
    std::string text = fixedDecimals(value, std::max(0, decimals));
    // 9.996 to three digits is 10.0, not 10.00.
    const auto rounded = parseNumber(text);
    if (decimals > 0 && rounded && std::abs(*rounded) >= std::pow(10.0, digits - decimals))
        text = fixedDecimals(value, decimals - 1);
    return text;
}

std::string fixedDecimals(double value, int decimals) {
    return formatNumber(value, 0, std::clamp(decimals, 0, 12));
}

ResponseUnit responseUnit(Response response, const AxisRange& currentAxis) {
    if (response == Response::area) {
        const UnitTable units = chargeUnits();
        const UnitEntry& unit = units[chargeUnitIndex(currentAxis.magnitude)];
        return {shownUnit(unit.text), unit.factor};
    }
    if (!(currentAxis.unitFactor > 0) || currentAxis.unitText.empty()) return {"A", 1.0};
    return {shownUnit(currentAxis.unitText), currentAxis.unitFactor};
}

ResultsDisplay displayResults(const QuantResult& result, const AxisRange& currentAxis) {
    ResultsDisplay out;
    const ResponseUnit unit = responseUnit(result.response, currentAxis);
    const std::string concUnit = result.unit.empty() ? "" : " (" + result.unit + ")";
    const std::string what = result.response == Response::area ? "area" : "height";
    out.headers = {"Name",
                   "Injections",
                   "Mean " + what + " (" + unit.text + ")",
                   "RSD (%)",
                   "Concentration" + concUnit,
                   "95 % confidence interval" + concUnit};
    // With checks in the table, one more column: how much of a check's known
    // concentration was found (empty on the other lines).
    const bool checks = result.hasChecks();
    if (checks) out.headers.push_back("Recovery (%)");
    for (const SampleResult& s : result.samples) {
        std::vector<std::string> row{s.name, std::to_string(s.injections)};
        if (s.measuring) {
            row.insert(row.end(), {"", "", kMeasuringText, ""});
            if (checks) row.emplace_back();
            out.rows.push_back(std::move(row));
            continue;
        }
        row.push_back(significant(s.meanResponse / unit.factor, 4));
        row.push_back(s.rsdPercent ? significant(*s.rsdPercent, 2) : "");
        if (!s.concentration) {
            row.insert(row.end(), {"", ""});
        } else if (s.ci95Low && s.ci95High && *s.ci95High > *s.ci95Low) {
            const int d = decimalsFor((*s.ci95High - *s.ci95Low) / 2);
            row.push_back(fixedDecimals(*s.concentration, d));
            row.push_back(fixedDecimals(*s.ci95Low, d) + " \u2013 " +
                          fixedDecimals(*s.ci95High, d));
        } else {
            row.push_back(significant(*s.concentration, 4));
            row.push_back("");
        }
        if (checks) row.push_back(s.recoveryPercent ? significant(*s.recoveryPercent, 3) : "");
        out.rows.push_back(std::move(row));
    }

    out.summary.push_back(modelText(result.model) + " calibration on the peak " + what + " (" +
                          unit.text + "), " + std::to_string(result.standards.size()) +
                          " standard injections");
    if (!result.measuringStandards.empty()) {
        std::string names;
        for (const std::string& name : result.measuringStandards)
            names += (names.empty() ? "" : ", ") + name;
        out.summary.push_back("Still measuring (not in the calibration yet): " + names);
    }
    const auto& c = result.calibration;
    if (!c) {
        out.summary.push_back(result.calibrationMessage);
        return out;
    }
    const std::string per =
        result.unit.empty() ? " per unit of concentration" : " per " + result.unit;
    const std::string perSquare = result.unit.empty() ? " per (unit of concentration)\u00b2"
                                                      : " per (" + result.unit + ")\u00b2";
    if (c->model != CalibrationModel::throughOrigin)
        out.summary.push_back(
            coefficientText("Intercept a", c->a / unit.factor, c->seA / unit.factor, unit.text));
    out.summary.push_back(
        coefficientText("Slope b", c->b / unit.factor, c->seB / unit.factor, unit.text + per));
    if (c->model == CalibrationModel::quadratic)
        out.summary.push_back(coefficientText("Curvature c", c->c / unit.factor,
                                              c->seC / unit.factor, unit.text + perSquare));
    out.summary.push_back("r\u00b2 = " + fixedDecimals(c->rSquared, 6) +
                          (c->model == CalibrationModel::throughOrigin
                               ? " (uncentred, through the origin)"
                               : " (centred on the mean)"));
    out.summary.push_back("s(y/x) = " + significant(c->syx / unit.factor, 3) + " " + unit.text);
    out.summary.push_back("Degrees of freedom " + std::to_string(c->degreesOfFreedom) +
                          ", t(95 %) = " + fixedDecimals(c->t95, 3));
    const std::string concSuffix = result.unit.empty() ? "" : " " + result.unit;
    if (c->lod && c->loq)
        out.summary.push_back("LOD = " + significant(*c->lod, 3) + concSuffix +
                              ", LOQ = " + significant(*c->loq, 3) + concSuffix);
    return out;
}

}  // namespace velmor
