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
        case kCommandVoltageOnIfPause:
            settings.setVoltageOnIfPause(!settings.voltageOnIfPause());
            return settings.voltageOnIfPause();
        case kCommandStopIfMaxTime:
            settings.setStopIfMaxTime(!settings.stopIfMaxTime());
            return settings.stopIfMaxTime();
        case kCommandUsingValves:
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

AcquisitionEngine::AcquisitionEngine(RunData data, Instrument& instrument, Clock& clock,
                                     WallClock& wallClock, RunHost& host)
    : data_(data), instrument_(instrument), clock_(clock), wallClock_(wallClock), host_(host) {
    computeDampingWeights();
}

double AcquisitionEngine::now() { return roundReal6(double(clock_.milliseconds()) / 1000.0); }

void AcquisitionEngine::computeDampingWeights() {
    weights_ = velmor::computeDampingWeights(data_.config.method.damping());
}

bool AcquisitionEngine::rebuildValveProgram() {
    auto program = buildValveProgram(data_.config.method.valveSetup());
    if (!program) return false;
    data_.valves = std::move(*program);
    return true;
}

void AcquisitionEngine::setValves(std::uint8_t pattern) {
    if (!data_.config.settings.usingValves()) return;
    pattern_ = pattern;
    instrument_.writeModuleByte(module::kValves, pattern);
    host_.setValveBoxes(pattern);
}

void AcquisitionEngine::switchValveByHand(int valve) {
    if (valve < 1 || valve > 4) return;
    pattern_ ^= std::uint8_t(1u << (valve - 1));
    instrument_.writeModuleByte(module::kValves, pattern_);
    host_.setValveBoxes(pattern_);
}

void AcquisitionEngine::applyOutputVoltage() {
    if (state_ == RunState::Idle) return;
    instrument_.writeModuleValue(module::kDac,
                                 dacValue(voltage_, data_.config.settings.amplifierGain()));
}

void AcquisitionEngine::applyPeriod() {
    if (state_ != RunState::Measuring) return;
    host_.stopSamplingTimer();
    host_.startSamplingTimer(samplingInterval());
}

void AcquisitionEngine::run() {
    switch (state_) {
        case RunState::Measuring:
            return;
        case RunState::Paused:
            resume();
            return;
        case RunState::Idle:
        case RunState::Ready:
            newRun();
            return;
    }
}

void AcquisitionEngine::resume() {
    host_.setStatusField(status_field::kStatus, kStatusMeasuring);
    instrument_.writeModuleValue(module::kDac,
                                 dacValue(voltage_, data_.config.settings.amplifierGain()));
    host_.startSamplingTimer(samplingInterval());
    state_ = RunState::Measuring;
    const double t = now();
    // The paused time does not count.
    runStart_ = roundReal6(runStart_ + t - pauseStart_);
    cursor_.restart(t);
}

bool AcquisitionEngine::newRun() {
    if (!host_.askSaveChanges()) {
        stop();
        return false;
    }
    if (state_ == RunState::Idle && !claimInstrument(instrument_, host_)) return false;

    host_.setStatusField(status_field::kStatus, kStatusMeasuring);
    stampRunStart(data_.config.method, wallClock_.now());
    state_ = RunState::Measuring;
    data_.dataModified = true;
    data_.untitled = true;
    data_.points.clear();
    host_.setWindowTitle("Velmor");

    MethodParams& method = data_.config.method;
    method.setTimeMinText("0");
    host_.endZoomForRun(method);
    if (auto axis = parseTimeRange(method)) data_.timeAxis = *axis;

    host_.beginRunDrawing();
    host_.startSamplingTimer(samplingInterval());

    cursor_.stepIndex = 0;
    cursor_.cycleNumber = 1;
    host_.valveCycleStarting(1);
    setValves(data_.valves.steps.empty() ? std::uint8_t(0) : data_.valves.steps.front().pattern);

    configureModules(instrument_, data_.config.settings, voltage_, data_.currentAxis);
    // What an earlier run left unsaid is not this run's.
    instrument_.lastNotice(module::kCurrentMeter);
    readNotice_.clear();
    noticeSaid_ = false;
    host_.reportDeviceNotice({});

    runStart_ = now();
    cursor_.cycleStart = runStart_;
    elapsed_ = 0.0;

    // One reading starts the damping filter; no point is stored for it.
    instrument_.writeModuleByte(module::kCurrentMeter, 0);
    filtered_ = clampReading(instrument_.readModuleValue(module::kCurrentMeter),
                             meterRange(data_.currentAxis));
    return true;
}

