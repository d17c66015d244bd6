// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulator.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace nivral {

namespace {

constexpr int kMeter = 21, kTimer = 24, kValves = 25, kSelector = 26, kDac = 27;
constexpr double kQueryReady = 5.0, kQueryPositions = 7.0;
constexpr int kMeterSetup = 40, kRange = 44, kFullScale = 46;
constexpr std::size_t kMaxInjections = 64;
constexpr double kMicro = 1e-6;

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Noise::seed(std::uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
    haveSpare_ = false;
}

std::uint64_t Noise::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double Noise::normal() {
    if (haveSpare_) {
        haveSpare_ = false;
        return spare_;
    }
    // Box-Muller on two uniforms in (0, 1].
    const double u1 = (static_cast<double>(next() >> 11) + 1.0) * 0x1.0p-53;
    const double u2 = static_cast<double>(next() >> 11) * 0x1.0p-53;
    const double r = std::sqrt(-2.0 * std::log(u1));
    spare_ = r * std::sin(2.0 * M_PI * u2);
    haveSpare_ = true;
    return r * std::cos(2.0 * M_PI * u2);
}

void TimeBase::set(void* context, NowFn now, AdvanceFn advance) {
    context_ = now ? context : nullptr;
    now_ = now;
    advance_ = now ? advance : nullptr;
}

double TimeBase::seconds() const {
    if (now_) return static_cast<double>(now_(context_)) / 1000.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

Simulator::Simulator() : settings_(loadSettings()) { applySettings(); }

void Simulator::reloadSettings() {
    settings_ = loadSettings();
    applySettings();
}

void Simulator::applySettings() {
    shape_ = PeakShape(settings_.delayS, settings_.widthS, settings_.tailS);
    std::uint64_t seed = settings_.seed;
    if (seed == 0) seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    noise_.seed(seed);
    conversionStepMs_ = std::max<std::int64_t>(1, std::llround(settings_.conversionMs));
    owner_.setPath(OwnerRecord::choosePath(settings_.ownerFile));
    if (!fullScaleSet_) fullScale_ = settings_.fullScaleV;
    if (!rangeSet_) range_ = settings_.rangeUa * kMicro;
    dacVolts_ = std::clamp(dacVolts_, -fullScale_, fullScale_);
    position_ = std::clamp(position_, 1, settings_.positions);
}

const ModuleSettings* Simulator::module(int address) const {
    switch (address) {
        case kMeter:
            return &settings_.meter;
        case kTimer:
            return &settings_.timer;
        case kValves:
            return &settings_.valves;
        case kDac:
            return &settings_.dac;
        case kSelector:
            return &settings_.selector;
        default:
            return nullptr;
    }
}

bool Simulator::present(int address) const {
    const ModuleSettings* m = module(address);
    return m && m->present;
}

bool Simulator::mayControl() { return owner_.mayControl(); }

double Simulator::queryModule(int address, double code) const {
    if (!present(address)) return 0.0;
    if (code == kQueryReady) return 11.0;
    if (code == kQueryPositions && address == kSelector) return settings_.positions;
    return 0.0;
}

void Simulator::setModuleParameter(int address, double value) {
    // The program sets the range it already set before every reading: that
    // changes nothing, for the owner or anyone else, and needs no owner check.
    if (address == kRange && rangeSet_ && value == range_) return;
    if (!std::isfinite(value) || !mayControl()) return;
    switch (address) {
        case kMeterSetup:
            meterSetup_ = value;
            break;
        case kRange:
            if (value > 0.0) {
                range_ = value;
                rangeSet_ = true;
            }
            break;
        case kFullScale:
            fullScale_ = std::fabs(value);
            fullScaleSet_ = true;
            dacVolts_ = std::clamp(dacVolts_, -fullScale_, fullScale_);
            break;
        default:
            break;
    }
}

std::string Simulator::getDriverText(int item, double argument) {
    if (item == 1) {
        const int address = static_cast<int>(std::lround(argument));
        if (!present(address)) return {};
        return module(address)->name;
    }
    if (item == 2) return owner_.ownerText().substr(0, 255);
    return {};
}

std::string Simulator::setDriverText(int item, const std::string& text) {
    if (item != 2) return {};
    if (!text.empty()) return owner_.claim(text).substr(0, 255);
    // A release from a program that does not own the instrument is ignored,
    // so a second program starting (or stopping) cannot cut off a run.
    if (owner_.release()) {
        dacVolts_ = 0.0;
        return {};
    }
    return owner_.ownerText().substr(0, 255);
}

void Simulator::writeModuleValue(int address, double value) {
    if (!present(address) || !std::isfinite(value) || !mayControl()) return;
    if (address == kDac) dacVolts_ = std::clamp(value, -fullScale_, fullScale_);
    // The selector moves to a whole position it has; anything else is ignored.
    if (address == kSelector && value == std::floor(value) && value >= 1 &&
        value <= settings_.positions)
        position_ = static_cast<int>(value);
}

double Simulator::injectionHeightUa() const {
    if (!settings_.selector.present) return settings_.heightUa;
    const auto c = settings_.concentrations.find(position_);
    return settings_.sensitivityUa * (c == settings_.concentrations.end() ? 0.0 : c->second);
}

void Simulator::writeModuleByte(int address, std::uint8_t value) {
    if (address == kMeter) {
        if (!present(kMeter)) {
            // No meter, no conversion; a reading loop over a virtual clock
            // must still end.
            if (time_.isVirtual()) time_.advance(1);
            return;
        }
        const double ms = settings_.conversionMs;
        if (time_.isVirtual()) {
            time_.advance(conversionStepMs_);
            conversionEnd_ = time_.seconds();
        } else {
            conversionEnd_ = time_.seconds() + ms / 1000.0;
            deadline_ = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double, std::milli>(ms));
        }
        pending_ = true;
        return;
    }
    if (address == kValves && present(kValves) && mayControl()) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (settings_.injectionValve - 1));
        if ((value & bit) && !(valves_ & bit)) {
            injections_.push_back({time_.seconds(), injectionHeightUa()});
            if (injections_.size() > kMaxInjections) injections_.pop_front();
        }
        valves_ = value;
    }
}

