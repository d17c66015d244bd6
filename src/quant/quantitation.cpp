// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/quantitation.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "quant/csv_text.h"

namespace velmor {

std::string_view responseName(Response response) {
    return response == Response::area ? "area" : "height";
}

std::optional<Response> parseResponse(std::string_view text) {
    if (text == "height") return Response::height;
    if (text == "area") return Response::area;
    return std::nullopt;
}

double meanOf(std::span<const double> values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / double(values.size());
}

std::optional<double> rsdPercentOf(std::span<const double> values) {
    if (values.size() < 2) return std::nullopt;
    const double mean = meanOf(values);
    if (mean == 0) return std::nullopt;
    double ss = 0;
    for (double v : values) ss += (v - mean) * (v - mean);
    return 100 * std::sqrt(ss / double(values.size() - 1)) / std::abs(mean);
}

std::vector<std::string> QuantResult::problems() const {
    std::vector<std::string> out;
    if (!calibrationMessage.empty()) out.push_back(calibrationMessage);
    out.insert(out.end(), rowFlags.begin(), rowFlags.end());
    for (const SampleResult& s : samples) {
        if (!s.message.empty()) out.push_back(s.name + ": " + s.message);
        for (const std::string& flag : s.flags) out.push_back(s.name + ": " + flag);
    }
    return out;
}

bool QuantResult::hasChecks() const {
    return std::any_of(samples.begin(), samples.end(),
                       [](const SampleResult& s) { return s.role == SampleRole::check; });
}

namespace {

std::string runName(const std::string& file) { return file.empty() ? "the run" : file; }

std::string peakCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " peak" : " peaks"); }

// The responses a row contributes, and the flags of its injections.
struct Taken {
    const SampleRow* row;
    std::vector<double> responses;
    std::vector<std::pair<std::string, int>> peaks;  // file and 1-based peak of each response
    std::vector<std::string> flags;
    // Its peaks are not all there yet: its run is still measuring.
    bool measuring = false;
};

double responseOf(const PeakResult& peak, Response response) {
    return response == Response::area ? peak.area : peak.height;
}

QuantResult computeResults(const SampleTable& table, const std::vector<Taken>& taken,
                           Response response, CalibrationModel model) {
    QuantResult result;
    result.response = response;
    result.model = model;
    result.unit = table.unit;
    result.checkLimitPercent = table.checkLimit();

    std::vector<CalibrationPoint> points;
    for (const Taken& t : taken) {
        if (t.row->role == SampleRole::standard || t.row->role == SampleRole::blank) {
            for (const std::string& flag : t.flags)
                result.rowFlags.push_back(t.row->name + ": " + flag);
        }
        if (t.row->role != SampleRole::standard) continue;
        if (t.measuring) {
            result.measuringStandards.push_back(t.row->name);
            continue;
        }
        for (std::size_t k = 0; k < t.responses.size(); ++k) {
            StandardPoint s;
            s.line = t.row->line;
            s.file = t.peaks[k].first;
            s.name = t.row->name;
            s.peak = t.peaks[k].second;
            s.concentration = *t.row->concentration;
            s.response = t.responses[k];
            result.standards.push_back(s);
            points.push_back({s.concentration, s.response});
        }
    }
    auto fit = fitCalibration(model, points);
    if (auto* cal = std::get_if<Calibration>(&fit)) {
        for (std::size_t i = 0; i < result.standards.size(); ++i) {
            result.standards[i].fitted = cal->fitted[i];
            result.standards[i].residual = cal->residuals[i];
        }
        result.calibration = std::move(*cal);
    } else {
        result.calibrationMessage = "no calibration: " + std::get<std::string>(fit);
    }

    // Rows of the same name and role are one solution, in the place of its first row.
    struct Solution {
        const SampleRow* first;
        std::vector<double> responses;
        std::vector<std::string> flags;
        int planned = 0;         // the injections its rows name
        bool measuring = false;  // one of its rows still waits for its peaks
    };
    std::vector<Solution> solutions;
    for (const Taken& t : taken) {
        if (t.row->role != SampleRole::sample && t.row->role != SampleRole::check) continue;
        auto same = std::find_if(solutions.begin(), solutions.end(), [&](const Solution& s) {
            return s.first->name == t.row->name && s.first->role == t.row->role;
        });
        if (same == solutions.end()) {
            solutions.push_back({t.row, {}, {}, 0, false});
            same = solutions.end() - 1;
        }
        same->planned += t.row->injections;
        same->measuring = same->measuring || t.measuring;
        same->responses.insert(same->responses.end(), t.responses.begin(), t.responses.end());
        same->flags.insert(same->flags.end(), t.flags.begin(), t.flags.end());
    }
    for (const Solution& solution : solutions) {
        SampleResult s;
        s.line = solution.first->line;
        s.name = solution.first->name;
        s.role = solution.first->role;
        if (s.role == SampleRole::check) s.knownConcentration = solution.first->concentration;
        if (solution.measuring) {
            s.measuring = true;
            s.injections = solution.planned;
            result.samples.push_back(std::move(s));
            continue;
        }
        s.flags = solution.flags;
        s.injections = int(solution.responses.size());
        s.meanResponse = meanOf(solution.responses);
        s.rsdPercent = rsdPercentOf(solution.responses);
        if (solution.responses.empty()) {
            s.message = "no injection with a peak";
        } else if (result.calibration) {
            const Prediction p = predictConcentration(*result.calibration, s.meanResponse,
                                                      solution.responses.size());
            s.concentration = p.concentration;
            s.ci95Low = p.low;
            s.ci95High = p.high;
            s.message = p.message;
        } else {
            s.message = "no calibration";
        }
        if (s.knownConcentration && s.concentration) {
            s.recoveryPercent = 100 * *s.concentration / *s.knownConcentration;
            if (std::abs(*s.recoveryPercent - 100) > result.checkLimitPercent) {
                s.flags.push_back("recovery " + formatNumber(*s.recoveryPercent, 0, 1) +
                                  " % is outside 100 % ± " +
                                  shortestNumber(result.checkLimitPercent) + " %");
            }
        }
        result.samples.push_back(std::move(s));
    }
    return result;
}

