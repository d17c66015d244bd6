// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmor {

namespace {

// Opens paths that must name ordinary files and reads them, reporting each failure as a FileError
// value instead of throwing one. OrdinaryFile::open checks the descriptor it has just opened, so
// the kind judged is that of the very file later read. From there readOrdinaryFile takes a bounded
// number of bytes in one call, while OrdinaryFileBuf feeds a stream block by block; both go
// through OrdinaryFile::read. One OrdinaryFile owns the descriptor at a time, and -1 marks an
// object that owns none.
const char* kindName(mode_t mode) {
    if (S_ISDIR(mode)) return "this is a directory, not a file";
    if (S_ISFIFO(mode)) return "this is a FIFO, not an ordinary file";
    if (S_ISCHR(mode)) return "this is a character device, not an ordinary file";
    if (S_ISBLK(mode)) return "this is a block device, not an ordinary file";
    if (S_ISSOCK(mode)) return "this is a socket, not an ordinary file";
    return "this is not an ordinary file";
}

}  // namespace

std::variant<OrdinaryFile, FileError> OrdinaryFile::open(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return FileError{path, std::strerror(err), false, err};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return FileError{path, std::strerror(err), false, err};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileError{path, kindName(st.st_mode), false, S_ISDIR(st.st_mode) ? EISDIR : EINVAL};
    }
    // Blocking again for the reads: of the flags F_SETFL changes, the open
    // above set only O_NONBLOCK, so clearing them all is one call.
    ::fcntl(fd, F_SETFL, 0);
    return OrdinaryFile(path, fd, st.st_size > 0 ? std::size_t(st.st_size) : 0);
}

OrdinaryFile::OrdinaryFile(OrdinaryFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), size_(other.size_) {
    other.fd_ = -1;
}

OrdinaryFile& OrdinaryFile::operator=(OrdinaryFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

OrdinaryFile::~OrdinaryFile() {
    if (fd_ >= 0) ::close(fd_);
}

long OrdinaryFile::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        // A signal that arrives before any byte is read is no failure, so callers do not see
        // EINTR.
        if (n < 0 && errno == EINTR) continue;
        return long(n);
    }
}

std::variant<FileContents, FileError> readOrdinaryFile(const std::string& path,
                                                       std::size_t maxBytes) {
    FileContents contents;
    auto read = readOrdinaryFileInto(path, maxBytes, contents.bytes, contents.more);
    if (auto* err = std::get_if<FileError>(&read)) return std::move(*err);
    contents.bytes.resize(std::get<std::size_t>(read));
    return contents;
}

std::variant<std::size_t, FileError> readOrdinaryFileInto(const std::string& path,
                                                          std::size_t maxBytes, std::string& buffer,
                                                          bool& more) {
    auto opened = OrdinaryFile::open(path);
    if (auto* err = std::get_if<FileError>(&opened)) return *err;
    OrdinaryFile& file = std::get<OrdinaryFile>(opened);
    // One byte more than asked for tells whether the file holds more. The
    // buffer starts at the file's size (and one byte to see the end) and
    // grows as the file turns out to be longer: a limit is no size. A
    // buffer that is already large enough is used as it is.
    const std::size_t wanted = maxBytes + 1;
    const std::size_t expected = std::max(file.sizeWhenOpened() + 1, std::size_t(4096));
    const std::size_t start = std::min(wanted, std::min(expected, std::size_t(64 << 20)));
    if (buffer.size() < start) buffer.resize(start);
    std::size_t got = 0;
    while (got < wanted) {
        if (got == buffer.size()) buffer.resize(std::min(wanted, buffer.size() * 2));
        const std::size_t room = std::min(buffer.size(), wanted) - got;
        const long n = file.read(buffer.data() + got, room);
        if (n < 0) {
            const int err = errno;
            return FileError{path, std::strerror(err), false, err};
        }
        if (n == 0) break;
        got += std::size_t(n);
        // A read of an ordinary file on disk that gives less than asked for
        // has reached its end; once that is the size it had when opened, the
        // read that would say so again is left out. (Files that say they
        // are empty, as the kernel's own do, give their text in pieces and
        // are read to the end.)
        if (std::size_t(n) < room && file.sizeWhenOpened() > 0 && got >= file.sizeWhenOpened())
            break;
    }
    more = got > maxBytes;
    return std::min(got, maxBytes);
}

OrdinaryFileBuf::int_type OrdinaryFileBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const long n = file_.read(buffer_, sizeof buffer_);
    if (n <= 0) {
        // The end of the file and an error both return eof, so only failed() tells them apart;
        // once set, it stays set.
        failed_ = failed_ || n < 0;
        return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace velmor
