// SPDX-License-Identifier: GPL-3.0-or-later
// The defaults of the stored records, exactly as a fresh installation has them.
#include "core/config_record.h"

namespace velmor {

// Builds the default records from the inside out: the valve setup goes into the method parameters,
// the font into the global settings, and both results into the configuration record. Each function
// starts from a default-constructed record and calls setters on it, so whatever is not set here
// keeps the value that construction gave it.
ValveSetup ValveSetup::defaults() {
    ValveSetup v;
    v.setStopPattern(0, 1);
    v.setPausePattern(0, 1);
    v.setValveTimes(0, "0,5,5,10");
    v.setValveTimes(1, "5,5,10");
    v.setCycleText("20");
    v.setCyclesText("3");
    return v;
}

MethodParams MethodParams::defaults() {
    MethodParams m;
    // Times, currents and the voltage are set as text, some with a unit and some without, while
    // shift, damping and period are set as numbers.
    m.setTimeMinText("0");
    m.setTimeMaxText("100 s");
    m.setCurrentMinText("-1");
    m.setCurrentMaxText("1 uA");
    m.setVoltageText("1000 V");
    m.setCurrentShift(0.0);
    m.setDamping(0);
    m.setPeriod(1.0);
    m.setValveSetup(ValveSetup::defaults());
    return m;
}

FontRecord FontRecord::defaults() {
    FontRecord f;
    f.setHeight(12);
    f.setOutPrecision(3);   // stroke precision
    f.setClipPrecision(2);  // stroke precision
    f.setQuality(2);        // proof quality
    f.setFaceName("Times New Roman");
    return f;
}

GlobalSettings GlobalSettings::defaults() {
    GlobalSettings g;
    g.setVoltageOnIfPause(false);
    g.setStopIfMaxTime(true);
    g.setUsingValves(true);
    g.setMarkType(kMarkDot);
    g.setAxisPartition(10);
    g.setLineColor({255, 0, 0});
    g.setMarkColor({128, 128, 128});
    g.setBackgroundColor({255, 255, 255});
    for (int i = 0; i < 16; ++i) g.setCustomColor(i, {255, 255, 255});
    g.setFrameWidth(16.0);
    g.setFrameHeight(24.0);
    g.setLeftMargin(2.0);
    g.setTopMargin(1.0);
    g.setPrintFont(FontRecord::defaults());
    g.setPrintTextColor({0, 0, 0});
    g.setPrintLineColor({0, 0, 0});
    g.setPeakWidth(10.0);
    g.setCutOffLevel(10.0);
    g.setPeakHeightMethod(kHeightMaximum);
    g.setMaxOutputVoltage(5.0);
    g.setAmplifierGain(1.0);
    return g;
}

ConfigRecord ConfigRecord::defaults() {
    ConfigRecord c;
    const MethodParams m = MethodParams::defaults();
    // All kSlots slots get the same parameters, so a slot without a name holds usable values too.
    for (int slot = 0; slot < kSlots; ++slot) c.setMethodSlot(slot, m);
    c.setMethodName(0, "Standard");
    // Slot 0, the only one named here, is both the highest slot and the current one.
    c.setHighestSlot(0);
    c.setCurrentSlot(0);
    c.setSettings(GlobalSettings::defaults());
    return c;
}

}  // namespace velmor
