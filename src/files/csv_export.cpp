// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/csv_export.h"

#include <charconv>
#include <cmath>
#include <span>

#include "core/text_encoding.h"
#include "files/measurement_description.h"
#include "files/output_file.h"

namespace velmor {

namespace {

// The shortest text that reads back as the same double.
void appendShortest(std::string& out, double value) {
    // NaN is written by hand because to_chars may add a sign or a suffix to it. Infinities take
    // the normal path and come out as "inf" or "-inf".
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    // The shortest form of a double needs at most 24 characters, as in "-2.2250738585072014e-308",
    // so the error code of to_chars is not looked at.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string shortest(double value) {
    std::string s;
    appendShortest(s, value);
    return s;
}

// A stored text as one comment line's value: UTF-8, no line break inside.
std::string commentText(std::string_view stored) {
    // Replacing single bytes after the conversion cannot split a character, since every byte of a
    // multi-byte UTF-8 sequence is above 0x7F.
    std::string text = cp1252ToUtf8(stored);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

}  // namespace

std::string formatCsvExport(const PointCollection& points, const MethodParams& params) {
    using D = MeasurementDescription;
    std::string out;
    // This is only an estimate to save reallocations: about 600 bytes for the comments and 28 per
    // row. Longer text simply makes the string grow.
    out.reserve(600 + points.size() * 28);
    // A line break inside `value` would start a line without "# " and be read as data, so stored
    // texts go through commentText() first.
    auto comment = [&out](std::string_view key, std::string_view value) {
        out += "# ";
        out += key;
        out += ": ";
        out += value;
        out += '\n';
    };
    out += "# Velmor measuring data\n";
    comment("Date", commentText(params.descriptionLine(D::kDate)));
    comment("Time", commentText(params.descriptionLine(D::kTime)));
    comment("Name", commentText(params.descriptionLine(D::kName)));
    comment("Operator", commentText(params.descriptionLine(D::kOperator)));
    for (int i = D::kFirstNote; i < D::kFields; ++i) {
        const std::string note = params.descriptionLine(i);
        // Empty notes give no line, so the number of "Note" lines varies from file to file.
        if (!note.empty()) comment("Note", commentText(note));
    }
    comment("Output voltage", commentText(params.voltageText()));
    comment("Current shift [A]", shortest(params.currentShift()) + " (not added to current_A)");
    comment("Damping [%]", std::to_string(params.damping()));
    comment("Period [s]", shortest(params.period()));
    comment("X axis",
            commentText(params.timeMinText()) + " .. " + commentText(params.timeMaxText()));
    comment("Y axis",
            commentText(params.currentMinText()) + " .. " + commentText(params.currentMaxText()));
    comment("Samples", std::to_string(points.size()));
    out += kCsvHeaderRow;
    out += '\n';
    for (const DataPoint& p : points) {
        // to_chars ignores the locale, so the decimal mark is always a point and the comma can
        // only be the separator.
        appendShortest(out, p.time);
        out += ',';
        appendShortest(out, p.current);
        out += '\n';
    }
    return out;
}

std::optional<SaveError> exportCsv(const std::string& path, const PointCollection& points,
                                   const MethodParams& params) {
    // `text` owns the bytes that the span below only refers to, so it must stay alive until the
    // write returns. Its size also serves as the free space asked for.
    const std::string text = formatCsvExport(points, params);
    return writeOutputFile(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        text.size());
}

}  // namespace velmor
