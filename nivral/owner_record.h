// SPDX-License-Identifier: GPL-3.0-or-later
// OwnerRecord: the machine-wide owner of the instrument, shared by every
// program that loads the simulated driver. The record is a small file holding
// the owner's process id, its start time and the owner text; it is read and
// updated in place under flock() on a separate lock file (<record>.lock), a
// shared lock for reading and an exclusive one for writing. An owner whose
// process is gone (or whose process id now belongs to another process) counts
// as no owner.
//
// The record is read once per claim or release and again only after it (or
// its lock file, or their directory) has changed, which a RecordWatch tells
// without reading it; a live owner other than this process is still checked
// for being alive at every question.
//
// The record (and its lock file) must be an ordinary file of this user,
// opened without following a symbolic link, that is empty or holds an owner
// record: anything else (a link, a FIFO, another user's file, a file with
// other contents) is left alone, the owner is kept in this process only,
// and problem() says why (once on stderr too).
#pragma once

#include <optional>
#include <string>

#include "record_watch.h"

namespace nivral {

class OwnerRecord {
  public:
    // The default place of the record: $XDG_RUNTIME_DIR/nivral-owner, else
    // owner in the user's cache directory ($XDG_CACHE_HOME or ~/.cache)/nivral,
    // else owner in the private directory ($TMPDIR or /tmp)/nivral-<uid>; the
    // last two must be this user's with mode 0700. Empty when there is no
    // safe place.
    static std::string defaultPath();
    // The place to use: $NIVRAL_OWNER_FILE, else `configured` (from
    // nivral.ini); empty means defaultPath().
    static std::string choosePath(const std::string& configured);

    // An empty path means defaultPath(). Missing directories of the path
    // are created.
    explicit OwnerRecord(std::string path = {});
    void setPath(std::string path);
    const std::string& path() const { return path_; }
    // Why the record is not used and the owner is kept in this process;
    // empty while the record is used.
    const std::string& problem() const { return problem_; }

    // The owner text, empty when nobody (alive) owns the instrument.
    std::string ownerText();
    // True when this process may drive the instrument: nobody owns it or this
    // process does.
    bool mayControl();
    // Takes the instrument with `text` unless another live process owns it;
    // returns the owner text afterwards.
    std::string claim(const std::string& text);
    // Gives the instrument back unless another live process owns it; true
    // when the instrument is now free.
    bool release();

  private:
    struct Owner {
        long pid = 0;
        unsigned long long start = 0;
        std::string text;
    };
    // The record as last read: the owner it names (alive or not), or that it
    // could not be used (the owner is then local_).
    struct Seen {
        bool refused = false;
        std::optional<Owner> owner;
    };
    enum class Lock { Shared, Exclusive };
    // defaultPath(), and why there is none when it is empty.
    static std::string defaultPlace(std::string& why);
    const Seen& look();
    std::optional<Owner> recordedOwner(int recordFd);
    std::optional<Owner> liveOwner(int recordFd);
    bool alive(const Owner& owner);
    int openLocked(Lock lock, int& lockFd);
    static void closeLocked(int recordFd, int lockFd);
    bool isSelf(const Owner& owner);
    unsigned long long selfStart();  // this process's start time, read once

    void refuse(std::string why);

    std::string path_;
    std::string problem_;
    std::string reported_;        // the last problem written to stderr
    std::optional<Owner> local_;  // used only when the record cannot be opened
    RecordWatch watch_;
    Seen seen_;         // valid while watch_ says the record is unchanged
    long selfPid_ = 0;  // the process whose start time selfStart_ is
    unsigned long long selfStart_ = 0;
};

}  // namespace nivral
