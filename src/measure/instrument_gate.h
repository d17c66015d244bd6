// SPDX-License-Identifier: GPL-3.0-or-later
// InstrumentGate: the one door to the instrument. Every call goes through it
// and is serialised with every other; the reading loop holds the gate for
// its whole length, so a call from another thread (a manual valve, the
// voltage dialog, module info) waits for the read or runs right before it,
// never between two readings.
#pragma once

#include <mutex>

#include "measure/instrument.h"

namespace velmor {

class InstrumentGate final : public Instrument {
  public:
    explicit InstrumentGate(Instrument& inner) : inner_(inner) {}

    // Keeps the gate for a sequence of calls (the reading loop); calls made
    // through the gate by the holder itself go through.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> hold() {
        return std::unique_lock<std::recursive_mutex>(mutex_);
    }

    double queryModule(int address, double code) override;
    void setModuleParameter(int address, double value) override;
    std::string getDriverText(int item, double argument) override;
    std::string setDriverText(int item, const std::string& text) override;
    double readModuleValue(int address) override;
    void writeModuleValue(int address, double value) override;
    void writeModuleByte(int address, std::uint8_t value) override;
    void reloadDriverSettings() override;
    std::string lastFault(int address) override;
    std::string lastNotice(int address) override;

  private:
    Instrument& inner_;
    std::recursive_mutex mutex_;
};

}  // namespace velmor
