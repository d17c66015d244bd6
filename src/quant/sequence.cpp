// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/sequence.h"

#include <charconv>
#include <cmath>
#include <tuple>

namespace velmor {

namespace {

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The samples one cycle may store: one per tick, one more where the cycle's
// length is no whole number of ticks, one for the tick that starts the next.
std::size_t samplesPerCycle(const SequenceSetup& setup) {
    const double ticks = std::ceil(setup.cycleLength * 1000.0 / double(setup.intervalMs));
    return std::size_t(ticks) + 2;
}

// Puts the plan's injections into files of at most cyclesPerFile() cycles.
void chainFiles(SequencePlan& plan) {
    const int perFile = plan.cyclesPerFile();
    int file = 0;
    int cycle = 0;
    plan.cyclesInFile.clear();
    for (PlannedInjection& p : plan.injections) {
        if (cycle == perFile) {
            plan.cyclesInFile.push_back(cycle);
            ++file;
            cycle = 0;
        }
        p.file = file;
        p.cycle = ++cycle;
    }
    if (cycle > 0) plan.cyclesInFile.push_back(cycle);
}

}  // namespace

std::string SequencePlan::fileName(int file) const {
    if (fileCount() <= 1 && filesBefore == 0) return setup.name + ".vlm";
    return setup.name + "-" + twoDigits(filesBefore + file + 1) + ".vlm";
}

int SequencePlan::cyclesPerFile() const {
    return int(std::max<std::size_t>(1, setup.storeLimit / samplesPerCycle(setup)));
}

std::variant<SequencePlan, TableError> planSequence(const SampleTable& table,
                                                    const SequenceSetup& setup) {
    if (table.rows.empty()) return TableError{0, "", "the table has no rows to measure"};
    if (!(setup.cycleLength > 0) || setup.intervalMs <= 0) {
        return TableError{0, "", "the valve program has no cycle to inject with"};
    }
    if (samplesPerCycle(setup) > setup.storeLimit) {
        return TableError{0, "",
                          "one cycle of the valve program does not fit into the sample store"};
    }
    for (const SampleRow& row : table.rows) {
        if (auto problem = checkRow(row)) return *problem;
        if (row.position && setup.selectorPositions && *row.position > *setup.selectorPositions) {
            return TableError{row.line, std::string(kPositionColumn),
                              "the sample selector has positions 1 to " +
                                  std::to_string(*setup.selectorPositions) + ", not " +
                                  std::to_string(*row.position)};
        }
    }
    SequencePlan plan;
    plan.table = table;
    plan.setup = setup;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (int k = 1; k <= table.rows[r].injections; ++k) plan.injections.push_back({r, k, 0, 0});
    }
    chainFiles(plan);
    return plan;
}

SequencePlan continuePlan(const SequencePlan& plan, std::size_t first, int filesBefore) {
    SequencePlan rest;
    rest.table = plan.table;
    rest.setup = plan.setup;
    rest.filesBefore = filesBefore;
    if (first < plan.injections.size()) {
        rest.injections.assign(plan.injections.begin() + std::ptrdiff_t(first),
                               plan.injections.end());
    }
    chainFiles(rest);
    return rest;
}

std::string checkpointText(const SequenceCheckpoint& c) {
    std::string out = "velmor sequence 1\ntable=" + c.table + "\n";
    for (const auto& [first, file] : c.saved)
        out += "saved=" + std::to_string(first) + " " + file + "\n";
    out += "current=" + std::to_string(c.current) + " " + c.currentFile + "\n";
    out += "journal=" + c.journal + "\n";
    return out;
}

std::optional<SequenceCheckpoint> parseCheckpoint(std::string_view text) {
    SequenceCheckpoint c;
    bool header = false, current = false;
    // "N NAME": an injection index and a file name.
    auto indexAndName =
        [](std::string_view v) -> std::optional<std::pair<std::size_t, std::string>> {
        const std::size_t blank = v.find(' ');
        if (blank == std::string_view::npos || blank == 0) return std::nullopt;
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + blank, n);
        if (ec != std::errc{} || end != v.data() + blank || blank + 1 >= v.size())
            return std::nullopt;
        return std::make_pair(n, std::string(v.substr(blank + 1)));
    };
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (!header) {
            if (line != "velmor sequence 1") return std::nullopt;
            header = true;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "table") c.table = std::string(value);
        if (key == "journal") c.journal = std::string(value);
        if (key == "saved" || key == "current") {
            const auto parsed = indexAndName(value);
            if (!parsed) return std::nullopt;
            if (key == "saved")
                c.saved.push_back(*parsed);
            else {
                std::tie(c.current, c.currentFile) = *parsed;
                current = true;
            }
        }
    }
    if (!header || !current || c.table.empty()) return std::nullopt;
    return c;
}

