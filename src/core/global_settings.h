// SPDX-License-Identifier: GPL-3.0-or-later
// GlobalSettings (259 bytes): the settings that do not change with the
// method, and FontRecord (50 bytes), the logical font of the printouts.
#pragma once

#include <string>
#include <string_view>

#include "core/byte_record.h"

namespace velmor {

// Gives typed access to two packed byte layouts: a 50-byte font, and a 259-byte block of settings
// that holds such a font. The accessors keep nothing of their own: a getter decodes from the
// inherited byte array at a fixed offset and a setter encodes back into it, so a record can be
// copied or compared as plain bytes. The offsets are the stored format, and moving one would
// misread files already written. Setters check no ranges; a value is at most rounded or cut to fit
// its field.
class FontRecord : public ByteRecord<50> {
public:
    std::int16_t height() const { return int16At(0); }
    void setHeight(std::int16_t v) { setInt16At(0, v); }
    std::int16_t width() const { return int16At(2); }
    void setWidth(std::int16_t v) { setInt16At(2, v); }
    std::int16_t escapement() const { return int16At(4); }
    void setEscapement(std::int16_t v) { setInt16At(4, v); }
    std::int16_t orientation() const { return int16At(6); }
    void setOrientation(std::int16_t v) { setInt16At(6, v); }
    std::int16_t weight() const { return int16At(8); }
    void setWeight(std::int16_t v) { setInt16At(8, v); }
    std::uint8_t italic() const { return byteAt(10); }
    void setItalic(std::uint8_t v) { setByteAt(10, v); }
    std::uint8_t underline() const { return byteAt(11); }
    void setUnderline(std::uint8_t v) { setByteAt(11, v); }
    std::uint8_t strikeOut() const { return byteAt(12); }
    void setStrikeOut(std::uint8_t v) { setByteAt(12, v); }
    std::uint8_t charSet() const { return byteAt(13); }
    void setCharSet(std::uint8_t v) { setByteAt(13, v); }
    std::uint8_t outPrecision() const { return byteAt(14); }
    void setOutPrecision(std::uint8_t v) { setByteAt(14, v); }
    std::uint8_t clipPrecision() const { return byteAt(15); }
    void setClipPrecision(std::uint8_t v) { setByteAt(15, v); }
    std::uint8_t quality() const { return byteAt(16); }
    void setQuality(std::uint8_t v) { setByteAt(16, v); }
    std::uint8_t pitchAndFamily() const { return byteAt(17); }
    void setPitchAndFamily(std::uint8_t v) { setByteAt(17, v); }
    // The last field: 18 + 32 = 50, the record size. One byte is kept for the terminating zero, so
    // a name is cut after 31 characters.
    std::string faceName() const { return textAt(18, 32); }
    void setFaceName(std::string_view v) { setTextAt(18, 32, v); }

    static FontRecord defaults();
};

// The fields lie end to end without padding, from the flags at 0..2 to the last Real6 at 253..258.
// None can grow without shifting those behind it, and ConfigRecord embeds the whole block as its
// last 259 bytes.
class GlobalSettings : public ByteRecord<259> {
public:
    // Values of PeakHeightMethod.
    static constexpr std::int16_t kHeightMaximum = 980, kHeightCalculated = 981;
    // Values of MarkType.
    static constexpr std::int16_t kMarkSolid = 0, kMarkDash = 1, kMarkDot = 2, kMarkNone = 5;
    // Fills the gap between the graph settings and the page set-up exactly: 83 + 68 = 151.
    static constexpr std::size_t kDataDirectorySize = 68;
    // The bytes 3..82 are the graph settings, 151..232 the page set-up.
    static constexpr std::size_t kGraphSetupOffset = 3, kGraphSetupSize = 80;
    static constexpr std::size_t kPageSetupOffset = 151, kPageSetupSize = 82;

    // A flag reads as true for any nonzero byte but is written as 1, so setting a flag to the
    // value it already has can still change the byte.
    bool voltageOnIfPause() const { return flagAt(0); }
    void setVoltageOnIfPause(bool on) { setFlagAt(0, on); }
    bool stopIfMaxTime() const { return flagAt(1); }
    void setStopIfMaxTime(bool on) { setFlagAt(1, on); }
    bool usingValves() const { return flagAt(2); }
    void setUsingValves(bool on) { setFlagAt(2, on); }
    std::int16_t markType() const { return int16At(3); }
    void setMarkType(std::int16_t v) { setInt16At(3, v); }
    std::int16_t axisPartition() const { return int16At(5); }
    void setAxisPartition(std::int16_t v) { setInt16At(5, v); }
    // A colour takes four bytes, red, green, blue and one more that the setter clears, hence the
    // steps of 4 between offsets.
    Rgb lineColor() const { return colourAt(7); }
    void setLineColor(Rgb c) { setColourAt(7, c); }
    Rgb markColor() const { return colourAt(11); }
    void setMarkColor(Rgb c) { setColourAt(11, c); }
    Rgb backgroundColor() const { return colourAt(15); }
    void setBackgroundColor(Rgb c) { setColourAt(15, c); }
    // The index must be 0..15 and is not checked: entry 15 starts at 19 + 4 * 15 = 79 and ends at
    // 82, and an index of 16 would land on the data directory at 83.
    Rgb customColor(int i) const { return colourAt(19 + 4 * i); }
    void setCustomColor(int i, Rgb c) { setColourAt(19 + 4 * i, c); }
    std::string dataDirectory() const { return textAt(83, kDataDirectorySize); }
    // A path longer than 67 characters is cut without notice.
    void setDataDirectory(std::string_view d) { setTextAt(83, kDataDirectorySize, d); }
    // Page set-up, in cm.
    double frameWidth() const { return real6At(151); }
    void setFrameWidth(double v) { setReal6At(151, v); }
    double frameHeight() const { return real6At(157); }
    void setFrameHeight(double v) { setReal6At(157, v); }
    double leftMargin() const { return real6At(163); }
    void setLeftMargin(double v) { setReal6At(163, v); }
    double topMargin() const { return real6At(169); }
    void setTopMargin(double v) { setReal6At(169, v); }
    // Returns a copy, so a change to it reaches the settings only through setPrintFont. The font
    // covers 175..224, right up to the text colour at 225.
    FontRecord printFont() const {
        FontRecord f;
        copyOut(175, f);
        return f;
    }
    void setPrintFont(const FontRecord& f) { copyIn(175, f); }
    Rgb printTextColor() const { return colourAt(225); }
    void setPrintTextColor(Rgb c) { setColourAt(225, c); }
    Rgb printLineColor() const { return colourAt(229); }
    void setPrintLineColor(Rgb c) { setColourAt(229, c); }
    // Peak report.
    double peakWidth() const { return real6At(233); }
    // Real6 holds fewer digits than a double, so the value read back may differ slightly from the
    // one set.
    void setPeakWidth(double v) { setReal6At(233, v); }
    double cutOffLevel() const { return real6At(239); }
    void setCutOffLevel(double v) { setReal6At(239, v); }
    std::int16_t peakHeightMethod() const { return int16At(245); }
    void setPeakHeightMethod(std::int16_t v) { setInt16At(245, v); }
    // Output-voltage hardware.
    double maxOutputVoltage() const { return real6At(247); }
    void setMaxOutputVoltage(double v) { setReal6At(247, v); }
    double amplifierGain() const { return real6At(253); }
    void setAmplifierGain(double v) { setReal6At(253, v); }

    static GlobalSettings defaults();
};

}  // namespace velmor