double Simulator::readModuleValue(int address) {
    switch (address) {
        case kMeter:
            if (!present(kMeter)) return 0.0;
            if (pending_) {
                reading_ = currentAt(conversionEnd_);
                pending_ = false;
            }
            return reading_;
        case kDac:
            return present(kDac) ? dacVolts_ : 0.0;
        case kValves:
            return present(kValves) ? valves_ : 0.0;
        case kTimer:
            return present(kTimer) ? time_.seconds() : 0.0;
        case kSelector:
            return present(kSelector) ? position_ : 0.0;
        case kMeterSetup:
            return meterSetup_;
        case kRange:
            return range_;
        case kFullScale:
            return fullScale_;
        default:
            return 0.0;
    }
}

double Simulator::currentAt(double t) {
    // Plugs whose peak has died away no longer count.
    while (!injections_.empty() && t - injections_.front().start > shape_.duration())
        injections_.pop_front();
    double signal = settings_.baselineUa;
    for (const Injection& i : injections_) signal += i.heightUa * shape_.at(t - i.start);
    // The electrode responds only to a positive voltage, reaching a plateau
    // a few times response_v above 0.
    // Worked out again only when the voltage or the setting changed (the
    // voltage stays put through a run, the readings come by the hundred).
    if (dacVolts_ != responseVolts_ || settings_.responseV != responseScale_) {
        responseVolts_ = dacVolts_;
        responseScale_ = settings_.responseV;
        response_ = dacVolts_ > 0.0 ? -std::expm1(-dacVolts_ / settings_.responseV) : 0.0;
    }
    const double response = response_;
    double amperes = (response * signal + settings_.noiseUa * noise_.normal()) * kMicro;
    return std::clamp(amperes, -range_, range_);
}

}  // namespace nivral