InjectionPeak peakInWindow(std::span<const PeakResult> peaks, const std::string& file, double start,
                           double end, bool blank) {
    InjectionPeak out;
    out.file = file;
    int found = 0;
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        if (peaks[k].time < start || !(peaks[k].time < end)) continue;
        if (++found == 1) {
            out.peak = int(k + 1);
            out.result = peaks[k];
        }
    }
    if (found == 1) return out;
    out.peak = 0;
    out.result = {};
    if (found == 0 && !blank) out.flag = "no peak in its cycle";
    if (found > 1) out.flag = std::to_string(found) + " peaks in its cycle";
    return out;
}

std::string rowStateText(RowState state, int injectionsDone, int injections) {
    switch (state) {
        case RowState::waiting:
            return "waiting";
        case RowState::measuring:
            return "injection " + std::to_string(injectionsDone + 1) + " of " +
                   std::to_string(injections);
        case RowState::done:
            return "done";
        case RowState::flagged:
            return "flagged";
    }
    return "";
}

SequenceProgress::SequenceProgress(SequencePlan plan)
    : plan_(std::move(plan)),
      peaks_(plan_.table.rows.size()),
      doneBefore_(plan_.table.rows.size(), 0) {}

void SequenceProgress::addDone(std::size_t row, InjectionPeak peak) {
    if (row >= peaks_.size() || !windows_.empty()) return;
    peaks_[row].push_back(std::move(peak));
    ++doneBefore_[row];
}

std::optional<std::size_t> SequenceProgress::current() const {
    if (!inCycle_) return std::nullopt;
    return next_ - 1;
}

std::optional<std::size_t> SequenceProgress::currentRow() const {
    if (inCycle_) return plan_.injections[next_ - 1].row;
    if (next_ < plan_.injections.size()) return plan_.injections[next_].row;
    return std::nullopt;
}

void SequenceProgress::cycleStarted(double time) {
    if (inCycle_ || next_ >= plan_.injections.size()) return;
    windows_.push_back({time, time});
    inCycle_ = true;
    ++next_;
}

void SequenceProgress::cycleEnded(double time) {
    if (!inCycle_) return;
    windows_.back().end = time;
    inCycle_ = false;
    const PlannedInjection& done = plan_.injections[next_ - 1];
    InjectionPeak pending;
    pending.file = plan_.fileName(done.file);
    pending.flag = "not analysed yet";
    peaks_[done.row].push_back(pending);
}

void SequenceProgress::assignPeaks(int file, std::span<const PeakResult> peaks) {
    std::vector<std::size_t> seen = doneBefore_;
    const std::size_t ended = inCycle_ ? next_ - 1 : next_;
    for (std::size_t i = 0; i < ended; ++i) {
        const PlannedInjection& p = plan_.injections[i];
        const std::size_t slot = seen[p.row]++;
        if (p.file != file) continue;
        const bool blank = plan_.table.rows[p.row].role == SampleRole::blank;
        peaks_[p.row][slot] =
            peakInWindow(peaks, plan_.fileName(file), windows_[i].start, windows_[i].end, blank);
    }
}

int SequenceProgress::injectionsDone(std::size_t row) const { return int(peaks_[row].size()); }

RowState SequenceProgress::rowState(std::size_t row) const {
    for (const InjectionPeak& p : peaks_[row])
        if (!p.flag.empty()) return RowState::flagged;
    if (injectionsDone(row) >= plan_.table.rows[row].injections) return RowState::done;
    if (currentRow() == row && inCycle_) return RowState::measuring;
    return peaks_[row].empty() ? RowState::waiting : RowState::measuring;
}

SampleTable SequenceProgress::filledTable(
    std::vector<std::vector<InjectionPeak>>& injections) const {
    SampleTable out;
    out.unit = plan_.table.unit;
    out.checkLimitPercent = plan_.table.checkLimitPercent;
    injections.clear();
    for (std::size_t r = 0; r < peaks_.size(); ++r) {
        // One row per file the row's injections went into, in order.
        bool open = false;
        for (const InjectionPeak& peak : peaks_[r]) {
            if (!open || out.rows.back().file != peak.file) {
                SampleRow row = plan_.table.rows[r];
                row.file = peak.file;
                row.injections = 0;
                out.rows.push_back(std::move(row));
                injections.emplace_back();
                open = true;
            }
            ++out.rows.back().injections;
            injections.back().push_back(peak);
        }
    }
    return out;
}

std::variant<QuantResult, TableError> SequenceProgress::results(Response response,
                                                                CalibrationModel model) const {
    std::vector<std::vector<InjectionPeak>> injections;
    const SampleTable table = filledTable(injections);
    return quantitateInjections(table, injections, response, model);
}

}  // namespace velmor
