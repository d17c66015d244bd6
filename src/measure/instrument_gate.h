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

    // The gate kept by one thread for a sequence of calls (the reading loop):
    // the calls that thread makes through the gate meanwhile go straight
    // through, without taking the lock again for each reading.
    class Hold {
      public:
        explicit Hold(InstrumentGate& gate);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        std::unique_lock<std::recursive_mutex> lock_;
        const InstrumentGate* outer_;  // the gate this thread held before, if any
    };
    [[nodiscard]] Hold hold() { return Hold(*this); }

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
    // Runs `call` on the instrument under the gate's lock, unless this
    // thread holds the gate already.
    template <typename Call>
    decltype(auto) through(Call call);

    Instrument& inner_;
    std::recursive_mutex mutex_;
};

}  // namespace velmor
