// SPDX-License-Identifier: GPL-3.0-or-later
// Link: the conversation with one device through its profile: commands and
// queries with the profile's terminator, the echo skipped, the prompt waited
// for, every exchange within the profile's timeout. Replies may end with CR,
// LF or CR LF, whatever the profile says. It also remembers what it has sent
// since it opened (the set-ups, the ranges, the voltage), so that each is
// sent once, and again only after a reopen.
//
// Connection: a Link with its own worker thread. Jobs run one after another
// in the order posted; post() returns at once, run() waits for the job.
// Device I/O thus never runs on the caller's thread. The destructor lets the
// queued jobs finish (each bounded by its timeout) and joins the thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "port.h"
#include "profile.h"

namespace nivral {

class Link {
  public:
    Link(PortAddress address, Profile profile);

    const PortAddress& address() const { return address_; }
    const Profile& profile() const { return profile_; }
    // The reason of the last failure ("no answer within 1000 ms", ...).
    const std::string& why() const { return why_; }
    // The last exchange (or opening) failed.
    bool lastFailed() const { return lastFailed_; }
    // The deadline of an exchange starting now.
    Deadline deadline() const;

    // Opens the port when it is closed and sends the device set-up once;
    // false (why()) when that fails.
    bool ensureOpen(Deadline deadline);
    // Closes the port; the next ensureOpen opens it again and everything
    // is sent again.
    void close();

    // Sends `command` and returns its one-line answer.
    std::optional<std::string> query(const std::string& command, Deadline deadline);
    // Sends `command`, which has no answer; with the profile's error query,
    // asks it and fails on an instrument error.
    bool command(const std::string& command, Deadline deadline);
    // Sends each of `commands` once per opening, remembered under `key`.
    bool setupOnce(const std::string& key, const std::vector<std::string>& commands,
                   Deadline deadline);

    // Values last sent since the opening (nullopt: not sent yet).
    std::optional<double> currentRange, voltageRange, voltage;
    std::optional<bool> sourceOn;

  private:
    bool send(const std::string& command, Deadline deadline);
    // Reads up to the end of the reply to `command`: the echo, the answer
    // line when `wantAnswer`, the prompt.
    std::optional<std::string> reply(const std::string& command, bool wantAnswer,
                                     Deadline deadline);
    bool fail(std::string why);

    PortAddress address_;
    Profile profile_;
    Port port_;
    std::string in_;
    std::set<std::string> sentSetups_;
    std::string why_;
    bool lastFailed_ = false;
};

class Connection {
  public:
    Connection(PortAddress address, Profile profile);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const PortAddress& address() const { return address_; }
    const std::string& profileName() const { return profileName_; }
    void post(std::function<void(Link&)> job);
    void run(std::function<void(Link&)> job);
    // Waits until every job posted so far is done, or `deadline` passed.
    void settle(Deadline deadline);

  private:
    void loop();

    PortAddress address_;
    std::string profileName_;
    Link link_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::function<void(Link&)>> jobs_;
    std::uint64_t posted_ = 0, finished_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace nivral
