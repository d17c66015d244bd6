// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/recent_file_list.h"

#include <algorithm>
#include <cerrno>

#include "core/read_file.h"

namespace velmor {

std::variant<RecentFileList, FileError> RecentFileList::read(const std::string& path) {
    auto read = readOrdinaryFile(path, kMaxTextBytes);
    if (auto* err = std::get_if<FileError>(&read)) {
        if (err->errorNumber == ENOENT) return RecentFileList{};
        return *err;
    }
    const FileContents& contents = std::get<FileContents>(read);
    if (contents.more)
        return FileError{path, "longer than " + std::to_string(kMaxTextBytes / 1024) +
                                   " KiB, not a list of recent files"};
    if (contents.bytes.find('\0') != std::string::npos)
        return FileError{path, "holds a NUL byte, not a list of recent files"};
    return parse(contents.bytes);
}

RecentFileList RecentFileList::parse(std::string_view text) {
    RecentFileList list;
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::string path(line);
        if (std::find(list.files_.begin(), list.files_.end(), path) != list.files_.end()) continue;
        list.files_.push_back(path);
        if (list.files_.size() == kMaxFiles) break;
    }
    return list;
}

std::string RecentFileList::text() const {
    std::string out;
    for (const std::string& path : files_) out += path + '\n';
    return out;
}

void RecentFileList::add(const std::string& path) {
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos) return;
    remove(path);
    files_.insert(files_.begin(), path);
    if (files_.size() > kMaxFiles) files_.resize(kMaxFiles);
}

void RecentFileList::remove(const std::string& path) {
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
}

}  // namespace velmor
