// SPDX-License-Identifier: GPL-3.0-or-later
// PageSetupData: the 82 bytes of GlobalSettings from offset 151 that the
// page set-up edits as one block — frame size and margins in cm, the print
// font and the text and line colours of both printouts.
#pragma once

#include "core/byte_record.h"
#include "core/global_settings.h"

namespace velmor {

class PageSetupData : public ByteRecord<GlobalSettings::kPageSetupSize> {
  public:
    static constexpr std::size_t kBase = GlobalSettings::kPageSetupOffset;

    static PageSetupData of(const GlobalSettings& settings) {
        PageSetupData d;
        settings.copyOut(kBase, d);
        return d;
    }
    void storeInto(GlobalSettings& settings) const { settings.copyIn(kBase, *this); }

    double frameWidth() const { return real6At(0); }
    void setFrameWidth(double v) { setReal6At(0, v); }
    double frameHeight() const { return real6At(6); }
    void setFrameHeight(double v) { setReal6At(6, v); }
    double leftMargin() const { return real6At(12); }
    void setLeftMargin(double v) { setReal6At(12, v); }
    double topMargin() const { return real6At(18); }
    void setTopMargin(double v) { setReal6At(18, v); }
    FontRecord printFont() const {
        FontRecord f;
        copyOut(24, f);
        return f;
    }
    void setPrintFont(const FontRecord& f) { copyIn(24, f); }
    Rgb printTextColor() const { return colourAt(74); }
    void setPrintTextColor(Rgb c) { setColourAt(74, c); }
    Rgb printLineColor() const { return colourAt(78); }
    void setPrintLineColor(Rgb c) { setColourAt(78, c); }
};

}  // namespace velmor
