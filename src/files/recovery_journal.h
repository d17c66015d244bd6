// SPDX-License-Identifier: GPL-3.0-or-later
// RecoveryJournal: the samples and the method of the run in progress, kept
// on disk while the run is measuring or paused, so a run that dies before
// Save (a power cut, a kill, a crash) can be restored. The run's owner
// drives it: begin() at Run, update() on every sampling tick, flush() at
// Pause and Stop, setMethod() when the working method changes, remove()
// when the run is saved or the user discards it. It is never removed
// otherwise: a journal left behind is the run to restore.
//
// The file: recovery-<pid>.vlj in the data directory ($VELMOR_DATA, else
// $XDG_DATA_HOME/velmor, else ~/.local/share/velmor), one per process (a process drives one
// instrument). It is a sequence of records, all integers little-endian:
//
//   u32 kind   u32 length   length bytes of payload   u32 CRC-32
//
// where the CRC-32 covers kind, length and payload. The kinds:
//   "VLJH" (header, first and twice, the second a copy of the first):
//          u32 version (2), i64 process id,
//          u64 process start (clock ticks after boot), i64 run start
//          (seconds since 1970, UTC), u16 n + n bytes date text, u16 n + n
//          bytes time text (the run stamps), then the 1641 bytes of the
//          method (MethodParams);
//   "VLJM" (method): the 1641 bytes of the working method from then on;
//   "VLJS" (samples): u32 index of the first sample, u32 count, then count
//          times (f64 time in s, f64 current in A), exactly as stored.
// Each update writes its new records with one write() call, so a kill
// leaves whole records and at most one torn one at the end, which the
// reader detects by its length or checksum and drops with everything after
// it. A damaged first header is replaced by its copy; where both are
// damaged (or in a journal of version 1, which had one header) the samples
// are given back with the default method and headerLost set. Samples are
// appended at every update, the owner's sampling tick (and by flush());
// the data reach the disk with fdatasync() at most every 5 seconds and at
// every flush(), never on the tick in between. With deferred syncs the owner
// takes the 5-second sync off the tick: it syncs a duplicate of the file's
// descriptor elsewhere (takeSyncDescriptor).
//
// Not thread-safe: one owner calls it, from the thread that runs the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/method_params.h"
#include "core/safe_file.h"
#include "files/point_collection.h"

namespace velmor {

inline constexpr const char* kJournalExtension = ".vlj";
inline constexpr std::int64_t kJournalSyncIntervalMs = 5000;

// The start-up question for a journal left behind; DATE and TIME are the
// run stamps and N the number of points.
inline constexpr const char* kRestoreQuestion =
    "An unsaved run from DATE TIME with N points was found. Restore it?";
std::string restoreQuestion(const std::string& date, const std::string& time, std::size_t points);

struct RunStamps {
    std::string date;            // "1998.03.07", as the description holds it
    std::string time;            // "9:05:03"
    std::int64_t startedAt = 0;  // seconds since 1970, UTC
};

// What a journal holds.
struct RecoveredRun {
    long pid = 0;
    unsigned long long processStart = 0;
    RunStamps stamps;
    MethodParams method;
    PointCollection points;
    bool tornTail = false;  // a damaged or incomplete end was dropped
    // Both copies of the header were damaged: no pid, start or stamps, and
    // the method is the default one unless a later method record came.
    bool headerLost = false;
};

// What is said of a run whose journal lost its header.
inline constexpr const char* kHeaderLostNote =
    "The header of its recovery journal is damaged: the run's date, time and method are lost, "
    "and its samples come with the default method.";
// The start-up question for this run (with kHeaderLostNote when it applies).
std::string restoreQuestion(const RecoveredRun& run);

class RecoveryJournal {
  public:
    // $VELMOR_DATA, else $XDG_DATA_HOME/velmor, else ~/.local/share/velmor:
    // the data directory of a start from the desktop.
    static std::string dataDirectory();
    // `directory`/recovery-<pid>.vlj
    static std::string pathFor(const std::string& directory, long pid);

    explicit RecoveryJournal(std::string directory = dataDirectory());
    ~RecoveryJournal();  // closes the file and leaves it
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    // Starts the journal of a fresh run (replacing this process's journal,
    // if any) with its method and stamps; the directory is made when missing.
    std::optional<FileError> begin(const MethodParams& method, const RunStamps& stamps,
                                   std::int64_t nowMs);
    // The working method changed; it goes out with the next update.
    void setMethod(const MethodParams& method);
    // On the sampling tick: appends the samples of `points` not yet in the
    // journal (and a method set since the last append).
    std::optional<FileError> update(const PointCollection& points, std::int64_t nowMs);
    // At Pause and Stop: appends what is new at once and syncs it.
    std::optional<FileError> flush(const PointCollection& points, std::int64_t nowMs);
    // The run was saved or discarded: the journal goes.
    void remove();

    // update() leaves the fdatasync every 5 seconds to the owner.
    void setDeferredSync(bool deferred) { deferredSync_ = deferred; }
    // With deferred syncs: when appended data have waited 5 seconds for the
    // disk, a duplicate of the descriptor (close-on-exec) for the owner to
    // fdatasync and close, counted as synced from `nowMs`; otherwise -1.
    int takeSyncDescriptor(std::int64_t nowMs);

    bool active() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    std::size_t samplesWritten() const { return written_; }

  private:
    std::optional<FileError> append(const PointCollection& points, std::int64_t nowMs, bool sync);
    void close();

    std::string directory_;
    std::string path_;
    int fd_ = -1;
    std::size_t written_ = 0;  // samples in the journal
    std::int64_t lastSyncMs_ = 0;
    bool unsynced_ = false;
    bool deferredSync_ = false;
    std::optional<MethodParams> pendingMethod_;
    std::vector<std::uint8_t> buffer_;
};

// Decodes a journal's bytes: one of the header's copies must be whole and
// valid, else the samples that follow come with the default method
// (headerLost); a damaged record after them ends the journal there (tornTail).
std::variant<RecoveredRun, std::string> decodeJournal(const std::uint8_t* bytes, std::size_t size);
// Reads and decodes the journal at `path`.
std::variant<RecoveredRun, FileError> readJournal(const std::string& path);

// The journals in `directory` whose process is gone (or whose process id
// now belongs to another process): the runs to offer at start-up.
std::vector<std::string> findOrphanedJournals(const std::string& directory);

}  // namespace velmor
