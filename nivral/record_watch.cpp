// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_watch.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace nivral {

namespace {

// What can change the record's meaning: its bytes, its owner or mode, the
// file at its name, or the directory itself.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kDirEvents = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// 0 until asked, and again in a forked child until it asks.
std::atomic<pid_t> knownPid{0};

void forgetPid() { knownPid.store(0, std::memory_order_relaxed); }

}  // namespace

pid_t currentProcessId() {
    pid_t pid = knownPid.load(std::memory_order_relaxed);
    if (pid != 0) return pid;
    [[maybe_unused]] static const bool watched = pthread_atfork(nullptr, nullptr, forgetPid) == 0;
    pid = getpid();
    knownPid.store(pid, std::memory_order_relaxed);
    return pid;
}

RecordWatch::~RecordWatch() { disarm(); }

void RecordWatch::disarm() {
    armed_ = false;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    dirWatch_ = -1;
}

bool RecordWatch::arm(const std::string& path) {
    // A new queue each time: the watches of an earlier place go with the old one.
    disarm();
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    lockName_ = name_ + ".lock";
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    pid_ = currentProcessId();
    dirWatch_ = inotify_add_watch(fd_, dir.c_str(), kDirEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (dirWatch_ < 0) {
        disarm();
        return false;
    }
    // The file's own watch also sees writes through another name (a hard
    // link); a file not there yet is seen when it is created.
    inotify_add_watch(fd_, path.c_str(), kFileEvents | IN_DONT_FOLLOW);
    armed_ = true;
    return true;
}

bool RecordWatch::unchanged() {
    if (!armed_) return false;
    if (pid_ != currentProcessId()) {
        // A forked child shares the parent's queue: reading it would take
        // the parent's events. It watches on its own once armed again.
        disarm();
        return false;
    }
    if (!drain()) armed_ = false;
    return armed_;
}

bool RecordWatch::drain() {
    bool quiet = true;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return quiet;
        if (n <= 0) return false;  // the queue itself failed
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->wd != dirWatch_ || e->len == 0 || (e->mask & (IN_Q_OVERFLOW | IN_IGNORED))) {
                quiet = false;  // the file itself, the directory, or lost events
                continue;
            }
            const char* name = e->name;
            if (name == name_ || name == lockName_) quiet = false;
        }
    }
}

}  // namespace nivral
