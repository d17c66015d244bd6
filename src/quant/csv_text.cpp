// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/csv_text.h"

#include <charconv>
#include <cmath>

#include "core/shortest_text.h"

namespace velmor {

CsvRead readCsv(std::string_view text, char separator) {
    CsvRead result;
    int line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        CsvRecord record;
        record.line = line;
        std::string field;
        bool any = false;  // the record has a character or a separator
        bool endOfRecord = false;
        while (!endOfRecord) {
            if (i < n && text[i] == '"' && field.empty()) {
                any = true;
                ++i;
                const int openedOn = line;
                bool closed = false;
                while (i < n) {
                    const char c = text[i++];
                    if (c == '"') {
                        if (i < n && text[i] == '"') {
                            field += '"';
                            ++i;
                        } else {
                            closed = true;
                            break;
                        }
                    } else {
                        if (c == '\n') ++line;
                        field += c;
                    }
                }
                if (!closed) {
                    result.error = CsvReadError{openedOn, "a quoted field is not closed"};
                    return result;
                }
                if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
                if (i < n && text[i] != separator && text[i] != '\n') {
                    result.error = CsvReadError{line, "text after the closing quote of a field"};
                    return result;
                }
            }
            while (i < n && text[i] != separator && text[i] != '\n') {
                if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
                    ++i;
                    break;
                }
                field += text[i++];
                any = true;
            }
            if (i < n && text[i] == separator) {
                any = true;
                ++i;
                record.fields.push_back(std::move(field));
                field.clear();
                continue;
            }
            // end of line or of text
            record.fields.push_back(std::move(field));
            field.clear();
            if (i < n && text[i] == '\n') {
                ++i;
                ++line;
            }
            endOfRecord = true;
        }
        if (any) result.records.push_back(std::move(record));
    }
    return result;
}

std::string csvField(std::string_view text, char separator) {
    if (text.find_first_of(std::string{separator} + "\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csvLine(const std::vector<std::string>& fields, char separator) {
    std::string out;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) out += separator;
        out += csvField(fields[k], separator);
    }
    out += '\n';
    return out;
}

std::string shortestNumber(double value) {
    std::string out;
    appendShortestNumber(out, value);
    return out;
}

void appendShortestNumber(std::string& out, double value) {
    char buffer[kShortestNumberSize];
    out.append(buffer, putShortestNumber(buffer, buffer + sizeof buffer, value));
}

static_assert(kShortestNumberSize >= std::size_t(kShortestTextSize));

char* putShortestNumber(char* first, char* last, double value) {
    if (value == 0.0) {
        *first = '0';
        return first + 1;
    }
    // A whole number below 100000 is its digits (the shortest form, no
    // exponent form is shorter): written as an integer, which costs a
    // fraction of the general conversion (peak times are often whole).
    if (std::fabs(value) < 1e5 && value == std::trunc(value))
        return std::to_chars(first, last, long(value)).ptr;
    return putShortestText(first, last, value);
}

std::optional<double> parsePlainNumber(std::string_view text) {
    // std::from_chars accepts "inf", "nan" and hex forms in some modes;
    // check the characters first so only plain decimal numbers pass.
    std::size_t k = 0;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    std::size_t digits = 0;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k, ++digits;
    if (k < text.size() && text[k] == '.') {
        ++k;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
        ++k;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        std::size_t expDigits = 0;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (k != text.size()) return std::nullopt;
    std::string_view body = text;
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec != std::errc{} || end != body.data() + body.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace velmor
