// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/csv_import.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/number_text.h"
#include "core/text_encoding.h"
#include "files/csv_export.h"
#include "files/measurement_description.h"

namespace velmor {

namespace {

std::string_view trim(std::string_view text) { return trimBlanksAndTabs(text); }

// A line longer than this is refused, so a file without line ends is not
// read into memory as a whole.
constexpr std::size_t kMaxLineLength = 65536;

// Lines without their "\n" (and "\r"), the UTF-8 byte-order mark taken off
// the first; a line that is too long ends the reading with an error.
class LineReader {
  public:
    explicit LineReader(std::streambuf& in) : in_(in) {}
    // False at the end of the input.
    bool next(std::string& line) {
        line.clear();
        using Traits = std::char_traits<char>;
        bool any = false;
        for (auto c = in_.sbumpc(); !Traits::eq_int_type(c, Traits::eof()); c = in_.sbumpc()) {
            any = true;
            if (c == '\n') break;
            if (line.size() == kMaxLineLength) {
                tooLong_ = true;
                break;
            }
            line.push_back(Traits::to_char_type(c));
        }
        if (!any) return false;
        ++number_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        return !tooLong_;
    }
    long number() const { return number_; }
    bool tooLong() const { return tooLong_; }
    ImportError tooLongError() const {
        return ImportError{
            number_, "the line is longer than " + std::to_string(kMaxLineLength) + " characters"};
    }

  private:
    std::streambuf& in_;
    long number_ = 0;
    bool tooLong_ = false;
};

std::string numberRefusal(const std::string& what, std::string_view field) {
    return "the " + what + " \"" + std::string(field) +
           "\" is not a number a measuring-data file can hold";
}

// Collects the samples with the checks every reader makes: times in store
// order, no more than the store holds (the rows past it are still counted,
// so the message can say how many there are).
class SampleSink {
  public:
    explicit SampleSink(ImportedRun& run) : run_(run) {}
    std::optional<std::string> add(double time, double current) {
        ++rows_;
        if (rows_ > kPointLimit) return std::nullopt;
        if (!run_.points.empty() && time < run_.points.back().time)
            return "the time " + formatShortest(time) +
                   " s lies before the time of the sample above it";
        run_.points.append(DataPoint{time, current});
        return std::nullopt;
    }
    // The two fields of a row as numbers.
    std::optional<std::string> add(std::string_view timeText, std::string_view currentText) {
        const auto time = parseNumber(timeText);
        if (!time) return numberRefusal("time", timeText);
        const auto current = parseNumber(currentText);
        if (!current) return numberRefusal("current", currentText);
        return add(*time, *current);
    }
    std::optional<ImportError> finish() const {
        if (rows_ > kPointLimit)
            return ImportError{0, "the file holds " + std::to_string(rows_) +
                                      " samples; a measuring-data file holds at most " +
                                      std::to_string(kPointLimit)};
        return std::nullopt;
    }
    std::size_t rows() const { return rows_; }

  private:
    static std::string formatShortest(double value) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }
    ImportedRun& run_;
    std::size_t rows_ = 0;
};

// Fields of one CSV line; a field in double quotes may hold the separator
// and "" for a quote. Nothing when a quote is left open.
std::optional<std::vector<std::string>> splitCsv(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false, wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"' && trim(field).empty()) {
            field.clear();
            quoted = wasQuoted = true;
        } else if (c == separator) {
            fields.push_back(wasQuoted ? field : std::string(trim(field)));
            field.clear();
            wasQuoted = false;
        } else {
            field.push_back(c);
        }
    }
    if (quoted) return std::nullopt;
    fields.push_back(wasQuoted ? field : std::string(trim(field)));
    return fields;
}

char separatorOf(std::string_view header) {
    if (header.find(',') != std::string_view::npos) return ',';
    if (header.find(';') != std::string_view::npos) return ';';
    return '\t';
}

// The 0-based index of the column named by `which` (a header name first,
// then a number from 1), or the reason there is none.
std::variant<std::size_t, std::string> columnIndex(const std::vector<std::string>& header,
                                                   const std::string& which, const char* option) {
    const auto named = std::find(header.begin(), header.end(), which);
    if (named != header.end()) return std::size_t(named - header.begin());
    std::size_t number = 0;
    const auto [end, ec] = std::from_chars(which.data(), which.data() + which.size(), number);
    if (ec == std::errc() && end == which.data() + which.size() && number >= 1) {
        if (number <= header.size()) return number - 1;
        return std::string(option) + " " + which + ": the header row has only " +
               std::to_string(header.size()) + " columns";
    }
    return std::string(option) + " " + which + ": the header row has no column of that name";
}

// "min .. max" of an axis comment.
void setAxisTexts(std::string_view value, MethodParams& params, bool time) {
    const auto gap = value.find(" .. ");
    if (gap == std::string_view::npos) return;
    const std::string min = utf8ToCp1252Lossy(value.substr(0, gap));
    const std::string max = utf8ToCp1252Lossy(value.substr(gap + 4));
    if (time) {
        params.setTimeMinText(min);
        params.setTimeMaxText(max);
    } else {
        params.setCurrentMinText(min);
        params.setCurrentMaxText(max);
    }
}

