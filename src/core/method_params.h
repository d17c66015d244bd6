// SPDX-License-Identifier: GPL-3.0-or-later
// MethodParams (1641 bytes): everything that belongs to one method, as
// stored in velmor.ini and in every measuring-data file; ValveSetup (882
// bytes) is its valve part, from offset 759.
#pragma once

#include <string>
#include <string_view>

#include "core/byte_record.h"

namespace velmor {

// Offsets from the start of the valve set-up (759 within MethodParams).
class ValveSetup : public ByteRecord<882> {
public:
    static constexpr int kValves = 8;
    static constexpr std::size_t kStop = 0, kPause = 16, kTimes = 32, kTimesSize = 101,
                                 kCycle = 840, kCycles = 861, kTextSize = 21;

    // 1 = valve energised while stopped / paused (entry per valve 0..7).
    std::int16_t stopPattern(int valve) const { return int16At(kStop + 2 * valve); }
    void setStopPattern(int valve, std::int16_t v) { setInt16At(kStop + 2 * valve, v); }
    std::int16_t pausePattern(int valve) const { return int16At(kPause + 2 * valve); }
    void setPausePattern(int valve, std::int16_t v) { setInt16At(kPause + 2 * valve, v); }
    // Switching list of a valve: comma-separated durations in seconds.
    std::string valveTimes(int valve) const { return textAt(kTimes + kTimesSize * valve, kTimesSize); }
    void setValveTimes(int valve, std::string_view t) { setTextAt(kTimes + kTimesSize * valve, kTimesSize, t); }
    std::string cycleText() const { return textAt(kCycle, kTextSize); }
    void setCycleText(std::string_view t) { setTextAt(kCycle, kTextSize, t); }
    std::string cyclesText() const { return textAt(kCycles, kTextSize); }
    void setCyclesText(std::string_view t) { setTextAt(kCycles, kTextSize, t); }

    static ValveSetup defaults();
};

class MethodParams : public ByteRecord<1641> {
public:
    static constexpr std::size_t kTimeMin = 0, kTimeMax = 21, kCurrentMin = 42, kCurrentMax = 63,
                                 kVoltage = 84, kTextSize = 21, kCurrentShift = 105, kDamping = 111,
                                 kPeriod = 113, kDescription = 119, kDescriptionLineSize = 64,
                                 kValveSetup = 759;
    static constexpr int kDescriptionLines = 10;

    std::string timeMinText() const { return textAt(kTimeMin, kTextSize); }
    void setTimeMinText(std::string_view t) { setTextAt(kTimeMin, kTextSize, t); }
    std::string timeMaxText() const { return textAt(kTimeMax, kTextSize); }
    void setTimeMaxText(std::string_view t) { setTextAt(kTimeMax, kTextSize, t); }
    std::string currentMinText() const { return textAt(kCurrentMin, kTextSize); }
    void setCurrentMinText(std::string_view t) { setTextAt(kCurrentMin, kTextSize, t); }
    std::string currentMaxText() const { return textAt(kCurrentMax, kTextSize); }
    void setCurrentMaxText(std::string_view t) { setTextAt(kCurrentMax, kTextSize, t); }
    std::string voltageText() const { return textAt(kVoltage, kTextSize); }
    void setVoltageText(std::string_view t) { setTextAt(kVoltage, kTextSize, t); }
    // Amperes, added to every current for display, plotting and export.
    double currentShift() const { return real6At(kCurrentShift); }
    void setCurrentShift(double a) { setReal6At(kCurrentShift, a); }
    // Percent, 0..100 (a damaged file may hold anything).
    std::int16_t damping() const { return int16At(kDamping); }
    void setDamping(std::int16_t d) { setInt16At(kDamping, d); }
    // Seconds, 0.055..100 (a damaged file may hold anything).
    double period() const { return real6At(kPeriod); }
    void setPeriod(double s) { setReal6At(kPeriod, s); }
    // Description lines 0..9: date, time, name, operator, six notes.
    std::string descriptionLine(int line) const {
        return textAt(kDescription + kDescriptionLineSize * line, kDescriptionLineSize);
    }
    void setDescriptionLine(int line, std::string_view t) {
        setTextAt(kDescription + kDescriptionLineSize * line, kDescriptionLineSize, t);
    }
    ValveSetup valveSetup() const {
        ValveSetup v;
        copyOut(kValveSetup, v);
        return v;
    }
    void setValveSetup(const ValveSetup& v) { copyIn(kValveSetup, v); }

    static MethodParams defaults();
};

}  // namespace velmor
