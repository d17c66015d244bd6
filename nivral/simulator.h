// SPDX-License-Identifier: GPL-3.0-or-later
// Simulator: the simulated instrument behind the driver's C interface: the
// modules named in nivral.ini, a DAC that clamps to its full scale, a current
// meter that takes a conversion time and saturates at its range, a valve
// controller, a sample selector when nivral.ini has [samples], and a flow
// system in which switching the injection valve on gives a peak after a
// transport delay on a noisy baseline: with the selector, the peak of the
// concentration at its position then.
//
// Not thread-safe: the C interface (nivral.cpp) calls it under one lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "owner_record.h"
#include "peak_shape.h"
#include "settings.h"

namespace nivral {

// Deterministic random numbers (xoshiro256**) with normal deviates, so the
// same seed gives the same readings on every machine.
class Noise {
  public:
    void seed(std::uint64_t seed);
    double normal();  // mean 0, standard deviation 1

  private:
    std::uint64_t next();
    std::uint64_t s_[4] = {1, 2, 3, 4};
    bool haveSpare_ = false;
    double spare_ = 0.0;
};

// The time base: the caller's clock once handed over, else a steady clock.
class TimeBase {
  public:
    using NowFn = std::int64_t (*)(void*);
    using AdvanceFn = void (*)(void*, std::int64_t);

    void set(void* context, NowFn now, AdvanceFn advance);
    double seconds() const;
    bool isVirtual() const { return now_ && advance_; }
    void advance(std::int64_t ms) const { advance_(context_, ms); }

  private:
    void* context_ = nullptr;
    NowFn now_ = nullptr;
    AdvanceFn advance_ = nullptr;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class Simulator {
  public:
    Simulator();

    // The text results are at most 255 characters.
    double queryModule(int address, double code) const;
    void setModuleParameter(int address, double value);
    std::string getDriverText(int item, double argument);
    std::string setDriverText(int item, const std::string& text);
    void writeModuleValue(int address, double value);
    void writeModuleByte(int address, std::uint8_t value);
    void reloadSettings();

    // Reading the current meter ends a pending conversion; on a real clock the
    // caller must first wait until conversionDeadline() (without the lock).
    double readModuleValue(int address);
    bool conversionPending() const { return pending_ && !time_.isVirtual(); }
    std::chrono::steady_clock::time_point conversionDeadline() const { return deadline_; }

    TimeBase& time() { return time_; }

  private:
    void applySettings();
    bool present(int address) const;
    // The settings of the module at `address`; nullptr for an unknown address.
    const ModuleSettings* module(int address) const;
    bool mayControl();
    double currentAt(double t);  // amperes, saturated at the range
    double injectionHeightUa() const;

    Settings settings_;
    PeakShape shape_;
    Noise noise_;
    TimeBase time_;
    OwnerRecord owner_;

    double dacVolts_ = 0.0;
    // The electrode's response at responseVolts_ and responseScale_ (the
    // setting response_v), kept between readings.
    double responseVolts_ = 0.0;
    double responseScale_ = 0.0;
    double response_ = 0.0;
    double fullScale_ = 5.0;
    bool fullScaleSet_ = false;
    double range_ = 1.5e-6;
    bool rangeSet_ = false;
    double meterSetup_ = 0.0;
    std::uint8_t valves_ = 0;
    int position_ = 1;  // the sample selector's
    struct Injection {
        double start = 0.0;     // seconds
        double heightUa = 0.0;  // the peak top above the baseline
    };
    std::deque<Injection> injections_;  // oldest first

    // The step of a virtual clock per conversion: conversion_ms, at least 1.
    std::int64_t conversionStepMs_ = 1;
    bool pending_ = false;
    double conversionEnd_ = 0.0;  // time base seconds
    std::chrono::steady_clock::time_point deadline_{};
    double reading_ = 0.0;
};

}  // namespace nivral