void AcquisitionEngine::pause() {
    switch (state_) {
        case RunState::Ready:
        case RunState::Paused:
            return;
        case RunState::Idle:
            if (!claimInstrument(instrument_, host_)) return;
            configureModules(instrument_, data_.config.settings, voltage_, data_.currentAxis);
            break;
        case RunState::Measuring:
            pauseStart_ = now();
            break;
    }
    setValves(data_.valves.pausePattern);
    host_.stopSamplingTimer();
    if (!data_.config.settings.voltageOnIfPause()) instrument_.writeModuleValue(module::kDac, 0.0);
    state_ = state_ == RunState::Measuring ? RunState::Paused : RunState::Ready;
    host_.setStatusField(status_field::kStatus, kStatusPause);
    host_.setStatusField(status_field::kCurrent, "");
}

void AcquisitionEngine::stop() {
    host_.endRunDrawing();
    setValves(data_.valves.stopPattern);
    releaseInstrument(instrument_);
    state_ = RunState::Idle;
    host_.stopSamplingTimer();
    for (int id : {status_field::kStatus, status_field::kTime, status_field::kCurrent,
                   status_field::kPoints, status_field::kReadout})
        host_.setStatusField(id, "");
}

void AcquisitionEngine::tick() {
    const auto plan = prepareTick();
    if (!plan) return;
    finishTick(*plan, readMeter(*plan));
}

std::optional<AcquisitionEngine::TickPlan> AcquisitionEngine::prepareTick(
    std::optional<std::int64_t> dueMs) {
    // A timer message that arrives after Pause or Stop has nothing to do.
    if (state_ != RunState::Measuring) return std::nullopt;
    TickPlan plan;
    plan.windowMs = averagingWindowMs(data_.config.method.period());
    plan.range = meterRange(data_.currentAxis);
    instrument_.setModuleParameter(module::kCurrentRange, plan.range);
    const double t = dueMs ? std::max(now(), roundReal6(double(*dueMs) / 1000.0)) : now();
    plan.elapsed = roundReal6(t - runStart_);
    elapsed_ = plan.elapsed;
    const std::int64_t cycle = cursor_.cycleNumber;
    const auto pattern = advanceValveProgram(data_.valves, cursor_, t);
    if (cursor_.cycleNumber != cycle) host_.valveCycleStarting(cursor_.cycleNumber);
    if (pattern) setValves(*pattern);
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

void AcquisitionEngine::finishTick(const TickPlan& plan, double mean) {
    if (!readFault_.empty()) {
        // No sample from a failed device: the run waits, its data kept,
        // until Run finds the device answering again.
        const std::string fault = std::exchange(readFault_, std::string());
        if (state_ == RunState::Measuring) pause();
        host_.reportDeviceFault(fault);
        return;
    }
    if (!readNotice_.empty()) {
        const std::string notice = std::exchange(readNotice_, std::string());
        if (!std::exchange(noticeSaid_, true)) host_.reportDeviceNotice(notice);
    }
    elapsed_ = plan.elapsed;
    filtered_ = roundReal6(weights_.a * filtered_ + weights_.b * mean);
    const MethodParams& method = data_.config.method;
    host_.setStatusField(
        status_field::kCurrent,
        formatAxisValue(roundReal6(filtered_ + method.currentShift()), data_.currentAxis));
    if (state_ != RunState::Measuring) return;

    const double t = plan.elapsed;
    host_.setStatusField(status_field::kTime, formatAxisValue(t, data_.timeAxis));
    if (!data_.points.append(DataPoint{t, filtered_})) {
        // The store is full (cannot happen below the point limit): end the run
        // rather than drop samples silently.
        stop();
        return;
    }
    // Every stored sample is unsaved data, also after a save during the run.
    data_.dataModified = true;
    host_.setStatusField(status_field::kPoints, formatInteger(std::int64_t(data_.points.size())));
    host_.plotPoint(t, filtered_);

    if (data_.config.settings.usingValves() && !sequenceRun_ &&
        cycleLimitReached(data_.valves, cursor_))
        pause();
    if (data_.points.size() >= kPointLimit) stop();
    if (data_.config.settings.stopIfMaxTime() && !sequenceRun_ && !(t < data_.timeAxis.max)) stop();
}

}  // namespace velmor
