// SPDX-License-Identifier: GPL-3.0-or-later
// The C interface of the driver library (see nivral.h): converts the 6-byte
// reals and texts and calls the simulated instrument under one lock, or,
// when nivral.ini says [instrument] kind=devices, the lab devices (which
// serialise their own calls and never hold this lock while waiting on a
// device).
#include "nivral.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/real6.h"
#include "devices/devices.h"
#include "simulator.h"

namespace {

// The library's lock. It is held for a few hundred nanoseconds at a time
// (the waits for a conversion are made without it) and taken twice for every
// reading, so it is one compare-and-swap to take and one plain store to give
// back, half the cost of a std::mutex. A waiter watches it briefly, then
// yields, then sleeps in short steps (a claim may wait on another program's
// file lock while holding it).
class BriefLock {
  public:
    void lock() {
        for (unsigned tries = 0; !try_lock(); ++tries) {
            if (tries < kWatch) continue;
            if (tries < kYield)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    bool try_lock() {
        bool expected = false;
        return !held_.load(std::memory_order_relaxed) &&
               held_.compare_exchange_weak(expected, true, std::memory_order_acquire,
                                           std::memory_order_relaxed);
    }
    void unlock() { held_.store(false, std::memory_order_release); }

  private:
    static constexpr unsigned kWatch = 100, kYield = 1000;
    std::atomic<bool> held_{false};
};

BriefLock& lock() {
    static BriefLock m;
    return m;
}

// Created when the library is loaded, so nivral.ini is read from the
// directory current at that moment.
nivral::Simulator& simulator() {
    static nivral::Simulator sim;
    return sim;
}

// The devices backend, when nivral.ini chooses it; its clock as handed over.
struct Backend {
    std::unique_ptr<nivral::Devices> devices;
    void* context = nullptr;
    nivral_now_ms_fn now = nullptr;
    nivral_advance_ms_fn advance = nullptr;

    void choose() {
        // A caller that takes the notices says them itself, also after a reload.
        const bool noticesTaken = devices && devices->noticesTaken();
        devices.reset();
        const nivral::Settings settings = nivral::loadSettings();
        if (settings.kind != nivral::InstrumentKind::Devices) return;
        devices = std::make_unique<nivral::Devices>(settings);
        devices->time().set(context, now, advance);
        if (noticesTaken) devices->takeNotice(0);
    }
};
Backend& backend() {
    static Backend b;
    return b;
}
// The devices in use, or null for the simulator. The object lives until the
// next ReloadDriverSettings (which the program calls from one thread).
nivral::Devices* devices() { return backend().devices.get(); }

[[maybe_unused]] const bool loadedAtStart = (simulator(), backend().choose(), true);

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

// An empty text result: 0.
int noText(char* out, size_t size) {
    if (out && size > 0) out[0] = '\0';
    return 0;
}

}  // namespace

extern "C" {

const char* nivral_driver_name(void) { return "NIVRAL simulator"; }

int nivral_interface_version(void) { return NIVRAL_INTERFACE_VERSION; }

void nivral_set_clock(void* context, nivral_now_ms_fn now_ms, nivral_advance_ms_fn advance_ms) {
    std::lock_guard g(lock());
    simulator().time().set(context, now_ms, advance_ms);
    Backend& b = backend();
    b.context = now_ms ? context : nullptr;
    b.now = now_ms;
    b.advance = now_ms ? advance_ms : nullptr;
    if (b.devices) b.devices->time().set(b.context, b.now, b.advance);
}

// The simulator has neither faults nor notices: asked after every reading,
// it answers without building a text.
int nivral_last_fault(uint16_t address, char* text, size_t size) {
    nivral::Devices* d = devices();
    if (!d) return noText(text, size);
    const std::string fault = d->takeFault(address);
    copyText(fault, text, size);
    return fault.empty() ? 0 : 1;
}

int nivral_last_notice(uint16_t address, char* text, size_t size) {
    nivral::Devices* d = devices();
    if (!d) return noText(text, size);
    const std::string notice = d->takeNotice(address);
    copyText(notice, text, size);
    return notice.empty() ? 0 : 1;
}

nivral_real6 QueryModule(uint16_t address, nivral_real6 code) {
    if (nivral::Devices* d = devices()) return toC(d->queryModule(address, fromC(code)));
    std::lock_guard g(lock());
    return toC(simulator().queryModule(address, fromC(code)));
}

void SetModuleParameter(uint16_t address, nivral_real6 value) {
    if (nivral::Devices* d = devices()) return d->setModuleParameter(address, fromC(value));
    std::lock_guard g(lock());
    simulator().setModuleParameter(address, fromC(value));
}

void GetDriverText(uint16_t item, nivral_real6 argument, char* text, size_t size) {
    std::string result;
    {
        if (nivral::Devices* d = devices()) {
            result = d->getDriverText(item, fromC(argument));
        } else {
            std::lock_guard g(lock());
            result = simulator().getDriverText(item, fromC(argument));
        }
    }
    copyText(result, text, size);
}

void SetDriverText(uint16_t item, const char* text, char* result, size_t size) {
    std::string answer;
    {
        std::string in = text ? std::string(text, strnlen(text, NIVRAL_TEXT_MAX)) : std::string{};
        if (nivral::Devices* d = devices()) {
            answer = d->setDriverText(item, in);
        } else {
            std::lock_guard g(lock());
            answer = simulator().setDriverText(item, in);
        }
    }
    copyText(answer, result, size);
}

nivral_real6 ReadModuleValue(uint16_t address) {
    if (nivral::Devices* d = devices()) return toC(d->readModuleValue(address));
    std::unique_lock g(lock());
    // Wait for a conversion on the real clock without holding the lock.
    while (address == 21 && simulator().conversionPending()) {
        const auto deadline = simulator().conversionDeadline();
        if (std::chrono::steady_clock::now() >= deadline) break;
        g.unlock();
        std::this_thread::sleep_until(deadline);
        g.lock();
    }
    return toC(simulator().readModuleValue(address));
}

void WriteModuleValue(uint16_t address, nivral_real6 value) {
    if (nivral::Devices* d = devices()) return d->writeModuleValue(address, fromC(value));
    std::lock_guard g(lock());
    simulator().writeModuleValue(address, fromC(value));
}

void WriteModuleByte(uint16_t address, uint8_t value) {
    if (nivral::Devices* d = devices()) return d->writeModuleByte(address, value);
    std::lock_guard g(lock());
    simulator().writeModuleByte(address, value);
}

void ReloadDriverSettings(void) {
    std::lock_guard g(lock());
    simulator().reloadSettings();
    backend().choose();
}

}  // extern "C"
