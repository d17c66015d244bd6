// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/sample_table.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "quant/csv_text.h"

namespace velmor {

namespace {

constexpr std::size_t kColumnCount = std::size(kSampleColumns);

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

TableError fieldError(int line, std::string_view column, std::string message) {
    return TableError{line, std::string(column), std::move(message)};
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The text after "# KEY:" of a comment line (blanks around the parts are
// allowed, the key in any letter case); nullopt for any other line.
std::optional<std::string_view> commentValue(std::string_view line, std::string_view key) {
    line = trimmed(line);
    if (line.empty() || line.front() != '#') return std::nullopt;
    line = trimmed(line.substr(1));
    if (lower(line.substr(0, key.size())) != key) return std::nullopt;
    return trimmed(line.substr(key.size()));
}

bool isComment(std::string_view line) {
    line = trimmed(line);
    return !line.empty() && line.front() == '#';
}

// "5 %", "5%" or "5": a percentage above 0.
std::optional<double> limitPercent(std::string_view text) {
    if (!text.empty() && text.back() == '%') text = trimmed(text.substr(0, text.size() - 1));
    const auto value = parsePlainNumber(text);
    if (!value || !(*value > 0)) return std::nullopt;
    return value;
}

// A whole number from 1, written in digits only.
std::optional<int> positionOf(std::string_view text) {
    int value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

}  // namespace

std::string_view roleName(SampleRole role) {
    switch (role) {
        case SampleRole::standard:
            return "standard";
        case SampleRole::sample:
            return "sample";
        case SampleRole::blank:
            return "blank";
        case SampleRole::check:
            return "check";
    }
    return "sample";
}

std::optional<SampleRole> parseRole(std::string_view text) {
    const std::string name = lower(trimmed(text));
    for (SampleRole role :
         {SampleRole::standard, SampleRole::sample, SampleRole::blank, SampleRole::check}) {
        if (name == roleName(role)) return role;
    }
    return std::nullopt;
}

std::string TableError::text() const {
    std::string out;
    if (line > 0) out += "line " + std::to_string(line);
    if (!column.empty()) out += (out.empty() ? "column " : ", column ") + column;
    if (!out.empty()) out += ": ";
    return out + message;
}

bool SampleTable::hasPositions() const {
    return std::any_of(rows.begin(), rows.end(), [](const SampleRow& r) { return r.position; });
}

std::optional<TableError> checkRow(const SampleRow& row) {
    if (row.role == SampleRole::standard && !row.concentration) {
        return fieldError(row.line, "concentration", "a standard needs its concentration");
    }
    if (row.concentration && *row.concentration < 0) {
        return fieldError(row.line, "concentration", "a concentration cannot be negative");
    }
    // The recovery is found / known: a check of nothing has none.
    if (row.role == SampleRole::check && !(row.concentration && *row.concentration > 0)) {
        return fieldError(row.line, "concentration",
                          "a check needs its known concentration, above 0");
    }
    if (row.position && *row.position < 1) {
        return fieldError(row.line, "position", "a position is a whole number from 1");
    }
    if (row.injections < 1) {
        return fieldError(row.line, "injections", "the number of injections must be 1 or more");
    }
    return std::nullopt;
}

std::variant<SampleTable, TableError> parseSampleTable(std::string_view text) {
    SampleTable table;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark

    // The optional unit line is the first line, the optional check limit
    // line follows it; they are taken off before the fields are split so
    // their text may hold commas.
    int firstLine = 1;
    bool unitSeen = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view first = text.substr(0, end);
        if (!isComment(first)) break;
        if (auto unit = commentValue(first, "unit:"); unit && !unitSeen && firstLine == 1) {
            table.unit = std::string(*unit);
            unitSeen = true;
        } else if (auto limit = commentValue(first, "check limit:");
                   limit && !table.checkLimitPercent) {
            const auto percent = limitPercent(*limit);
            if (!percent) {
                return TableError{firstLine, "",
                                  "the check limit must be a percentage above 0, as in "
                                  "'# check limit: 5 %'"};
            }
            table.checkLimitPercent = percent;
        } else {
            return TableError{firstLine, "",
                              "the only comment lines a table may have are its first lines, "
                              "'# unit: ...' and after it '# check limit: ... %'"};
        }
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++firstLine;
    }

    CsvRead read = readCsv(text);
    if (read.error) return TableError{read.error->line + firstLine - 1, "", read.error->message};
    for (CsvRecord& record : read.records) record.line += firstLine - 1;
    // Rows of empty fields only (as spreadsheets write them) count as empty lines.
    std::erase_if(read.records, [](const CsvRecord& r) {
        return std::all_of(r.fields.begin(), r.fields.end(),
                           [](const std::string& f) { return trimmed(f).empty(); });
    });
    if (read.records.empty()) {
        return TableError{0, "",
                          "the table has no header row (file,name,role,concentration,"
                          "injections)"};
    }

    // The header: every column once, in any order; position may be left out.
    const CsvRecord& header = read.records.front();
    std::array<int, kColumnCount + 1> index{};  // the last one is position's
    index.fill(-1);
    for (std::size_t k = 0; k < header.fields.size(); ++k) {
        const std::string name = lower(trimmed(header.fields[k]));
        const auto* known = std::find(std::begin(kSampleColumns), std::end(kSampleColumns), name);
        if (known == std::end(kSampleColumns) && name != kPositionColumn) {
            return TableError{header.line, "",
                              "unknown column " + quoted(header.fields[k]) +
                                  " in the header (the columns are file, name, role, "
                                  "concentration, injections and optionally position)"};
        }
        int& slot = index[known == std::end(kSampleColumns)
                              ? kColumnCount
                              : std::size_t(known - std::begin(kSampleColumns))];
        if (slot >= 0) {
            return TableError{header.line, "", "the column " + name + " appears twice"};
        }
        slot = int(k);
    }
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (index[c] < 0) {
            return TableError{header.line, "",
                              "the header has no column " + std::string(kSampleColumns[c])};
        }
    }

    for (std::size_t r = 1; r < read.records.size(); ++r) {
        const CsvRecord& record = read.records[r];
        if (record.fields.size() != header.fields.size()) {
            return TableError{record.line, "",
                              "the row has " + std::to_string(record.fields.size()) +
                                  " fields, the header " + std::to_string(header.fields.size())};
        }
        auto field = [&](std::size_t c) { return trimmed(record.fields[std::size_t(index[c])]); };
        SampleRow row;
        row.line = record.line;
        row.file = std::string(field(0));
        row.name = std::string(field(1));
        const auto role = parseRole(field(2));
        if (!role) {
            return fieldError(
                record.line, "role",
                field(2).empty()
                    ? "the role is missing (standard, sample, blank or check)"
                    : "unknown role " + quoted(field(2)) + " (standard, sample, blank or check)");
        }
        row.role = *role;
        if (!field(3).empty()) {
            row.concentration = parsePlainNumber(field(3));
            if (!row.concentration) {
                return fieldError(record.line, "concentration",
                                  "not a number: " + quoted(field(3)));
            }
        }
        const std::string_view count = field(4);
        int injections = 0;
        const auto [end, ec] =
            std::from_chars(count.data(), count.data() + count.size(), injections);
        if (count.empty() || ec != std::errc{} || end != count.data() + count.size()) {
            return fieldError(record.line, "injections",
                              count.empty() ? "the number of injections is missing"
                                            : "not a whole number: " + quoted(count));
        }
        row.injections = injections;
        if (index[kColumnCount] >= 0 && !field(kColumnCount).empty()) {
            row.position = positionOf(field(kColumnCount));
            if (!row.position) {
                return fieldError(
                    record.line, "position",
                    "not a position (a whole number from 1): " + quoted(field(kColumnCount)));
            }
        }
        if (auto problem = checkRow(row)) return *problem;
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string writeSampleTable(const SampleTable& table) {
    std::string out;
    if (!table.unit.empty()) out += "# unit: " + table.unit + "\n";
    if (table.checkLimitPercent) {
        out += "# check limit: " + shortestNumber(*table.checkLimitPercent) + " %\n";
    }
    const bool positions = table.hasPositions();
    std::vector<std::string> header(std::begin(kSampleColumns), std::end(kSampleColumns));
    if (positions) header.emplace_back(kPositionColumn);
    out += csvLine(header);
    for (const SampleRow& row : table.rows) {
        std::vector<std::string> fields = {
            row.file, row.name, std::string(roleName(row.role)),
            row.concentration ? shortestNumber(*row.concentration) : "",
            std::to_string(row.injections)};
        if (positions) fields.push_back(row.position ? std::to_string(*row.position) : "");
        out += csvLine(fields);
    }
    return out;
}

}  // namespace velmor
