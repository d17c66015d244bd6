// SPDX-License-Identifier: GPL-3.0-or-later
// DriverLibrary: the Instrument the program really uses, a driver library
// (the simulated instrument by default, or a vendor's drop-in library) loaded
// with dlopen. The C interface it expects is nivral/nivral.h.
//
// A library that cannot be loaded, lacks one of its symbols or speaks another
// interface version does not stop the program: errorText() says what went
// wrong (naming the path and the missing symbol), and the object behaves as an
// instrument whose every module is not ready (QueryModule answers 0, texts are
// empty, writes are ignored), so Run shows "System not ready".
//
// Not thread-safe by itself: use one object from one thread at a time (the
// library behind it serialises its own calls).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "measure/clock.h"
#include "measure/instrument.h"

namespace velmor {

class DriverLibrary final : public Instrument {
  public:
    // The file name of the default driver library, installed beside the program.
    static constexpr const char* kDefaultFileName = "libnivral.so";
    // The environment variable that names another driver library.
    static constexpr const char* kEnvironmentVariable = "VELMOR_DRIVER";

    // The directory of the running program (from /proc/self/exe), without a
    // trailing slash; empty when it cannot be found.
    static std::string programDirectory();
    // Where an installed program keeps its driver library: lib/<multiarch>/velmor
    // of its prefix, found from programDirectory() (so a DESTDIR or a moved
    // prefix works as well); empty when the program's directory is unknown.
    static std::string installedDirectory();
    // The default library: libnivral.so beside the running program when it is
    // there, else the one in installedDirectory() when that is there, else
    // (for the message) the one beside the program.
    static std::string defaultPath();
    // Which library to load: the path given by the caller's command-line
    // option when there is one (non-empty), else $VELMOR_DRIVER when set and
    // non-empty, else defaultPath().
    static std::string resolvePath(const std::optional<std::string>& optionPath = std::nullopt);
    // The path of the option "--driver PATH" or "--driver=PATH" among the
    // program's arguments (the last one wins); nullopt when it is absent.
    static std::optional<std::string> driverOption(int argc, const char* const* argv);

    // Loads the library at `path` at once; check isLoaded()/errorText().
    explicit DriverLibrary(const std::string& path);
    // Hands the library the real clock back (so it never calls a dead Clock)
    // and unloads it.
    ~DriverLibrary() override;

    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    // Empty when the library loaded; otherwise one line for a message box or
    // stderr, e.g. "The driver library /x/libfoo.so lacks the operation
    // ReadModuleValue; every instrument module is reported not ready."
    const std::string& errorText() const { return error_; }
    const std::string& path() const { return path_; }
    // The library's own name and interface version (empty / 0 when not loaded).
    const std::string& driverName() const { return name_; }
    int interfaceVersion() const { return version_; }
    // True when the library exports the optional nivral_set_clock.
    bool supportsClock() const { return setClock_ != nullptr; }

    // Makes `clock` the library's time base (through nivral_set_clock, when
    // the library has it). On a virtual clock every conversion of the current
    // meter then advances the clock by the conversion time (at least 1 ms)
    // instead of waiting. The clock must outlive this object or be taken back
    // with clearClock().
    void setClock(Clock& clock);
    // Back to the library's own real clock.
    void clearClock();

    // Instrument
    double queryModule(int address, double code) override;
    void setModuleParameter(int address, double value) override;
    std::string getDriverText(int item, double argument) override;
    std::string setDriverText(int item, const std::string& text) override;
    double readModuleValue(int address) override;
    void writeModuleValue(int address, double value) override;
    void writeModuleByte(int address, std::uint8_t value) override;
    void reloadDriverSettings() override;
    // Through the optional nivral_last_fault; empty without it.
    std::string lastFault(int address) override;
    // Through the optional nivral_last_notice; empty without it.
    std::string lastNotice(int address) override;

  private:
    struct Api;  // the resolved entry points
    void fail(std::string message);

    std::string path_;
    std::string error_;
    std::string name_;
    int version_ = 0;
    void* handle_ = nullptr;
    std::unique_ptr<Api> api_;
    void* setClock_ = nullptr;
    void* lastFault_ = nullptr;
    void* lastNotice_ = nullptr;
    Clock* clock_ = nullptr;
};

}  // namespace velmor
