// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/quantitation.h"

#include <cmath>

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
    for (const SampleResult& s : samples) {
        if (!s.message.empty()) out.push_back(s.name + ": " + s.message);
    }
    return out;
}

namespace {

std::string runName(const std::string& file) { return file.empty() ? "the run" : file; }

std::string peakCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " peak" : " peaks"); }

}  // namespace

std::variant<QuantResult, TableError> quantitate(const SampleTable& table, const RunPeakMap& runs,
                                                 Response response, CalibrationModel model,
                                                 const std::set<std::string>& measuring) {
    QuantResult result;
    result.response = response;
    result.model = model;
    result.unit = table.unit;

    // Each run's next unused peak, and the last row that took from it.
    std::map<std::string, std::size_t> used;
    std::map<std::string, int> lastLine;
    struct Taken {
        const SampleRow* row;
        std::vector<double> responses;
        std::size_t firstPeak;
        bool measuring = false;
    };
    std::vector<Taken> taken;
    std::set<std::string> stillMeasuring;  // runs with a row that waits for its peaks
    for (const SampleRow& row : table.rows) {
        if (auto problem = checkRow(row)) return *problem;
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
            taken.push_back(Taken{&row, {}, next, true});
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
        Taken t{&row, {}, next};
        for (std::size_t k = 0; k < need; ++k) {
            const PeakResult& peak = run->second[next + k];
            t.responses.push_back(response == Response::area ? peak.area : peak.height);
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

    std::vector<CalibrationPoint> points;
    for (const Taken& t : taken) {
        if (t.row->role != SampleRole::standard) continue;
        if (t.measuring) {
            result.measuringStandards.push_back(t.row->name);
            continue;
        }
        for (std::size_t k = 0; k < t.responses.size(); ++k) {
            StandardPoint s;
            s.line = t.row->line;
            s.file = t.row->file;
            s.name = t.row->name;
            s.peak = int(t.firstPeak + k + 1);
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

    for (const Taken& t : taken) {
        if (t.row->role != SampleRole::sample) continue;
        SampleResult s;
        s.line = t.row->line;
        s.name = t.row->name;
        s.injections = t.row->injections;
        if (t.measuring) {
            s.measuring = true;
            result.samples.push_back(std::move(s));
            continue;
        }
        s.meanResponse = meanOf(t.responses);
        s.rsdPercent = rsdPercentOf(t.responses);
        if (result.calibration) {
            const Prediction p =
                predictConcentration(*result.calibration, s.meanResponse, t.responses.size());
            s.concentration = p.concentration;
            s.ci95Low = p.low;
            s.ci95High = p.high;
            s.message = p.message;
        } else {
            s.message = "no calibration";
        }
        result.samples.push_back(std::move(s));
    }
    return result;
}

}  // namespace velmor
