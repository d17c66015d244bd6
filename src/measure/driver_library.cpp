// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/driver_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/real6.h"

// The driver library's directory relative to the program's, from the build.
#ifndef VELMOR_DRIVER_DIR_FROM_BIN
#define VELMOR_DRIVER_DIR_FROM_BIN "../lib/velmor"
#endif
// The driver's C interface lives with the driver library, outside src/.
#include "../../nivral/nivral.h"

namespace velmor {

struct DriverLibrary::Api {
    decltype(&::QueryModule) queryModule = nullptr;
    decltype(&::SetModuleParameter) setModuleParameter = nullptr;
    decltype(&::GetDriverText) getDriverText = nullptr;
    decltype(&::SetDriverText) setDriverText = nullptr;
    decltype(&::ReadModuleValue) readModuleValue = nullptr;
    decltype(&::WriteModuleValue) writeModuleValue = nullptr;
    decltype(&::WriteModuleByte) writeModuleByte = nullptr;
    decltype(&::ReloadDriverSettings) reloadDriverSettings = nullptr;
};

namespace {

using SetClockFn = decltype(&::nivral_set_clock);
using LastFaultFn = decltype(&::nivral_last_fault);

nivral_real6 toC(double value) {
    nivral_real6 r;
    const Real6 v = Real6::fromDouble(value);
    std::memcpy(r.bytes, v.bytes().data(), 6);
    return r;
}

double fromC(const nivral_real6& r) { return Real6::decode(r.bytes); }

std::int64_t clockNow(void* context) { return static_cast<Clock*>(context)->milliseconds(); }
void clockAdvance(void* context, std::int64_t ms) { static_cast<Clock*>(context)->advance(ms); }

template <typename Fn>
Fn symbol(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

std::string DriverLibrary::programDirectory() {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    std::string exe(buffer.data(), static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string DriverLibrary::installedDirectory() {
    const std::string dir = programDirectory();
    if (dir.empty()) return {};
    return std::filesystem::path(dir + "/" VELMOR_DRIVER_DIR_FROM_BIN).lexically_normal().string();
}

std::string DriverLibrary::defaultPath() {
    std::string dir = programDirectory();
    if (dir.empty()) return kDefaultFileName;  // left to the loader's search path
    if (dir.back() != '/') dir += '/';
    const std::string beside = dir + kDefaultFileName;
    if (access(beside.c_str(), F_OK) == 0) return beside;
    const std::string installed = installedDirectory() + "/" + kDefaultFileName;
    if (access(installed.c_str(), F_OK) == 0) return installed;
    return beside;
}

std::string DriverLibrary::resolvePath(const std::optional<std::string>& optionPath) {
    if (optionPath && !optionPath->empty()) return *optionPath;
    if (const char* env = std::getenv(kEnvironmentVariable); env && *env) return env;
    return defaultPath();
}

std::optional<std::string> DriverLibrary::driverOption(int argc, const char* const* argv) {
    std::optional<std::string> found;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (arg == "--driver" && i + 1 < argc)
            found = argv[++i];
        else if (arg.rfind("--driver=", 0) == 0)
            found = arg.substr(9);
    }
    return found;
}

DriverLibrary::DriverLibrary(const std::string& path) : path_(path) {
    // A bare file name would make dlopen search the loader's path; the caller
    // means a file, so name it relative to the current directory.
    std::string file = path;
    if (file.find('/') == std::string::npos) file = "./" + file;
    if (path.empty()) {
        fail("No driver library was named; every instrument module is reported not ready.");
        return;
    }
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        fail("The driver library " + path + " could not be loaded (" +
             (why ? std::string(why) : std::string("unknown reason")) +
             "); every instrument module is reported not ready.");
        return;
    }

    auto api = std::make_unique<Api>();
    std::string missing;
    auto need = [&](auto& slot, const char* name) {
        slot = symbol<std::remove_reference_t<decltype(slot)>>(handle, name);
        if (!slot && missing.empty()) missing = name;
    };
    need(api->queryModule, "QueryModule");
    need(api->setModuleParameter, "SetModuleParameter");
    need(api->getDriverText, "GetDriverText");
    need(api->setDriverText, "SetDriverText");
    need(api->readModuleValue, "ReadModuleValue");
    need(api->writeModuleValue, "WriteModuleValue");
    need(api->writeModuleByte, "WriteModuleByte");
    need(api->reloadDriverSettings, "ReloadDriverSettings");
    const char* (*nameFn)() = nullptr;
    int (*versionFn)() = nullptr;
    need(nameFn, "nivral_driver_name");
    need(versionFn, "nivral_interface_version");
    if (!missing.empty()) {
        dlclose(handle);
        fail("The driver library " + path + " lacks the symbol " + missing +
             "; every instrument module is reported not ready.");
        return;
    }
    const int version = versionFn();
    if (version != NIVRAL_INTERFACE_VERSION) {
        dlclose(handle);
        fail("The driver library " + path + " has interface version " + std::to_string(version) +
             ", Velmor needs version " + std::to_string(NIVRAL_INTERFACE_VERSION) +
             "; every instrument module is reported not ready.");
        return;
    }
    const char* name = nameFn();
    name_ = name ? name : "";
    version_ = version;
    setClock_ = dlsym(handle, "nivral_set_clock");
    lastFault_ = dlsym(handle, "nivral_last_fault");
    lastNotice_ = dlsym(handle, "nivral_last_notice");
    api_ = std::move(api);
    handle_ = handle;
}

DriverLibrary::~DriverLibrary() {
    if (!handle_) return;
    clearClock();
    dlclose(handle_);
}

void DriverLibrary::fail(std::string message) { error_ = std::move(message); }

void DriverLibrary::setClock(Clock& clock) {
    clock_ = &clock;
    if (!setClock_) return;
    reinterpret_cast<SetClockFn>(setClock_)(&clock, &clockNow,
                                            clock.isVirtual() ? &clockAdvance : nullptr);
}

void DriverLibrary::clearClock() {
    if (setClock_ && clock_) reinterpret_cast<SetClockFn>(setClock_)(nullptr, nullptr, nullptr);
    clock_ = nullptr;
}

double DriverLibrary::queryModule(int address, double code) {
    if (!api_) return 0.0;
    return fromC(api_->queryModule(static_cast<std::uint16_t>(address), toC(code)));
}

void DriverLibrary::setModuleParameter(int address, double value) {
    if (api_) api_->setModuleParameter(static_cast<std::uint16_t>(address), toC(value));
}

std::string DriverLibrary::getDriverText(int item, double argument) {
    if (!api_) return {};
    std::array<char, NIVRAL_TEXT_MAX + 1> text{};
    api_->getDriverText(static_cast<std::uint16_t>(item), toC(argument), text.data(), text.size());
    text.back() = '\0';
    return text.data();
}

std::string DriverLibrary::setDriverText(int item, const std::string& text) {
    if (!api_) return {};
    std::array<char, NIVRAL_TEXT_MAX + 1> result{};
    // Texts are at most NIVRAL_TEXT_MAX characters; cut a longer one here.
    const std::string sent = text.substr(0, NIVRAL_TEXT_MAX);
    api_->setDriverText(static_cast<std::uint16_t>(item), sent.c_str(), result.data(),
                        result.size());
    result.back() = '\0';
    return result.data();
}

double DriverLibrary::readModuleValue(int address) {
    if (!api_) return 0.0;
    return fromC(api_->readModuleValue(static_cast<std::uint16_t>(address)));
}

void DriverLibrary::writeModuleValue(int address, double value) {
    if (api_) api_->writeModuleValue(static_cast<std::uint16_t>(address), toC(value));
}

void DriverLibrary::writeModuleByte(int address, std::uint8_t value) {
    if (api_) {
        api_->writeModuleByte(static_cast<std::uint16_t>(address), value);
        // A library without nivral_set_clock cannot move a virtual clock on;
        // do it for it, so a reading loop over that clock still ends.
        if (!setClock_ && clock_ && clock_->isVirtual() && address == module::kCurrentMeter)
            clock_->advance(1);
        return;
    }
    // No library: no conversion either, but a reading loop over a virtual
    // clock must still end.
    if (clock_ && clock_->isVirtual() && address == module::kCurrentMeter) clock_->advance(1);
}

void DriverLibrary::reloadDriverSettings() {
    if (api_) api_->reloadDriverSettings();
}

namespace {

// One text of nivral_last_fault or nivral_last_notice (the same signature).
std::string takeText(void* symbol, int address) {
    if (!symbol) return {};
    // Asked after every reading: the buffer is not cleared first, only its
    // first and last bytes (a library that writes nothing leaves no text).
    std::array<char, NIVRAL_TEXT_MAX + 1> text;
    text.front() = '\0';
    text.back() = '\0';
    if (!reinterpret_cast<LastFaultFn>(symbol)(static_cast<std::uint16_t>(address), text.data(),
                                               text.size()))
        return {};
    text.back() = '\0';
    return text.data();
}

}  // namespace

std::string DriverLibrary::lastFault(int address) {
    return api_ ? takeText(lastFault_, address) : std::string();
}

std::string DriverLibrary::lastNotice(int address) {
    return api_ ? takeText(lastNotice_, address) : std::string();
}

}  // namespace velmor
