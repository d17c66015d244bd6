// SPDX-License-Identifier: GPL-3.0-or-later
// RecordWatch: whether a small shared file may have changed since it was
// last read, without reading it: inotify watches on the file and on its
// directory (for the file's name and its lock file's name: created,
// removed, renamed, written, truncated, its owner or mode changed). A look
// costs one read() of the inotify queue. Where inotify is not available
// (or after a fork, until armed again) every look says "changed", so the
// caller reads the file as often as it did without a watch.
#pragma once

#include <sys/types.h>

#include <string>

namespace nivral {

// This process's id without a system call: taken once, and taken again in a
// child made by fork() (through a pthread_atfork handler). A child made
// without fork()'s handlers (a raw clone) still sees its parent's id.
pid_t currentProcessId();

class RecordWatch {
  public:
    RecordWatch() = default;
    ~RecordWatch();
    RecordWatch(const RecordWatch&) = delete;
    RecordWatch& operator=(const RecordWatch&) = delete;

    // Forgets what happened so far and watches `path` from now on: call it
    // just before reading the file, so a change during the read is seen by
    // the next look. False when the file cannot be watched.
    bool arm(const std::string& path);
    // True while nothing has happened to the file, its lock file or their
    // directory since arm(); once false, false until armed again.
    bool unchanged();
    // Stops watching: every look says "changed".
    void disarm();

  private:
    bool drain();  // reads the queue; true when nothing of ours happened

    int fd_ = -1;
    pid_t pid_ = 0;  // the process that made fd_ (a forked child needs its own)
    int dirWatch_ = -1;
    std::string name_, lockName_;
    bool armed_ = false;
};

}  // namespace nivral
