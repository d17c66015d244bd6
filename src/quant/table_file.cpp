#include "quant/table_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/safe_file.h"

namespace velmor {

std::variant<SampleTable, std::string> readSampleTableFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": " + std::strerror(errno);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return path + ": the table could not be read";
    auto parsed = parseSampleTable(text.str());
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
