// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/table_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/safe_file.h"

namespace velmor {

std::variant<SampleTable, std::string> readSampleTableFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return path + ": " + std::strerror(errno);
    // Read on past the limit, so a longer input (a device, an endless pipe)
    // is told apart from a table of exactly the limit.
    std::string text;
    char chunk[65536];
    while (text.size() <= kMaxSampleTableBytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return path + ": " + std::strerror(err);
        }
        if (n == 0) break;
        text.append(chunk, std::size_t(n));
    }
    ::close(fd);
    if (text.size() > kMaxSampleTableBytes) {
        return path + ": the table is longer than " +
               std::to_string(kMaxSampleTableBytes / (1024 * 1024)) + " MiB";
    }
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
