// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/sample_import.h"

#include <charconv>
#include <cmath>

#include "core/number_text.h"

namespace velmor {

namespace {

std::string_view trim(std::string_view text) { return trimBlanksAndTabs(text); }

// Why a field is refused: a number too large for the file's 6-byte reals
// (they hold magnitudes below 2^127), or no number at all.
std::string refusal(const std::string& what, std::string_view field) {
    std::string_view digits = field;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool whole = end == digits.data() + digits.size();
    const bool tooLarge = whole && (ec == std::errc::result_out_of_range ||
                                    (ec == std::errc() && std::isfinite(value)));
    return "the " + what + " \"" + std::string(field) + "\" " +
           (tooLarge ? "is too large: a measuring-data file holds magnitudes below 1.7e38"
                     : "is not a number");
}

// Two fields separated by blanks or tabs, or by one comma (with blanks
// around it if the writer liked).
std::optional<std::pair<std::string_view, std::string_view>> splitFields(std::string_view line) {
    const auto comma = line.find(',');
    if (comma != std::string_view::npos) {
        if (line.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
        auto a = trim(line.substr(0, comma)), b = trim(line.substr(comma + 1));
        if (a.empty() || b.empty() || a.find_first_of(" \t") != std::string_view::npos ||
            b.find_first_of(" \t") != std::string_view::npos)
            return std::nullopt;
        return std::pair{a, b};
    }
    const auto gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos) return std::nullopt;
    auto a = line.substr(0, gap), b = trim(line.substr(gap));
    if (b.empty() || b.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
    return std::pair{a, b};
}

// A line longer than this is refused, so a file given by mistake (one
// without line ends) is not read into memory as a whole.
constexpr std::size_t kMaxLineLength = 65536;

enum class LineRead { kLine, kEnd, kTooLong };

// One line without its LF; the last line may lack the LF.
LineRead readLine(std::streambuf& in, std::string& line) {
    line.clear();
    using Traits = std::char_traits<char>;
    for (auto c = in.sbumpc(); !Traits::eq_int_type(c, Traits::eof()); c = in.sbumpc()) {
        if (c == '\n') return LineRead::kLine;
        if (line.size() == kMaxLineLength) return LineRead::kTooLong;
        line.push_back(Traits::to_char_type(c));
    }
    return line.empty() ? LineRead::kEnd : LineRead::kLine;
}

}  // namespace

std::optional<ImportError> parseSamples(std::streambuf& in, PointCollection& points) {
    std::string raw;
    long number = 0;
    bool havePrevious = false;
    double previousTime = 0.0;
    for (;;) {
        const LineRead got = readLine(in, raw);
        if (got == LineRead::kEnd) break;
        ++number;
        if (got == LineRead::kTooLong)
            return ImportError{number, "the line is longer than " + std::to_string(kMaxLineLength) +
                                           " characters"};
        std::string_view line(raw);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        const auto fields = splitFields(line);
        if (!fields)
            return ImportError{number,
                               "expected two fields (time in s, current in A), separated by "
                               "blanks, tabs or one comma"};
        const auto time = parseNumber(fields->first);
        if (!time) return ImportError{number, refusal("time", fields->first)};
        const auto current = parseNumber(fields->second);
        if (!current) return ImportError{number, refusal("current", fields->second)};
        if (havePrevious && *time < previousTime)
            return ImportError{number, "the time " + std::string(fields->first) +
                                           " s lies before the time of the sample above it"};
        if (points.size() >= kPointLimit)
            return ImportError{
                number, "more than 16300 samples; a measuring-data file holds at most 16300"};
        points.append(DataPoint{*time, *current});
        previousTime = *time;
        havePrevious = true;
    }
    return std::nullopt;
}

}  // namespace velmor
