// SPDX-License-Identifier: GPL-3.0-or-later
// Devices: the instrument made of lab devices, chosen by nivral.ini's
// [instrument] kind=devices. Each module ([meter], [dac], [valves],
// [selector]) names a port and a protocol profile; modules whose ports name
// the same device share one Connection; the timer module is the host clock.
// A module without a port or with profile=none is present, opens nothing
// and ignores writes. Writes are handed to the connection's worker and
// return at once; a reading waits for its answer. A failed exchange is kept
// as the module's fault (given once by takeFault), never as a reading.
//
// Thread-safe: every call may come from any thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "devices/link.h"
#include "owner_record.h"
#include "settings.h"
#include "simulator.h"

namespace nivral {

class Devices {
  public:
    explicit Devices(const Settings& settings);
    ~Devices();

    double queryModule(int address, double code);
    void setModuleParameter(int address, double value);
    std::string getDriverText(int item, double argument);
    std::string setDriverText(int item, const std::string& text);
    double readModuleValue(int address);
    void writeModuleValue(int address, double value);
    void writeModuleByte(int address, std::uint8_t value);

    // The fault of module `address` not yet taken ("current meter on
    // serial:/dev/ttyUSB0: no answer within 1000 ms"); empty when none.
    std::string takeFault(int address);
    // What the user should know of module `address` that is no fault (a
    // reading beyond the range, once per run), not yet taken; empty when
    // none. Once a caller has asked, the library no longer says it on stderr.
    std::string takeNotice(int address);
    bool noticesTaken() const { return noticesTaken_; }

    TimeBase& time() { return time_; }

  private:
    enum class Identity { Pending, Ready, NotReady };
    struct Module {
        int address = 0;
        const char* words = "";  // "current meter"
        std::string port;
        std::string profileName;  // "none" when it speaks to nothing
        std::shared_ptr<Connection> connection;
        std::string problem;  // why the module can never be ready
        Identity identity = Identity::Pending;
        std::string identityText;
        std::string reason;  // why it is not ready
        std::string fault;   // the last fault, until taken
        std::string lastFault;
        std::string notice;    // until taken
        bool absent = false;   // a sample selector nivral.ini does not name
        int positions = 0;     // a sample selector's, as its device said
        std::string reported;  // the not-ready reason last said on stderr
        bool none() const { return profileName == "none"; }
    };

    Module* module(int address);
    void configure(const Settings& settings);
    void identify(Module& m, Deadline deadline);
    void waitIdentified(Deadline deadline);
    // Records the outcome of a job of module `address` (with the lock).
    void setFault(int address, const std::string& why);
    void clearFault(int address);
    bool mayControl();
    void syncMeter();
    void syncDac();
    void moveSelector(int position);
    // Waits for the valve and voltage writes sent so far (bounded).
    void settleOutputs();

    std::mutex mutex_;
    std::condition_variable identified_;
    std::array<Module, 4> modules_;  // meter, dac, valves, selector
    TimeBase time_;
    OwnerRecord owner_;
    double amperesPerVolt_ = 0.0;
    int relays_ = 8;
    int selectorPositions_ = 0;  // [selector] positions; 0: the device's answer
    std::chrono::steady_clock::time_point lastTry_{};  // the last identity retry
    Deadline startDeadline_{};                         // the start-up identification ends by then

    // What the program asked for.
    double range_ = 1.5e-6;
    double fullScale_ = 5.0;
    double volts_ = 0.0;
    std::uint64_t dacGeneration_ = 0;  // the newest voltage handed to the DAC's worker
    bool overflowReported_ = false;
    std::atomic<bool> noticesTaken_{false};
    bool claimed_ = false;  // this process owns the instrument (a run)

    std::optional<std::future<double>> reading_;
    std::chrono::steady_clock::time_point readingStart_{};
    double lastReading_ = 0.0;
};

}  // namespace nivral
