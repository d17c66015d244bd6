// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/instrument_gate.h"

#include <utility>

namespace velmor {

namespace {

// The gate the current thread holds (the innermost when it holds several).
thread_local const InstrumentGate* heldHere = nullptr;

}  // namespace

InstrumentGate::Hold::Hold(InstrumentGate& gate)
    : lock_(gate.mutex_), outer_(std::exchange(heldHere, &gate)) {}

InstrumentGate::Hold::~Hold() { heldHere = outer_; }

template <typename Call>
decltype(auto) InstrumentGate::through(Call call) {
    if (heldHere == this) return call();
    std::lock_guard lock(mutex_);
    return call();
}

double InstrumentGate::queryModule(int address, double code) {
    return through([&] { return inner_.queryModule(address, code); });
}
void InstrumentGate::setModuleParameter(int address, double value) {
    through([&] { inner_.setModuleParameter(address, value); });
}
std::string InstrumentGate::getDriverText(int item, double argument) {
    return through([&] { return inner_.getDriverText(item, argument); });
}
std::string InstrumentGate::setDriverText(int item, const std::string& text) {
    return through([&] { return inner_.setDriverText(item, text); });
}
double InstrumentGate::readModuleValue(int address) {
    return through([&] { return inner_.readModuleValue(address); });
}
void InstrumentGate::writeModuleValue(int address, double value) {
    through([&] { inner_.writeModuleValue(address, value); });
}
void InstrumentGate::writeModuleByte(int address, std::uint8_t value) {
    through([&] { inner_.writeModuleByte(address, value); });
}
void InstrumentGate::reloadDriverSettings() {
    through([&] { inner_.reloadDriverSettings(); });
}
std::string InstrumentGate::lastFault(int address) {
    return through([&] { return inner_.lastFault(address); });
}
std::string InstrumentGate::lastNotice(int address) {
    return through([&] { return inner_.lastNotice(address); });
}

}  // namespace velmor
