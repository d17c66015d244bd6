// SPDX-License-Identifier: GPL-3.0-or-later
// Instrument: the eight operations of the instrument driver library, as the
// program calls them. Values cross the driver boundary as Real6, so every
// real passed in is rounded to Real6 and every real returned is a Real6 value.
// The real implementation is the loaded driver library (driver_library.h);
// tests use a fake that records every call.
#pragma once

#include <cstdint>
#include <string>

namespace velmor {

// Module and parameter addresses of the instrument.
namespace module {
inline constexpr int kCurrentMeter = 21;
inline constexpr int kTimer = 24;
inline constexpr int kValves = 25;
inline constexpr int kSampleSelector = 26;  // optional
inline constexpr int kDac = 27;
inline constexpr int kMeterSetup = 40;    // SetModuleParameter(40, 21.0)
inline constexpr int kCurrentRange = 44;  // amperes
inline constexpr int kDacFullScale = 46;  // volts
}  // namespace module

// Driver text items.
namespace driver_text {
inline constexpr int kModuleName = 1;  // GetDriverText(1, address)
inline constexpr int kOwner = 2;       // GetDriverText(2, 0) / SetDriverText(2, text)
}  // namespace driver_text

// QueryModule(address, kQueryReady) answers kAnswerReady for a present module.
inline constexpr double kQueryReady = 5.0;
inline constexpr double kAnswerReady = 11.0;

class Instrument {
  public:
    virtual ~Instrument() = default;
    virtual double queryModule(int address, double code) = 0;
    virtual void setModuleParameter(int address, double value) = 0;
    virtual std::string getDriverText(int item, double argument) = 0;
    virtual std::string setDriverText(int item, const std::string& text) = 0;
    virtual double readModuleValue(int address) = 0;
    virtual void writeModuleValue(int address, double value) = 0;
    virtual void writeModuleByte(int address, std::uint8_t value) = 0;
    virtual void reloadDriverSettings() = 0;
    // The fault of module `address` not yet given (one line naming the
    // module, its port and the reason), empty when there is none. A reading
    // that failed is no reading: the caller asks after each one. Given once.
    virtual std::string lastFault(int /*address*/) { return {}; }
    // What the user should know of module `address` that is no fault (a
    // reading beyond the range, stored as its full scale), empty when there
    // is nothing; given once. The run goes on.
    virtual std::string lastNotice(int /*address*/) { return {}; }
};

}  // namespace velmor
