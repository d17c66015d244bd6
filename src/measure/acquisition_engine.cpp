// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/acquisition_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/number_text.h"
#include "core/real6.h"
#include "files/measurement_description.h"
#include "measure/hardware_setup.h"

namespace velmor {

namespace {

constexpr int kMinIntervalMs = 55;
constexpr int kMaxIntervalMs = 100000;
constexpr int kMinWindowMs = 44;
constexpr int kMaxWindowMs = 80000;

int roundedClamped(double value, int low, int high) {
    if (std::isnan(value)) return low;
    const double clamped = std::clamp(value, double(low), double(high));
    return int(roundHalfEven(clamped));
}

}  // namespace

std::optional<bool> toggleRunOption(GlobalSettings& settings, int command) {
    switch (command) {
        case cmd::kVoltageOnIfPause:
            settings.setVoltageOnIfPause(!settings.voltageOnIfPause());
            return settings.voltageOnIfPause();
        case cmd::kStopIfMaxTime:
            settings.setStopIfMaxTime(!settings.stopIfMaxTime());
            return settings.stopIfMaxTime();
        case cmd::kUsingValves:
            settings.setUsingValves(!settings.usingValves());
            return settings.usingValves();
        default:
            return std::nullopt;
    }
}

int samplingIntervalMs(double period) {
    return roundedClamped(period * 1000.0, kMinIntervalMs, kMaxIntervalMs);
}

int averagingWindowMs(double period) {
    return roundedClamped(period * 800.0, kMinWindowMs, kMaxWindowMs);
}

DampingWeights computeDampingWeights(std::int16_t dampingPercent) {
    const int percent = std::clamp<int>(dampingPercent, 0, 100);
    DampingWeights w;
    w.a = roundReal6(percent / 100.0);
    w.b = roundReal6(1.0 - w.a);
    return w;
}

AcquisitionEngine::AcquisitionEngine(Instrument& instrument, Clock& clock, WallClock& wallClock)
    : instrument_(instrument), clock_(clock), wallClock_(wallClock) {
    computeDampingWeights(0);
}

double AcquisitionEngine::now() { return roundReal6(double(clock_.milliseconds()) / 1000.0); }

void AcquisitionEngine::computeDampingWeights(std::int16_t damping) {
    weights_ = velmor::computeDampingWeights(damping);
}

namespace {

RunEvent statusField(int id, std::string text) {
    RunEvent e{RunEvent::Kind::StatusField};
    e.number = id;
    e.text = std::move(text);
    return e;
}

RunEvent event(RunEvent::Kind kind, int number = 0) {
    RunEvent e{kind};
    e.number = number;
    return e;
}

RunEvent timerStart(int intervalMs, std::int64_t nowMs) {
    RunEvent e{RunEvent::Kind::StartTimer};
    e.number = intervalMs;
    e.clockMs = nowMs;
    return e;
}

int samplingInterval(const RunInputs& in) { return samplingIntervalMs(in.config.method.period()); }

}  // namespace

void AcquisitionEngine::sendValves(const RunInputs& in, std::uint8_t pattern, RunEvents& out) {
    if (!in.config.settings.usingValves()) return;
    pattern_ = pattern;
    instrument_.writeModuleByte(module::kValves, pattern);
    out.push_back(event(RunEvent::Kind::ValveBoxes, pattern));
}

RunEvents AcquisitionEngine::setValves(const RunInputs& in, std::uint8_t pattern) {
    RunEvents out;
    sendValves(in, pattern, out);
    return out;
}

RunEvents AcquisitionEngine::switchValveByHand(int valve) {
    RunEvents out;
    if (valve < 1 || valve > 4) return out;
    pattern_ ^= std::uint8_t(1u << (valve - 1));
    instrument_.writeModuleByte(module::kValves, pattern_);
    out.push_back(event(RunEvent::Kind::ValveBoxes, pattern_));
    return out;
}

void AcquisitionEngine::applyOutputVoltage(const RunInputs& in) {
    if (state_ == RunState::Idle) return;
    instrument_.writeModuleValue(module::kDac,
                                 dacValue(voltage_, in.config.settings.amplifierGain()));
}

RunEvents AcquisitionEngine::applyPeriod(const RunInputs& in) {
    RunEvents out;
    if (state_ != RunState::Measuring) return out;
    out.push_back(event(RunEvent::Kind::StopTimer));
    out.push_back(timerStart(samplingInterval(in), clock_.milliseconds()));
    return out;
}

RunEvents AcquisitionEngine::run(const RunInputs& in) {
    RunEvents out;
    switch (state_) {
        case RunState::Measuring:
            break;
        case RunState::Paused:
            resume(in, out);
            break;
        case RunState::Idle:
        case RunState::Ready:
            newRun(in, out);
            break;
    }
    return out;
}

void AcquisitionEngine::resume(const RunInputs& in, RunEvents& out) {
    out.push_back(statusField(status_field::kStatus, kStatusMeasuring));
    instrument_.writeModuleValue(module::kDac,
                                 dacValue(voltage_, in.config.settings.amplifierGain()));
    out.push_back(timerStart(samplingInterval(in), clock_.milliseconds()));
    state_ = RunState::Measuring;
    const double t = now();
    // The paused time does not count.
    runStart_ = roundReal6(runStart_ + t - pauseStart_);
    cursor_.restart(t);
}

namespace {

// The claim of the instrument; false (and its message among the events) when
// it cannot be had.
bool claimed(Instrument& instrument, RunEvents& out) {
    const auto message = claimInstrument(instrument);
    if (message) out.push_back(event(RunEvent::Kind::Message, *message));
    return !message;
}

}  // namespace

void AcquisitionEngine::newRun(const RunInputs& in, RunEvents& out) {
    if (in.askSaveChanges && !in.askSaveChanges()) {
        stopInto(in, out);
        return;
    }
    if (state_ == RunState::Idle && !claimed(instrument_, out)) return;

    out.push_back(statusField(status_field::kStatus, kStatusMeasuring));
    RunEvent fresh{RunEvent::Kind::FreshRun};
    fresh.stamp = wallClock_.now();
    out.push_back(fresh);
    state_ = RunState::Measuring;
    out.push_back(event(RunEvent::Kind::BeginDrawing));
    out.push_back(timerStart(samplingInterval(in), clock_.milliseconds()));

    cursor_.stepIndex = 0;
    cursor_.cycleNumber = 1;
    if (in.cycleStarting) in.cycleStarting(1);
    sendValves(in, in.valves.steps.empty() ? std::uint8_t(0) : in.valves.steps.front().pattern,
               out);

    configureModules(instrument_, in.config.settings, voltage_, in.currentAxis);
    // What an earlier run left unsaid is not this run's.
    instrument_.lastNotice(module::kCurrentMeter);
    readNotice_.clear();
    noticeSaid_ = false;
    out.push_back(RunEvent{RunEvent::Kind::Notice});

    runStart_ = now();
    cursor_.cycleStart = runStart_;
    elapsed_ = 0.0;

    // One reading starts the damping filter; no point is stored for it.
    instrument_.writeModuleByte(module::kCurrentMeter, 0);
    filtered_ = clampReading(instrument_.readModuleValue(module::kCurrentMeter),
                             meterRange(in.currentAxis));
}

RunEvents AcquisitionEngine::pause(const RunInputs& in) {
    RunEvents out;
    pauseInto(in, out);
    return out;
}

void AcquisitionEngine::pauseInto(const RunInputs& in, RunEvents& out) {
    switch (state_) {
        case RunState::Ready:
        case RunState::Paused:
            return;
        case RunState::Idle:
            if (!claimed(instrument_, out)) return;
            configureModules(instrument_, in.config.settings, voltage_, in.currentAxis);
            break;
        case RunState::Measuring:
            pauseStart_ = now();
            break;
    }
    sendValves(in, in.valves.pausePattern, out);
    out.push_back(event(RunEvent::Kind::StopTimer));
    if (!in.config.settings.voltageOnIfPause()) instrument_.writeModuleValue(module::kDac, 0.0);
    state_ = state_ == RunState::Measuring ? RunState::Paused : RunState::Ready;
    out.push_back(statusField(status_field::kStatus, kStatusPause));
    out.push_back(statusField(status_field::kCurrent, ""));
}

RunEvents AcquisitionEngine::stop(const RunInputs& in) {
    RunEvents out;
    stopInto(in, out);
    return out;
}

void AcquisitionEngine::stopInto(const RunInputs& in, RunEvents& out) {
    out.push_back(event(RunEvent::Kind::EndDrawing));
    sendValves(in, in.valves.stopPattern, out);
    releaseInstrument(instrument_);
    state_ = RunState::Idle;
    out.push_back(event(RunEvent::Kind::StopTimer));
    for (int id : {status_field::kStatus, status_field::kTime, status_field::kCurrent,
                   status_field::kPoints, status_field::kReadout})
        out.push_back(statusField(id, ""));
}

std::optional<AcquisitionEngine::TickPlan> AcquisitionEngine::prepareTick(
    const RunInputs& in, RunEvents& out, std::optional<std::int64_t> dueMs) {
    // A timer message that arrives after Pause or Stop has nothing to do.
    if (state_ != RunState::Measuring) return std::nullopt;
    TickPlan plan;
    plan.windowMs = averagingWindowMs(in.config.method.period());
    plan.range = meterRange(in.currentAxis);
    instrument_.setModuleParameter(module::kCurrentRange, plan.range);
    const double t = dueMs ? std::max(now(), roundReal6(double(*dueMs) / 1000.0)) : now();
    plan.elapsed = roundReal6(t - runStart_);
    elapsed_ = plan.elapsed;
    const std::int64_t cycle = cursor_.cycleNumber;
    const auto pattern = advanceValveProgram(in.valves, cursor_, t);
    if (cursor_.cycleNumber != cycle && in.cycleStarting) in.cycleStarting(cursor_.cycleNumber);
    if (pattern) sendValves(in, *pattern, out);
    return plan;
}

double AcquisitionEngine::clampReading(double value, double range) const {
    if (std::isnan(value)) return range;
    if (std::fabs(value) > Real6::maxValue()) return value < 0 ? -range : range;
    return value;
}

void AcquisitionEngine::stampReadStart(TickPlan& plan) {
    plan.elapsed = roundReal6(now() - runStart_);
}

std::string AcquisitionEngine::deviceFault() {
    // The valves, the voltage and the sample selector were written before
    // the reading: their faults count as well.
    for (int address :
         {module::kCurrentMeter, module::kValves, module::kDac, module::kSampleSelector})
        if (std::string fault = instrument_.lastFault(address); !fault.empty()) return fault;
    return {};
}

double AcquisitionEngine::readMeter(const TickPlan& plan) {
    const std::int64_t loopStart = clock_.milliseconds();
    int n = 0;
    double sum = 0.0;
    readFault_.clear();
    do {
        instrument_.writeModuleByte(module::kCurrentMeter, 0);
        const double reading = instrument_.readModuleValue(module::kCurrentMeter);
        if (std::string fault = instrument_.lastFault(module::kCurrentMeter); !fault.empty()) {
            readFault_ = std::move(fault);
            return 0.0;
        }
        ++n;
        sum = roundReal6(sum + clampReading(reading, plan.range));
    } while (clock_.milliseconds() - loopStart <= plan.windowMs);
    readFault_ = deviceFault();
    if (std::string notice = instrument_.lastNotice(module::kCurrentMeter); !notice.empty())
        readNotice_ = std::move(notice);
    return roundReal6(sum / n);
}

RunEvents AcquisitionEngine::finishTick(const RunInputs& in, const TickPlan& plan, double mean) {
    RunEvents out;
    if (!readFault_.empty()) {
        // No sample from a failed device: the run waits, its data kept,
        // until Run finds the device answering again.
        const std::string fault = std::exchange(readFault_, std::string());
        if (state_ == RunState::Measuring) pauseInto(in, out);
        RunEvent e{RunEvent::Kind::Fault};
        e.text = fault;
        out.push_back(e);
        return out;
    }
    if (!readNotice_.empty()) {
        const std::string notice = std::exchange(readNotice_, std::string());
        if (!std::exchange(noticeSaid_, true)) {
            RunEvent e{RunEvent::Kind::Notice};
            e.text = notice;
            out.push_back(e);
        }
    }
    elapsed_ = plan.elapsed;
    filtered_ = roundReal6(weights_.a * filtered_ + weights_.b * mean);
    const MethodParams& method = in.config.method;
    out.push_back(statusField(
        status_field::kCurrent,
        formatAxisValue(roundReal6(filtered_ + method.currentShift()), in.currentAxis)));
    if (state_ != RunState::Measuring) return out;

    const double t = plan.elapsed;
    out.push_back(statusField(status_field::kTime, formatAxisValue(t, in.timeAxis)));
    // Every stored sample is unsaved data, also after a save during the run.
    RunEvent sample{RunEvent::Kind::Sample};
    sample.time = t;
    sample.current = filtered_;
    out.push_back(sample);
    const std::size_t points = in.points + 1;
    out.push_back(statusField(status_field::kPoints, formatInteger(std::int64_t(points))));
    RunEvent plot = sample;
    plot.kind = RunEvent::Kind::Plot;
    out.push_back(plot);

    if (in.config.settings.usingValves() && !sequenceRun_ && cycleLimitReached(in.valves, cursor_))
        pauseInto(in, out);
    if (points >= kPointLimit) stopInto(in, out);
    if (in.config.settings.stopIfMaxTime() && !sequenceRun_ && !(t < in.timeAxis.max))
        stopInto(in, out);
    return out;
}

}  // namespace velmor