// Rows of one check are one solution: they must agree on what it holds.
std::optional<TableError> checkSolutions(const SampleTable& table) {
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const SampleRow& row = table.rows[r];
        if (auto problem = checkRow(row)) return problem;
        if (row.role != SampleRole::check) continue;
        for (std::size_t q = 0; q < r; ++q) {
            const SampleRow& before = table.rows[q];
            if (before.role == row.role && before.name == row.name &&
                before.concentration != row.concentration) {
                return TableError{row.line, "concentration",
                                  "the check " + row.name + " has another concentration on line " +
                                      std::to_string(before.line)};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::variant<QuantResult, TableError> quantitate(const SampleTable& table, const RunPeakMap& runs,
                                                 Response response, CalibrationModel model,
                                                 const std::set<std::string>& measuring) {
    if (auto problem = checkSolutions(table)) return *problem;
    // Each run's next unused peak, and the last row that took from it.
    std::map<std::string, std::size_t> used;
    std::map<std::string, int> lastLine;
    std::vector<Taken> taken;
    std::set<std::string> stillMeasuring;  // runs with a row that waits for its peaks
    for (const SampleRow& row : table.rows) {
        const auto run = runs.find(row.file);
        if (run == runs.end()) {
            return TableError{row.line, "file", "no peaks were read for " + runName(row.file)};
        }
        std::size_t& next = used[row.file];
        const std::size_t available = run->second.size();
        const std::size_t need = std::size_t(row.injections);
        if (measuring.count(row.file) &&
            (stillMeasuring.count(row.file) || next + need > available)) {
            stillMeasuring.insert(row.file);
            Taken t{&row, {}, {}, {}};
            t.measuring = true;
            taken.push_back(std::move(t));
            continue;
        }
        if (next + need > available) {
            return TableError{row.line, "injections",
                              runName(row.file) + " has " + peakCount(available) +
                                  "; this row needs " +
                                  (need == 1 ? "peak " + std::to_string(next + 1)
                                             : "peaks " + std::to_string(next + 1) + " to " +
                                                   std::to_string(next + need))};
        }
        Taken t{&row, {}, {}, {}};
        for (std::size_t k = 0; k < need; ++k) {
            t.responses.push_back(responseOf(run->second[next + k], response));
            t.peaks.emplace_back(row.file, int(next + k + 1));
        }
        next += need;
        lastLine[row.file] = row.line;
        taken.push_back(std::move(t));
    }
    for (const auto& [file, count] : used) {
        if (stillMeasuring.count(file)) continue;  // its next peak is the next row's
        const std::size_t available = runs.at(file).size();
        if (count < available) {
            return TableError{lastLine[file], "injections",
                              runName(file) + " has " + peakCount(available) +
                                  ", but the rows for it take " + std::to_string(count) + ": " +
                                  peakCount(available - count) + " left over"};
        }
    }
    return computeResults(table, taken, response, model);
}

std::variant<QuantResult, TableError> quantitateInjections(
    const SampleTable& table, const std::vector<std::vector<InjectionPeak>>& injections,
    Response response, CalibrationModel model) {
    if (auto problem = checkSolutions(table)) return *problem;
    if (injections.size() != table.rows.size()) {
        return TableError{0, "", "the injections do not match the rows of the table"};
    }
    std::vector<Taken> taken;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const SampleRow& row = table.rows[r];
        if (injections[r].size() != std::size_t(row.injections)) {
            return TableError{row.line, "injections",
                              "the row has " + std::to_string(injections[r].size()) +
                                  " injections measured, it names " +
                                  std::to_string(row.injections)};
        }
        Taken t{&row, {}, {}, {}};
        for (std::size_t k = 0; k < injections[r].size(); ++k) {
            const InjectionPeak& injection = injections[r][k];
            if (!injection.flag.empty() || injection.peak == 0) {
                if (injection.flag.empty()) continue;
                t.flags.push_back("injection " + std::to_string(k + 1) + " (line " +
                                  std::to_string(row.line) + "): " + injection.flag);
                continue;
            }
            t.responses.push_back(responseOf(injection.result, response));
            t.peaks.emplace_back(injection.file, injection.peak);
        }
        taken.push_back(std::move(t));
    }
    return computeResults(table, taken, response, model);
}

}  // namespace velmor
