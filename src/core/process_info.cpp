// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/process_info.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmor {

// The start time is field 22 of /proc/<pid>/stat, the state field 3.
std::optional<ProcessInfo> processInfo(long pid) {
    if (pid <= 0) return std::nullopt;
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%ld/stat", pid);
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No /proc: fall back on the signal test; a process of another user
        // still exists (EPERM).
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) return ProcessInfo{0, true};
        return std::nullopt;
    }
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    buf[n] = '\0';
    // The command name may hold blanks and parentheses; the fields follow
    // the last ')'.
    const char* p = std::strrchr(buf, ')');
    if (!p) return std::nullopt;
    ++p;
    char state = '?';
    unsigned long long value = 0;
    int field = 2;
    while (*p && field < 22) {
        while (*p == ' ') ++p;
        ++field;
        if (field == 3) state = *p;
        if (field == 22) value = std::strtoull(p, nullptr, 10);
        while (*p && *p != ' ') ++p;
    }
    return ProcessInfo{value, state != 'Z' && state != 'X' && state != 'x'};
}

unsigned long long selfStartTime() {
    const auto self = processInfo(static_cast<long>(::getpid()));
    return self ? self->start : 0;
}

bool processAlive(long pid, unsigned long long start) {
    const auto info = processInfo(pid);
    if (!info || !info->running) return false;
    return start == 0 || info->start == 0 || info->start == start;
}

}  // namespace velmor
