// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/instrument_gate.h"

namespace velmor {

double InstrumentGate::queryModule(int address, double code) {
    std::lock_guard lock(mutex_);
    return inner_.queryModule(address, code);
}
void InstrumentGate::setModuleParameter(int address, double value) {
    std::lock_guard lock(mutex_);
    inner_.setModuleParameter(address, value);
}
std::string InstrumentGate::getDriverText(int item, double argument) {
    std::lock_guard lock(mutex_);
    return inner_.getDriverText(item, argument);
}
std::string InstrumentGate::setDriverText(int item, const std::string& text) {
    std::lock_guard lock(mutex_);
    return inner_.setDriverText(item, text);
}
double InstrumentGate::readModuleValue(int address) {
    std::lock_guard lock(mutex_);
    return inner_.readModuleValue(address);
}
void InstrumentGate::writeModuleValue(int address, double value) {
    std::lock_guard lock(mutex_);
    inner_.writeModuleValue(address, value);
}
void InstrumentGate::writeModuleByte(int address, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    inner_.writeModuleByte(address, value);
}
void InstrumentGate::reloadDriverSettings() {
    std::lock_guard lock(mutex_);
    inner_.reloadDriverSettings();
}

std::string InstrumentGate::lastFault(int address) {
    std::lock_guard lock(mutex_);
    return inner_.lastFault(address);
}

std::string InstrumentGate::lastNotice(int address) {
    std::lock_guard lock(mutex_);
    return inner_.lastNotice(address);
}

}  // namespace velmor
