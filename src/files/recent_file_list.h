// SPDX-License-Identifier: GPL-3.0-or-later
// RecentFileList: the last measuring-data files opened or saved, newest
// first, at most eight, each once; kept as text, one path a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/safe_file.h"

namespace velmor {

class RecentFileList {
  public:
    static constexpr std::size_t kMaxFiles = 8;
    // The longest list file read: eight of the longest paths fit twice.
    static constexpr std::size_t kMaxTextBytes = 64 * 1024;

    // The list kept in the file `path` (an empty one while there is no file).
    // The file goes through the ordinary-file reader, so a FIFO or a device
    // there cannot hold the program; one that is not an ordinary file, cannot
    // be read, is longer than kMaxTextBytes or holds a NUL byte is damaged,
    // and the answer says why.
    static std::variant<RecentFileList, FileError> read(const std::string& path);

    // The list a file's text holds: one path a line (LF or CR LF), blank lines
    // skipped, a repeated path kept at its first place, at most kMaxFiles.
    static RecentFileList parse(std::string_view text);
    // The text of the list, one path a line, each ended by LF.
    std::string text() const;

    // `path` becomes the newest entry (an earlier entry of it is dropped, and
    // the oldest when the list is full). A path with a line break is refused.
    void add(const std::string& path);
    void remove(const std::string& path);
    const std::vector<std::string>& files() const { return files_; }

  private:
    std::vector<std::string> files_;
};

}  // namespace velmor
