// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/table_file.h"

#include "core/read_file.h"
#include "core/safe_file.h"

namespace velmor {

std::variant<SampleTable, std::string> readSampleTableFile(const std::string& path) {
    // Through the ordinary-file reader: a FIFO or a device is refused with
    // its kind before anything is read, so nothing can hold the program.
    auto read = readOrdinaryFile(path, kMaxSampleTableBytes);
    if (auto* err = std::get_if<FileError>(&read)) return err->message();
    const FileContents& contents = std::get<FileContents>(read);
    if (contents.more) {
        return path + ": the table is longer than " +
               std::to_string(kMaxSampleTableBytes / (1024 * 1024)) + " MiB";
    }
    const std::string& text = contents.bytes;
    auto parsed = parseSampleTable(text);
    if (auto* err = std::get_if<TableError>(&parsed)) return path + ": " + err->text();
    return std::get<SampleTable>(std::move(parsed));
}

std::optional<std::string> writeSampleTableFile(const std::string& path, const SampleTable& table) {
    if (auto err = saveFileAtomically(path, std::string_view(writeSampleTable(table)))) {
        return err->message();
    }
    return std::nullopt;
}

}  // namespace velmor
