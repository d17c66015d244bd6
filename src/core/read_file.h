// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file that a user or a setting named. The file is opened without
// blocking, so a FIFO without a writer or a device cannot hold the program,
// and anything but an ordinary file is refused before a byte is read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <streambuf>
#include <string>
#include <variant>

#include "core/safe_file.h"

namespace velmor {

class OrdinaryFile {
  public:
    // The open file, or why it cannot be read ("this is a FIFO, not an
    // ordinary file", "No such file or directory" with errorNumber ENOENT).
    static std::variant<OrdinaryFile, FileError> open(const std::string& path);

    OrdinaryFile(OrdinaryFile&& other) noexcept;
    OrdinaryFile& operator=(OrdinaryFile&& other) noexcept;
    OrdinaryFile(const OrdinaryFile&) = delete;
    OrdinaryFile& operator=(const OrdinaryFile&) = delete;
    ~OrdinaryFile();

    const std::string& path() const { return path_; }
    // The size the file had when it was opened (it may change later).
    std::size_t sizeWhenOpened() const { return size_; }
    // Up to `size` bytes; 0 at the end of the file, -1 with errno on failure.
    long read(char* buffer, std::size_t size);

  private:
    OrdinaryFile(std::string path, int fd, std::size_t size)
        : path_(std::move(path)), fd_(fd), size_(size) {}
    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

struct FileContents {
    std::string bytes;
    bool more = false;  // the file holds more than the bytes asked for
};

// At most `maxBytes` of an ordinary file.
std::variant<FileContents, FileError> readOrdinaryFile(const std::string& path,
                                                       std::size_t maxBytes);
// The same into `buffer`, which is only made larger (never smaller) so that
// a reader of many files reuses it: the number of bytes read (at most
// `maxBytes`) at its start; `more` tells whether the file holds more.
std::variant<std::size_t, FileError> readOrdinaryFileInto(const std::string& path,
                                                          std::size_t maxBytes, std::string& buffer,
                                                          bool& more);

// A stream buffer over an open file, for readers that go line by line.
class OrdinaryFileBuf : public std::streambuf {
  public:
    explicit OrdinaryFileBuf(OrdinaryFile& file) : file_(file) {}
    bool failed() const { return failed_; }

  protected:
    int_type underflow() override;

  private:
    OrdinaryFile& file_;
    char buffer_[8192];
    bool failed_ = false;
};

// True when both paths name one existing file (the same device and inode,
// through links of either kind).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace velmor
