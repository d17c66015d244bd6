// SPDX-License-Identifier: GPL-3.0-or-later
#include "link.h"

#include <utility>

namespace nivral {

namespace {

bool isEnd(char c) { return c == '\r' || c == '\n'; }

// How long the prompt of a prompting device is waited for at the opening.
constexpr auto kPromptAtOpen = std::chrono::milliseconds(300);

}  // namespace

Link::Link(PortAddress address, Profile profile)
    : address_(std::move(address)), profile_(std::move(profile)) {}

Deadline Link::deadline() const {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(profile_.timeoutMs);
}

bool Link::fail(std::string why) {
    why_ = std::move(why);
    lastFailed_ = true;
    return false;
}

void Link::close() {
    port_.close();
    in_.clear();
    sentSetups_.clear();
    currentRange.reset();
    voltageRange.reset();
    voltage.reset();
    sourceOn.reset();
}

bool Link::ensureOpen(Deadline deadline) {
    if (port_.isOpen()) return true;
    close();
    if (!port_.open(address_, deadline)) return fail(port_.why());
    port_.discardInput();
    if (!profile_.prompt.empty()) {
        // A prompting device shows its prompt for an empty line; whatever it
        // said before that is not an answer to us.
        const auto settle = std::min(deadline, std::chrono::steady_clock::now() + kPromptAtOpen);
        if (port_.write(profile_.terminatorOut, settle)) {
            while (in_.find(profile_.prompt) == std::string::npos && port_.read(in_, settle) > 0) {
            }
        }
        in_.clear();
        if (!port_.isOpen()) return fail(port_.why());
    }
    return setupOnce("device", profile_.setup, deadline);
}

bool Link::setupOnce(const std::string& key, const std::vector<std::string>& commands,
                     Deadline deadline) {
    if (sentSetups_.count(key)) return true;
    for (const std::string& c : commands)
        if (!command(c, deadline)) return false;
    sentSetups_.insert(key);
    return true;
}

bool Link::send(const std::string& command, Deadline deadline) {
    // Left-overs of an earlier exchange (a late answer) are no reply to this one.
    in_.clear();
    port_.discardInput();
    if (!port_.write(command + profile_.terminatorOut, deadline)) {
        const std::string why = port_.why();
        close();
        return fail(why);
    }
    return true;
}

std::optional<std::string> Link::reply(const std::string& command, bool wantAnswer,
                                       Deadline deadline) {
    bool echoSeen = !profile_.echo;
    std::optional<std::string> answer;
    while (true) {
        std::size_t start = 0;
        while (start < in_.size() && isEnd(in_[start])) ++start;
        in_.erase(0, start);
        const bool answered = answer || !wantAnswer;
        if (!profile_.prompt.empty() && echoSeen &&
            in_.compare(0, profile_.prompt.size(), profile_.prompt) == 0) {
            in_.erase(0, profile_.prompt.size());
            if (answered) return answer ? *answer : std::string();
            fail("the prompt came without an answer");
            return std::nullopt;
        }
        const auto end = in_.find_first_of("\r\n");
        if (end != std::string::npos) {
            std::string line = in_.substr(0, end);
            in_.erase(0, end);
            if (!echoSeen) {
                if (line != command) {
                    fail("the echo \"" + line + "\" is not the command sent");
                    return std::nullopt;
                }
                echoSeen = true;
            } else if (!answer && wantAnswer) {
                answer = std::move(line);
                if (profile_.prompt.empty()) return answer;
            }
            // Any further line before the prompt is not ours; it is dropped.
            continue;
        }
        if (echoSeen && answered && profile_.prompt.empty()) return std::string();
        const int n = port_.read(in_, deadline);
        if (n == 0) {
            fail("no answer within " + std::to_string(profile_.timeoutMs) + " ms");
            // What comes late belongs to no exchange.
            in_.clear();
            return std::nullopt;
        }
        if (n < 0) {
            const std::string why = port_.why();
            close();
            fail(why);
            return std::nullopt;
        }
    }
}

std::optional<std::string> Link::query(const std::string& command, Deadline deadline) {
    if (!send(command, deadline)) return std::nullopt;
    auto answer = reply(command, true, deadline);
    if (answer) lastFailed_ = false;
    return answer;
}

bool Link::command(const std::string& command, Deadline deadline) {
    if (!send(command, deadline)) return false;
    if (!reply(command, false, deadline)) return false;
    if (profile_.errorQuery.empty()) {
        lastFailed_ = false;
        return true;
    }
    auto error = query(profile_.errorQuery, deadline);
    if (!error) return false;
    if (!profile_.errorNone.empty() && !matches(profile_.errorNone, *error))
        return fail("instrument error " + *error + " after \"" + command + "\"");
    return true;
}

Connection::Connection(PortAddress address, Profile profile)
    : address_(address),
      profileName_(profile.name),
      link_(std::move(address), std::move(profile)),
      thread_([this] { loop(); }) {}

Connection::~Connection() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Connection::post(std::function<void(Link&)> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++posted_;
    }
    wake_.notify_all();
}

void Connection::run(std::function<void(Link&)> job) {
    std::unique_lock lock(mutex_);
    jobs_.push_back(std::move(job));
    const std::uint64_t mine = ++posted_;
    wake_.notify_all();
    done_.wait(lock, [&] { return finished_ >= mine; });
}

void Connection::settle(Deadline deadline) {
    std::unique_lock lock(mutex_);
    const std::uint64_t mine = posted_;
    done_.wait_until(lock, deadline, [&] { return finished_ >= mine; });
}

void Connection::loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // quit, with nothing left to send
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job(link_);
        lock.lock();
        ++finished_;
        done_.notify_all();
    }
}

}  // namespace nivral
