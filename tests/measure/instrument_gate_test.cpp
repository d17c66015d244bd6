// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument gate: a thread that holds it makes its calls straight
// through, every other thread's call waits until the hold ends.
#include "measure/instrument_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace velmor;

namespace {

// Records the modules written to, in the order the calls reached it.
class OrderRecorder : public Instrument {
  public:
    double queryModule(int, double) override { return 0.0; }
    void setModuleParameter(int, double) override {}
    std::string getDriverText(int, double) override { return {}; }
    std::string setDriverText(int, const std::string&) override { return {}; }
    double readModuleValue(int) override { return 0.0; }
    void writeModuleValue(int, double) override {}
    void writeModuleByte(int address, std::uint8_t) override {
        std::lock_guard lock(mutex_);
        order_.push_back(address);
    }
    void reloadDriverSettings() override {}
    std::vector<int> order() {
        std::lock_guard lock(mutex_);
        return order_;
    }

  private:
    std::mutex mutex_;
    std::vector<int> order_;
};

}  // namespace

TEST(InstrumentGate, AnotherThreadsCallWaitsForTheHoldToEnd) {
    OrderRecorder inner;
    InstrumentGate gate(inner);
    std::atomic<bool> calling{false};
    std::thread other;
    {
        auto held = gate.hold();
        gate.writeModuleByte(1, 0);  // the holder's own calls go through
        other = std::thread([&] {
            calling = true;
            gate.writeModuleByte(99, 0);
        });
        while (!calling) std::this_thread::yield();
        for (int k = 2; k <= 50; ++k) {
            gate.writeModuleByte(k, 0);
            std::this_thread::yield();
        }
    }
    other.join();
    const std::vector<int> order = inner.order();
    ASSERT_EQ(order.size(), 51u);
    EXPECT_EQ(order.back(), 99);  // after every call of the hold
}

TEST(InstrumentGate, HoldsOfTwoGatesOnOneThreadKeepEachGateItsOwn) {
    OrderRecorder innerA, innerB;
    InstrumentGate a(innerA), b(innerB);
    {
        auto heldA = a.hold();
        {
            auto heldB = b.hold();
            a.writeModuleByte(1, 0);
            b.writeModuleByte(2, 0);
        }
        // b is free again: another thread's call to it goes through now,
        // while a stays held by this thread and its calls still go through.
        std::thread([&] { b.writeModuleByte(3, 0); }).join();
        a.writeModuleByte(4, 0);
    }
    std::thread([&] { a.writeModuleByte(5, 0); }).join();
    EXPECT_EQ(innerA.order(), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(innerB.order(), (std::vector<int>{2, 3}));
}
