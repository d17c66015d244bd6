// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/hardware_setup.h"

#include "core/message_codes.h"
#include "core/real6.h"

namespace velmor {

namespace {

constexpr std::size_t kModuleTextLength = 20;

std::string cut(std::string text, std::size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

}  // namespace

bool moduleReady(Instrument& instrument, int address) {
    return instrument.queryModule(address, kQueryReady) == kAnswerReady;
}

std::optional<int> claimInstrument(Instrument& instrument) {
    for (int address : {module::kTimer, module::kCurrentMeter, module::kDac})
        if (!moduleReady(instrument, address)) return message_code::kSystemNotReady;
    if (!instrument.getDriverText(driver_text::kOwner, 0.0).empty())
        return message_code::kSystemInUse;
    instrument.setDriverText(driver_text::kOwner, kOwnerText);
    return std::nullopt;
}

void releaseInstrument(Instrument& instrument) {
    instrument.writeModuleValue(module::kDac, 0.0);
    instrument.setDriverText(driver_text::kOwner, "");
}

double dacValue(double volts, double gain) {
    if (gain == 0.0) return 0.0;
    return roundReal6(volts / gain);
}

double meterRange(const AxisRange& currentAxis) { return roundReal6(currentAxis.magnitude * 1.5); }

void configureModules(Instrument& instrument, const GlobalSettings& settings, double outputVoltage,
                      const AxisRange& currentAxis) {
    const double gain = settings.amplifierGain();
    instrument.setModuleParameter(module::kMeterSetup, double(module::kCurrentMeter));
    instrument.setModuleParameter(module::kDacFullScale,
                                  dacValue(settings.maxOutputVoltage(), gain));
    instrument.writeModuleValue(module::kDac, dacValue(outputVoltage, gain));
    instrument.setModuleParameter(module::kCurrentRange, meterRange(currentAxis));
}

std::array<ModuleInfo, 4> readModuleInfo(Instrument& instrument) {
    std::array<ModuleInfo, 4> rows{{
        {module::kCurrentMeter, "Current meter:", {}, {}, {}},
        {module::kDac, "DAC module:", {}, {}, {}},
        {module::kTimer, "Timer module:", {}, {}, {}},
        {module::kValves, "Valve controller:", {}, {}, {}},
    }};
    for (ModuleInfo& row : rows) {
        row.name = cut(instrument.getDriverText(driver_text::kModuleName, double(row.address)),
                       kModuleTextLength);
        const bool ready = moduleReady(instrument, row.address);
        row.status = ready ? "OK" : "not ready";
        // The devices backend's texts: the port, the identity, the reason.
        const std::string port = instrument.getDriverText(3, double(row.address));
        const std::string identity = instrument.getDriverText(5, double(row.address));
        const std::string why = instrument.getDriverText(6, double(row.address));
        if (!ready && !why.empty())
            row.device = why;
        else if (!identity.empty() || !port.empty())
            row.device = identity + (port.empty() ? "" : (identity.empty() ? "" : " on ") + port);
    }
    return rows;
}

}  // namespace velmor
