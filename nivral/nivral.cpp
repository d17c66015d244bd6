// SPDX-License-Identifier: GPL-3.0-or-later
// The C interface of the simulated instrument (see nivral.h): converts the
// 6-byte reals and texts and calls the one Simulator under one lock.
#include "nivral.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "core/real6.h"
#include "simulator.h"

namespace {

// Being local to the function, the mutex exists from its first use, whatever the order of static
// initialisation. It is not recursive, so code that holds it must not call an entry point that
// takes it again.
std::mutex& lock() {
    static std::mutex m;
    return m;
}

// Created when the library is loaded, so nivral.ini is read from the
// directory current at that moment.
nivral::Simulator& simulator() {
    static nivral::Simulator sim;
    return sim;
}
// The comma expression calls simulator() for its side effect, the construction, and keeps just the
// value true.
[[maybe_unused]] const bool loadedAtStart = (simulator(), true);

double fromC(nivral_real6 r) { return velmor::Real6::fromBytes(r.bytes).toDouble(); }

nivral_real6 toC(double value) {
    nivral_real6 r;
    std::memcpy(r.bytes, velmor::Real6::fromDouble(value).bytes().data(), 6);
    return r;
}

void copyText(const std::string& text, char* out, size_t size) {
    // A size of 0 must leave here, because size - 1 below would wrap round.
    if (!out || size == 0) return;
    // One byte is kept for the terminating zero: "hello" into 4 bytes gives "hel" and the zero.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

extern "C" {

const char* nivral_driver_name(void) { return "NIVRAL simulator"; }

int nivral_interface_version(void) { return NIVRAL_INTERFACE_VERSION; }

void nivral_set_clock(void* context, nivral_now_ms_fn now_ms, nivral_advance_ms_fn advance_ms) {
    std::lock_guard g(lock());
    simulator().time().set(context, now_ms, advance_ms);
}

nivral_real6 QueryModule(uint16_t address, nivral_real6 code) {
    std::lock_guard g(lock());
    return toC(simulator().queryModule(address, fromC(code)));
}

void SetModuleParameter(uint16_t address, nivral_real6 value) {
    std::lock_guard g(lock());
    simulator().setModuleParameter(address, fromC(value));
}

void GetDriverText(uint16_t item, nivral_real6 argument, char* text, size_t size) {
    std::string result;
    {
        // The lock ends with this block; result is a copy of our own, so the caller's buffer is
        // filled without holding up other threads.
        std::lock_guard g(lock());
        result = simulator().getDriverText(item, fromC(argument));
    }
    copyText(result, text, size);
}

void SetDriverText(uint16_t item, const char* text, char* result, size_t size) {
    std::string answer;
    {
        std::lock_guard g(lock());
        // strnlen stops at NIVRAL_TEXT_MAX, so a longer or unterminated text is cut there; a null
        // text counts as empty.
        std::string in = text ? std::string(text, strnlen(text, NIVRAL_TEXT_MAX)) : std::string{};
        answer = simulator().setDriverText(item, in);
    }
    copyText(answer, result, size);
}

nivral_real6 ReadModuleValue(uint16_t address) {
    // A unique_lock, because the wait below has to give the lock up and take it again.
    std::unique_lock g(lock());
    // Wait for a conversion on the real clock without holding the lock.
    while (address == 21 && simulator().conversionPending()) {
        // Read afresh under the lock on each pass, since another thread may have changed the
        // simulator during the sleep.
        const auto deadline = simulator().conversionDeadline();
        // Once the deadline has passed, a conversion still marked pending must not keep the loop
        // spinning.
        if (std::chrono::steady_clock::now() >= deadline) break;
        g.unlock();
        std::this_thread::sleep_until(deadline);
        g.lock();
    }
    return toC(simulator().readModuleValue(address));
}

void WriteModuleValue(uint16_t address, nivral_real6 value) {
    std::lock_guard g(lock());
    simulator().writeModuleValue(address, fromC(value));
}

void WriteModuleByte(uint16_t address, uint8_t value) {
    std::lock_guard g(lock());
    simulator().writeModuleByte(address, value);
}

void ReloadDriverSettings(void) {
    std::lock_guard g(lock());
    simulator().reloadSettings();
}

}  // extern "C"
