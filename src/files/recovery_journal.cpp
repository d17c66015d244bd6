// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/recovery_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/process_info.h"
#include "core/read_file.h"

namespace velmor {

namespace {

constexpr std::uint32_t fourCc(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

constexpr std::uint32_t kHeaderKind = fourCc("VLJH");
constexpr std::uint32_t kMethodKind = fourCc("VLJM");
constexpr std::uint32_t kSamplesKind = fourCc("VLJS");
// Version 1 had one header; version 2 writes it twice.
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kSingleHeaderVersion = 1;
constexpr std::size_t kSampleSize = 16;
constexpr std::size_t kMaxStampText = 64;
// The largest header record: framing, the fixed fields, two stamp texts of
// the longest and the method.
constexpr std::size_t kMaxHeaderRecord =
    12 + 4 + 3 * 8 + 2 * (2 + kMaxStampText) + MethodParams::kSize;
// Far more than a run of 16300 samples and many method changes.
constexpr std::size_t kMaxJournalSize = 64u << 20;

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void putU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void putF64(std::vector<std::uint8_t>& out, double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    putU64(out, v);
}
void putText(std::vector<std::uint8_t>& out, const std::string& text) {
    const std::string t = text.substr(0, kMaxStampText);
    putU16(out, std::uint16_t(t.size()));
    out.insert(out.end(), t.begin(), t.end());
}

// Starts a record; finishRecord() fills in its length and checksum.
std::size_t startRecord(std::vector<std::uint8_t>& out, std::uint32_t kind) {
    const std::size_t at = out.size();
    putU32(out, kind);
    putU32(out, 0);
    return at;
}
void finishRecord(std::vector<std::uint8_t>& out, std::size_t at) {
    const std::uint32_t length = std::uint32_t(out.size() - at - 8);
    for (int i = 0; i < 4; ++i) out[at + 4 + std::size_t(i)] = std::uint8_t(length >> (8 * i));
    const auto crc = ::crc32(0L, out.data() + at, uInt(out.size() - at));
    putU32(out, std::uint32_t(crc));
}

void putMethodRecord(std::vector<std::uint8_t>& out, const MethodParams& method) {
    const std::size_t at = startRecord(out, kMethodKind);
    out.insert(out.end(), method.data(), method.data() + MethodParams::kSize);
    finishRecord(out, at);
}

// A cursor over bytes that never reads past the end.
class Reader {
  public:
    Reader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    std::size_t left() const { return n_ - at_; }
    bool u16(std::uint16_t& v) { return get(v); }
    bool u32(std::uint32_t& v) { return get(v); }
    bool u64(std::uint64_t& v) { return get(v); }
    bool f64(double& d) {
        std::uint64_t v;
        if (!get(v)) return false;
        std::memcpy(&d, &v, sizeof d);
        return true;
    }
    bool bytes(std::size_t count, const std::uint8_t*& out) {
        if (left() < count) return false;
        out = p_ + at_;
        at_ += count;
        return true;
    }
    bool text(std::string& s) {
        std::uint16_t n;
        const std::uint8_t* b;
        if (!u16(n) || n > kMaxStampText || !bytes(n, b)) return false;
        s.assign(reinterpret_cast<const char*>(b), n);
        return true;
    }

  private:
    template <typename T>
    bool get(T& v) {
        if (left() < sizeof(T)) return false;
        v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= T(T(p_[at_ + i]) << (8 * i));
        at_ += sizeof(T);
        return true;
    }
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
};

// One whole record with a good checksum, or nothing.
bool nextRecord(Reader& in, std::uint32_t& kind, Reader& payload) {
    const std::uint8_t* start;
    std::uint32_t length, crc;
    Reader peek = in;
    if (!peek.u32(kind) || !peek.u32(length) || peek.left() < std::size_t(length) + 4) return false;
    if (!in.bytes(8 + std::size_t(length), start) || !in.u32(crc)) return false;
    if (std::uint32_t(::crc32(0L, start, uInt(8 + length))) != crc) return false;
    payload = Reader(start + 8, length);
    return true;
}

bool makeDirectories(const std::string& dir) {
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        const std::string partial = dir.substr(0, pos);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

FileError systemError(const std::string& path, int err) {
    return FileError{path, std::strerror(err), err == ENOSPC || err == EDQUOT, err};
}

}  // namespace

std::string restoreQuestion(const RecoveredRun& run) {
    if (!run.headerLost)
        return restoreQuestion(run.stamps.date, run.stamps.time, run.points.size());
    return "An unsaved run with " + std::to_string(run.points.size()) + " points was found. " +
           kHeaderLostNote + " Restore it?";
}

std::string restoreQuestion(const std::string& date, const std::string& time, std::size_t points) {
    std::string text = kRestoreQuestion;
    auto put = [&text](const std::string& word, const std::string& value) {
        const auto at = text.find(word);
        if (at != std::string::npos) text.replace(at, word.size(), value);
    };
    put("DATE", date);
    put("TIME", time);
    put(" N ", " " + std::to_string(points) + " ");
    return text;
}

std::string RecoveryJournal::dataDirectory() {
    if (const char* data = std::getenv("VELMOR_DATA"); data && *data) return data;
    // The desktop start's data directory: the XDG data home, which only an
    // absolute path names.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/velmor";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/velmor";
}

std::string RecoveryJournal::pathFor(const std::string& directory, long pid) {
    return directory + "/recovery-" + std::to_string(pid) + kJournalExtension;
}

RecoveryJournal::RecoveryJournal(std::string directory) : directory_(std::move(directory)) {
    path_ = pathFor(directory_, long(::getpid()));
}

RecoveryJournal::~RecoveryJournal() { close(); }

void RecoveryJournal::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<FileError> RecoveryJournal::begin(const MethodParams& method, const RunStamps& stamps,
                                                std::int64_t nowMs) {
    close();
    written_ = 0;
    pendingMethod_.reset();
    if (!makeDirectories(directory_)) return systemError(directory_, errno);
    // A journal of an earlier process that had this process id (before a
    // restart) is another run to restore: it is moved aside, not replaced.
    const long pid = long(::getpid());
    const unsigned long long start = selfStartTime();
    auto old = readJournal(path_);
    if (const auto* run = std::get_if<RecoveredRun>(&old);
        run && (run->pid != pid || run->processStart != start))
        ::rename(path_.c_str(), (directory_ + "/recovery-" + std::to_string(run->pid) + "-" +
                                 std::to_string(run->processStart) + kJournalExtension)
                                    .c_str());

    auto opened = openAppendFile(path_);
    if (auto* err = std::get_if<FileError>(&opened)) return *err;
    fd_ = std::get<int>(opened);

    // The header twice, one record after the other: one damaged copy leaves
    // the other.
    buffer_.clear();
    const std::size_t at = startRecord(buffer_, kHeaderKind);
    putU32(buffer_, kVersion);
    putU64(buffer_, std::uint64_t(pid));
    putU64(buffer_, start);
    putU64(buffer_, std::uint64_t(stamps.startedAt));
    putText(buffer_, stamps.date);
    putText(buffer_, stamps.time);
    buffer_.insert(buffer_.end(), method.data(), method.data() + MethodParams::kSize);
    finishRecord(buffer_, at);
    const std::size_t headerSize = buffer_.size();
    buffer_.insert(buffer_.end(), buffer_.begin(), buffer_.begin() + std::ptrdiff_t(headerSize));
    auto err = appendToFile(fd_, path_, buffer_);
    if (!err && ::fdatasync(fd_) != 0) err = systemError(path_, errno);
    if (err) {
        close();
        ::unlink(path_.c_str());
        return err;
    }
    lastSyncMs_ = nowMs;
    unsynced_ = false;
    return std::nullopt;
}

void RecoveryJournal::setMethod(const MethodParams& method) { pendingMethod_ = method; }

std::optional<FileError> RecoveryJournal::update(const PointCollection& points,
                                                 std::int64_t nowMs) {
    if (fd_ < 0) return std::nullopt;
    return append(points, nowMs, false);
}

std::optional<FileError> RecoveryJournal::flush(const PointCollection& points, std::int64_t nowMs) {
    if (fd_ < 0) return std::nullopt;
    return append(points, nowMs, true);
}

std::optional<FileError> RecoveryJournal::append(const PointCollection& points, std::int64_t nowMs,
                                                 bool sync) {
    buffer_.clear();
    if (pendingMethod_) putMethodRecord(buffer_, *pendingMethod_);
    if (points.size() > written_) {
        const std::size_t count = points.size() - written_;
        const std::size_t at = startRecord(buffer_, kSamplesKind);
        putU32(buffer_, std::uint32_t(written_));
        putU32(buffer_, std::uint32_t(count));
        for (std::size_t i = written_; i < points.size(); ++i) {
            putF64(buffer_, points[i].time);
            putF64(buffer_, points[i].current);
        }
        finishRecord(buffer_, at);
    }
    if (!buffer_.empty()) {
        if (auto err = appendToFile(fd_, path_, buffer_)) return err;
        pendingMethod_.reset();
        written_ = points.size();
        unsynced_ = true;
    }
    if (unsynced_ && (sync || (!deferredSync_ && nowMs - lastSyncMs_ >= kJournalSyncIntervalMs))) {
        if (::fdatasync(fd_) != 0) return systemError(path_, errno);
        lastSyncMs_ = nowMs;
        unsynced_ = false;
    }
    return std::nullopt;
}

int RecoveryJournal::takeSyncDescriptor(std::int64_t nowMs) {
    if (fd_ < 0 || !unsynced_ || nowMs - lastSyncMs_ < kJournalSyncIntervalMs) return -1;
    const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return -1;
    lastSyncMs_ = nowMs;
    unsynced_ = false;
    return copy;
}

void RecoveryJournal::remove() {
    close();
    ::unlink(path_.c_str());
    written_ = 0;
}

namespace {

// The fields of a header record's payload; false when they do not parse.
bool parseHeader(Reader head, RecoveredRun& run, std::uint32_t& version) {
    std::uint64_t pid = 0, processStart = 0, startedAt = 0;
    const std::uint8_t* method = nullptr;
    if (!head.u32(version) || (version != kVersion && version != kSingleHeaderVersion) ||
        !head.u64(pid) || !head.u64(processStart) || !head.u64(startedAt) ||
        !head.text(run.stamps.date) || !head.text(run.stamps.time) ||
        !head.bytes(MethodParams::kSize, method) || head.left() != 0)
        return false;
    run.pid = long(pid);
    run.processStart = processStart;
    run.stamps.startedAt = std::int64_t(startedAt);
    run.method.assign(method);
    return true;
}

// Whether a whole record of a journal's kinds with a good checksum starts
// at `at`; its end then. The length is checked against what each kind can
// hold before the checksum is computed.
std::optional<std::size_t> recordAt(const std::uint8_t* bytes, std::size_t size, std::size_t at) {
    Reader in(bytes + at, size - at);
    Reader peek = in;
    std::uint32_t kind = 0, length = 0;
    if (!peek.u32(kind) || !peek.u32(length)) return std::nullopt;
    const bool plausible =
        (kind == kHeaderKind && length + 12 <= kMaxHeaderRecord) ||
        (kind == kMethodKind && length == MethodParams::kSize) ||
        (kind == kSamplesKind && length >= 8 && (length - 8) % kSampleSize == 0 &&
         (length - 8) / kSampleSize <= kPointCapacity);
    Reader payload(nullptr, 0);
    if (!plausible || !nextRecord(in, kind, payload)) return std::nullopt;
    return size - in.left();
}

}  // namespace

std::variant<RecoveredRun, std::string> decodeJournal(const std::uint8_t* bytes, std::size_t size) {
    Reader in(bytes, size);
    std::uint32_t kind = 0, version = 0;
    Reader head(nullptr, 0);
    RecoveredRun run;
    const std::uint8_t* method = nullptr;
    Reader first = in;
    const bool headerWhole = nextRecord(first, kind, head) && kind == kHeaderKind;
    if (Reader probe = head; headerWhole && probe.u32(version) && version > kVersion)
        return std::string("the recovery journal is of version " + std::to_string(version) +
                           ", which this Velmor cannot read");
    if (headerWhole && parseHeader(head, run, version)) {
        in = first;
        // The second copy of the header: its place is known from the first,
        // whatever became of it.
        if (version == kVersion) {
            const std::size_t headerSize = size - first.left();
            const std::uint8_t* copy;
            if (!in.bytes(headerSize, copy)) {
                run.tornTail = true;
                return run;
            }
        }
    } else {
        // The first header is damaged: the journal goes on at the next whole
        // record within two headers' length, the header's copy or the first
        // record after the header(s).
        std::optional<std::size_t> next;
        std::size_t at = 1;
        for (; at <= 2 * kMaxHeaderRecord && at < size && !next; ++at)
            next = recordAt(bytes, size, at);
        if (!next) return std::string("not a recovery journal, or its header is damaged");
        --at;
        in = Reader(bytes + at, size - at);
        Reader copy = in;
        if (nextRecord(copy, kind, head) && kind == kHeaderKind &&
            parseHeader(head, run, version)) {
            in = copy;
        } else {
            // No header left: the samples with the default method.
            run = RecoveredRun{};
            run.method = MethodParams::defaults();
            run.headerLost = true;
        }
    }

    while (in.left() > 0) {
        Reader payload(nullptr, 0);
        bool whole = nextRecord(in, kind, payload);
        if (whole && kind == kMethodKind && payload.bytes(MethodParams::kSize, method) &&
            payload.left() == 0) {
            run.method.assign(method);
            continue;
        }
        std::uint32_t firstIndex = 0, count = 0;
        whole = whole && kind == kSamplesKind && payload.u32(firstIndex) && payload.u32(count) &&
                firstIndex == run.points.size() &&
                payload.left() == std::size_t(count) * kSampleSize &&
                run.points.size() + count <= kPointCapacity;
        if (!whole) {
            run.tornTail = true;
            break;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            DataPoint p;
            payload.f64(p.time);
            payload.f64(p.current);
            run.points.append(p);
        }
    }
    return run;
}

std::variant<RecoveredRun, FileError> readJournal(const std::string& path) {
    auto read = readOrdinaryFile(path, kMaxJournalSize);
    if (auto* err = std::get_if<FileError>(&read)) return *err;
    const std::string& bytes = std::get<FileContents>(read).bytes;
    auto decoded = decodeJournal(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (auto* reason = std::get_if<std::string>(&decoded)) return FileError{path, *reason};
    return std::move(std::get<RecoveredRun>(decoded));
}

namespace {

// The process id in a journal's name ("recovery-<pid>.vlj",
// "recovery-<pid>-<start>.vlj"), 0 when there is none.
long pidInName(const std::string& name) {
    long pid = 0;
    for (std::size_t i = 9; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        if (pid > 100'000'000'000L) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

}  // namespace

std::vector<std::string> findOrphanedJournals(const std::string& directory) {
    std::vector<std::string> found;
    DIR* d = ::opendir(directory.c_str());
    if (!d) return found;
    const std::string ext = kJournalExtension;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind("recovery-", 0) != 0 || name.size() <= ext.size() + 9 ||
            name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        const std::string path = directory + "/" + name;
        auto read = readJournal(path);
        const auto* run = std::get_if<RecoveredRun>(&read);
        if (!run) continue;
        // Without its header only the name says whose it is: a process of
        // that id that lives may be writing it.
        const bool alive = run->headerLost ? processAlive(pidInName(name), 0)
                                           : processAlive(run->pid, run->processStart);
        if (!alive) found.push_back(path);
    }
    ::closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace velmor
