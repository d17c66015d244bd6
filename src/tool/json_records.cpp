// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/json_records.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "core/read_file.h"
#include "core/text_encoding.h"

namespace velmor::tool {

using nlohmann::json;

namespace {

// Turns the stored records into JSON trees and reads a configuration record from disk.
// configToJson is the top level: it calls methodToJson for each slot and settingsToJson for the
// settings, which in turn use the colour and font helpers. Texts are converted on the way because
// nlohmann's dump() by default throws on a string that is not valid UTF-8. The default json type
// keeps its keys sorted, so the order in which members are listed here is not the order in which
// they are printed.
json colour(Rgb c) { return json::array({c.r, c.g, c.b}); }

json fontToJson(const FontRecord& f) {
    // A braced list becomes an object only if each element is a pair that starts with a string.
    // One entry of another form would turn the whole value into an array.
    return json{{"Height", f.height()},
                {"Width", f.width()},
                {"Escapement", f.escapement()},
                {"Orientation", f.orientation()},
                {"Weight", f.weight()},
                {"Italic", f.italic()},
                {"Underline", f.underline()},
                {"StrikeOut", f.strikeOut()},
                {"CharSet", f.charSet()},
                {"OutPrecision", f.outPrecision()},
                {"ClipPrecision", f.clipPrecision()},
                {"Quality", f.quality()},
                {"PitchAndFamily", f.pitchAndFamily()},
                {"FaceName", cp1252ToUtf8(f.faceName())}};
}

}  // namespace

json methodToJson(const MethodParams& m) {
    json description = json::array();
    for (int i = 0; i < MethodParams::kDescriptionLines; ++i)
        description.push_back(cp1252ToUtf8(m.descriptionLine(i)));
    const ValveSetup v = m.valveSetup();
    // Entry k of Stop, Pause and Run belongs to the same valve, counted from 0, so the three
    // arrays must be filled in step.
    json stop = json::array(), pause = json::array(), run = json::array();
    for (int k = 0; k < ValveSetup::kValves; ++k) {
        stop.push_back(v.stopPattern(k));
        pause.push_back(v.pausePattern(k));
        run.push_back(cp1252ToUtf8(v.valveTimes(k)));
    }
    return json{{"TimeMinText", cp1252ToUtf8(m.timeMinText())},
                {"TimeMaxText", cp1252ToUtf8(m.timeMaxText())},
                {"CurrentMinText", cp1252ToUtf8(m.currentMinText())},
                {"CurrentMaxText", cp1252ToUtf8(m.currentMaxText())},
                {"VoltageText", cp1252ToUtf8(m.voltageText())},
                {"CurrentShift", m.currentShift()},
                {"Damping", m.damping()},
                {"Period", m.period()},
                {"MeasurementDescription", description},
                {"ValveSetup",
                 {{"Stop", stop},
                  {"Pause", pause},
                  {"Run", run},
                  {"Cycle", cp1252ToUtf8(v.cycleText())},
                  {"Cycles", cp1252ToUtf8(v.cyclesText())}}}};
}

json settingsToJson(const GlobalSettings& g) {
    json custom = json::array();
    // Each entry is itself an array of red, green and blue, so the result is 16 triples, and pure
    // red reads [255,0,0].
    for (int i = 0; i < 16; ++i) custom.push_back(colour(g.customColor(i)));
    // These three are taken by position as stored bytes and written as numbers, not as true or
    // false, so a byte of 2 stays visible as 2.
    return json{{"VoltageOnIfPause", int(g.byteAt(0))},
                {"StopIfMaxTime", int(g.byteAt(1))},
                {"UsingValves", int(g.byteAt(2))},
                {"MarkType", g.markType()},
                {"AxisPartition", g.axisPartition()},
                {"LineColor", colour(g.lineColor())},
                {"MarkColor", colour(g.markColor())},
                {"BackgroundColor", colour(g.backgroundColor())},
                {"CustomColors", custom},
                {"DataDirectory", cp1252ToUtf8(g.dataDirectory())},
                {"FrameWidth", g.frameWidth()},
                {"FrameHeight", g.frameHeight()},
                {"LeftMargin", g.leftMargin()},
                {"TopMargin", g.topMargin()},
                {"PrintFont", fontToJson(g.printFont())},
                {"PrintTextColor", colour(g.printTextColor())},
                {"PrintLineColor", colour(g.printLineColor())},
                {"PeakWidth", g.peakWidth()},
                {"CutOffLevel", g.cutOffLevel()},
                {"PeakHeightMethod", g.peakHeightMethod()},
                {"MaxOutputVoltage", g.maxOutputVoltage()},
                {"AmplifierGain", g.amplifierGain()}};
}

json configToJson(const ConfigRecord& r) {
    json names = json::array(), slots = json::array();
    // Goes through all kSlots slots, not just those up to HighestSlot, and name i belongs to slot
    // i. Readers of the JSON have to use HighestSlot themselves if they want fewer.
    for (int i = 0; i < ConfigRecord::kSlots; ++i) {
        names.push_back(cp1252ToUtf8(r.methodName(i)));
        slots.push_back(methodToJson(r.methodSlot(i)));
    }
    return json{{"HighestSlot", r.highestSlot()},
                {"CurrentSlot", r.currentSlot()},
                {"MethodNames", names},
                {"MethodSlots", slots},
                {"Settings", settingsToJson(r.settings())}};
}

std::optional<ConfigRecord> readConfigRecord(const std::string& path) {
    auto read = readOrdinaryFile(path, ConfigRecord::kSize);
    if (auto* err = std::get_if<FileError>(&read)) {
        std::cerr << "velmor-tool: " << err->message() << "\n";
        return std::nullopt;
    }
    const std::string& bytes = std::get<FileContents>(read).bytes;
    // The copy below takes exactly kSize bytes, so a shorter file has to be turned away here;
    // otherwise the copy would read past the end of the text.
    if (bytes.size() < ConfigRecord::kSize) {
        std::cerr << "velmor-tool: " << path << ": not a configuration file: it holds "
                  << bytes.size() << " bytes, a configuration file holds 16881\n";
        return std::nullopt;
    }
    ConfigRecord record;
    // The bytes go into the record unchanged, which means the file and the record share one layout
    // and a change to the record's layout changes the file format.
    std::memcpy(record.bytes().data(), bytes.data(), ConfigRecord::kSize);
    return record;
}

}  // namespace velmor::tool