// One "# key: value" comment line of the export into `params`; false when
// the value of a known key does not read.
bool applyComment(std::string_view key, std::string_view value, MethodParams& params, int& nextNote,
                  std::optional<std::size_t>& samples) {
    using D = MeasurementDescription;
    if (key == "Date")
        setDescriptionText(params, D::kDate, value);
    else if (key == "Time")
        setDescriptionText(params, D::kTime, value);
    else if (key == "Name")
        setDescriptionText(params, D::kName, value);
    else if (key == "Operator")
        setDescriptionText(params, D::kOperator, value);
    else if (key == "Note") {
        if (nextNote < D::kFields) setDescriptionText(params, nextNote++, value);
    } else if (key == "Output voltage") {
        params.setVoltageText(utf8ToCp1252Lossy(value));
    } else if (key == "Current shift [A]") {
        const auto shift = parseNumber(value.substr(0, value.find(' ')));
        if (!shift) return false;
        params.setCurrentShift(*shift);
    } else if (key == "Damping [%]") {
        int damping = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), damping);
        if (ec != std::errc() || end != value.data() + value.size() || damping < -32768 ||
            damping > 32767)
            return false;
        params.setDamping(std::int16_t(damping));
    } else if (key == "Period [s]") {
        const auto period = parseNumber(value);
        if (!period) return false;
        params.setPeriod(*period);
    } else if (key == "X axis") {
        setAxisTexts(value, params, true);
    } else if (key == "Y axis") {
        setAxisTexts(value, params, false);
    } else if (key == "Samples") {
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec != std::errc() || end != value.data() + value.size()) return false;
        samples = n;
    }
    return true;
}

}  // namespace

bool looksLikeVelmorCsv(std::string_view start) {
    if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
    while (!start.empty()) {
        const auto end = start.find('\n');
        std::string_view line = start.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == kCsvHeaderRow) return true;
        if (!line.empty() && !line.starts_with("#")) return false;
        if (end == std::string_view::npos) return false;
        start.remove_prefix(end + 1);
    }
    return false;
}

std::variant<ImportedRun, ImportError> parseVelmorCsv(std::streambuf& in,
                                                      const MethodParams& base) {
    ImportedRun run;
    run.params = base;
    clearDescription(run.params);
    LineReader lines(in);
    SampleSink sink(run);
    std::string raw;
    bool header = false;
    int nextNote = MeasurementDescription::kFirstNote;
    std::optional<std::size_t> samples;
    while (lines.next(raw)) {
        const std::string_view line(raw);
        if (!header) {
            if (line == kCsvHeaderRow) {
                header = true;
            } else if (line.starts_with("# ")) {
                const auto colon = line.find(": ");
                if (colon != std::string_view::npos &&
                    !applyComment(line.substr(2, colon - 2), line.substr(colon + 2), run.params,
                                  nextNote, samples))
                    return ImportError{lines.number(), "the value of this comment does not read"};
            } else if (!trim(line).empty() && !line.starts_with("#")) {
                return ImportError{lines.number(), std::string("expected the header row \"") +
                                                       kCsvHeaderRow + "\""};
            }
            continue;
        }
        if (trim(line).empty() || line.starts_with("#")) continue;
        const auto comma = line.find(',');
        if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos)
            return ImportError{lines.number(), "expected two fields: time_s,current_A"};
        const auto timeText = trim(line.substr(0, comma)),
                   currentText = trim(line.substr(comma + 1));
        if (auto refused = sink.add(timeText, currentText))
            return ImportError{lines.number(), *refused};
    }
    if (lines.tooLong()) return lines.tooLongError();
    if (!header)
        return ImportError{0, std::string("no header row \"") + kCsvHeaderRow + "\" in the file"};
    if (auto refused = sink.finish()) return *refused;
    if (samples && *samples != sink.rows())
        return ImportError{0, "the comment says " + std::to_string(*samples) +
                                  " samples, the file holds " + std::to_string(sink.rows()) +
                                  " (is it cut short?)"};
    return run;
}

std::variant<ImportedRun, ImportError> parseCsvTable(std::streambuf& in, const MethodParams& base,
                                                     const CsvColumns& columns) {
    ImportedRun run;
    run.params = base;
    LineReader lines(in);
    SampleSink sink(run);
    std::string raw;
    std::optional<std::size_t> timeColumn, currentColumn;
    char separator = ',';
    while (lines.next(raw)) {
        const std::string_view line(raw);
        if (trim(line).empty() || line.starts_with("#")) continue;
        if (!timeColumn) {
            separator = separatorOf(line);
            const auto header = splitCsv(line, separator);
            if (!header)
                return ImportError{lines.number(), "a quote in the header row is not closed"};
            auto t = columnIndex(*header, columns.time, "--time-column");
            if (auto* err = std::get_if<std::string>(&t)) return ImportError{lines.number(), *err};
            auto c = columnIndex(*header, columns.current, "--current-column");
            if (auto* err = std::get_if<std::string>(&c)) return ImportError{lines.number(), *err};
            timeColumn = std::get<std::size_t>(t);
            currentColumn = std::get<std::size_t>(c);
            continue;
        }
        const auto fields = splitCsv(line, separator);
        if (!fields) return ImportError{lines.number(), "a quote is not closed"};
        const std::size_t needed = std::max(*timeColumn, *currentColumn) + 1;
        if (fields->size() < needed)
            return ImportError{lines.number(), "the row has " + std::to_string(fields->size()) +
                                                   " fields, the columns need " +
                                                   std::to_string(needed)};
        const std::string& timeText = (*fields)[*timeColumn];
        const std::string& currentText = (*fields)[*currentColumn];
        if (auto refused = sink.add(timeText, currentText))
            return ImportError{lines.number(), *refused};
    }
    if (lines.tooLong()) return lines.tooLongError();
    if (!timeColumn) return ImportError{0, "the file has no header row"};
    if (auto refused = sink.finish()) return *refused;
    if (auto spacing = medianSpacing(run.points)) run.params.setPeriod(*spacing);
    fitAxesToTrace(run.params, run.points);
    return run;
}

}  // namespace velmor
