// SPDX-License-Identifier: GPL-3.0-or-later
// Protocol simulators of the shipped profiles' instruments, each on its own
// pseudo-terminal, for the tests: they answer as the instruments' manuals
// say (a SCPI instrument's *IDN?, READ?, SYST:ERR? and error queue; a Numato
// relay board's echo, "\n\r" line ends and ">" prompt; a multiposition
// valve actuator's GOn, CP and NP) and record what they
// were sent and what they served. Faults on demand: silence, garbage
// replies, a slow answer, a disconnect after some readings, a wrong
// identity, an instrument error.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmor::test {

class ProtocolSimulator {
  public:
    enum class Kind { Keithley6487, Keithley2400, ScpiDmm, Numato, Selector };
    struct Faults {
        bool silent = false;          // answers nothing at all
        bool garbage = false;         // readings are not numbers
        int slowMs = 0;               // each answer waits this long
        int disconnectAfter = -1;     // hangs up after this many readings
        int silentAfter = -1;         // falls silent after this many readings
        bool wrongIdentity = false;   // another instrument's *IDN?
        bool errorOnVoltage = false;  // SOUR:VOLT puts an error into the queue
        int overflowAt = -1;          // this reading (0-based) is +9.9E37
        int baud = 0;        // > 0: the time a serial line of this rate takes, 10 bits a character
        int moveMs = 60;     // a selector's move takes this long
        bool stuck = false;  // a selector that does not move
    };

    // On a pseudo-terminal, or with `tcp` on a socket of 127.0.0.1 that
    // takes one client at a time (a LAN instrument's raw SCPI port).
    explicit ProtocolSimulator(Kind kind, std::string replyEnd = "\r", bool tcp = false)
        : kind_(kind),
          end_(std::move(replyEnd)),
          tcp_(tcp),
          zeroCheck_(kind == Kind::Keithley6487) {
        open();
        thread_ = std::thread([this] { loop(); });
    }
    ~ProtocolSimulator() {
        stop_ = true;
        thread_.join();
        closeFds();
        if (listen_ >= 0) ::close(listen_);
    }
    // The port text of nivral.ini that reaches the simulator.
    std::string portText() const {
        return tcp_ ? "tcp:127.0.0.1:" + std::to_string(tcpPort_) : "serial:" + path_;
    }

    // The slave side, as a port text names it.
    std::string path() const { return path_; }
    void setFaults(const Faults& f) {
        std::lock_guard lock(mutex_);
        faults_ = f;
    }
    // Hangs up and comes back on a new pseudo-terminal (a USB adapter
    // unplugged and plugged in again); path() is then the new one.
    void replug() {
        std::lock_guard lock(mutex_);
        closeFds();
        open();
        faults_.disconnectAfter = -1;
    }

    std::vector<std::string> commands() {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    std::vector<double> served() {
        std::lock_guard lock(mutex_);
        return served_;
    }
    std::vector<std::string> patterns() {
        std::lock_guard lock(mutex_);
        return patterns_;
    }
    // With each pattern the board also keeps what `stamp` says at that
    // moment (how many readings another simulator has served, say).
    void setStamp(std::function<long()> stamp) {
        std::lock_guard lock(mutex_);
        stamp_ = std::move(stamp);
    }
    std::vector<long> patternStamps() {
        std::lock_guard lock(mutex_);
        return stamps_;
    }
    long servedCount() {
        std::lock_guard lock(mutex_);
        return long(served_.size());
    }
    // The positions a selector was sent to, in order.
    std::vector<int> moves() {
        std::lock_guard lock(mutex_);
        return moves_;
    }
    // The positions its CP answers reported, in order.
    std::vector<int> reported() {
        std::lock_guard lock(mutex_);
        return reported_;
    }
    void setPositions(int n) {
        std::lock_guard lock(mutex_);
        positions_ = n;
    }
    bool zeroCheck() {
        std::lock_guard lock(mutex_);
        return zeroCheck_;
    }
    // The value the next reading serves; by default a fixed pseudo-random
    // sequence of currents around 1.5 uA (in volts for the multimeter).
    void setReading(std::function<double(int)> f) {
        std::lock_guard lock(mutex_);
        value_ = std::move(f);
    }

  private:
    void open() {
        in_.clear();
        if (tcp_) {
            if (listen_ >= 0) return;
            listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
            ::listen(listen_, 4);
            socklen_t len = sizeof a;
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
            tcpPort_ = ntohs(a.sin_port);
            return;
        }
        // Close-on-exec: a program the test starts must not keep the
        // terminal alive when the simulator hangs up.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master_);
        ::unlockpt(master_);
        path_ = ::ptsname(master_);
        // The simulator holds the slave open (raw, no echo of its own), so a
        // closing client never makes the master side fail.
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        ::tcgetattr(slave_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        in_.clear();
    }
    void closeFds() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
        master_ = slave_ = -1;
    }
    void loop() {
        while (!stop_) {
            int fd;
            {
                std::lock_guard lock(mutex_);
                fd = master_;
            }
            pollfd p{fd, POLLIN, 0};
            if (fd < 0 && tcp_) {
                pollfd l{listen_, POLLIN, 0};
                if (::poll(&l, 1, 20) <= 0) continue;
                const int client =
                    ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                std::lock_guard lock(mutex_);
                master_ = client;
                in_.clear();
                continue;
            }
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (::poll(&p, 1, 20) <= 0) continue;
            std::lock_guard lock(mutex_);
            if (fd != master_) continue;
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n == 0 && tcp_) {
                ::close(master_);  // the client went; wait for the next one
                master_ = -1;
            }
            if (n <= 0) continue;
            in_.append(buffer, std::size_t(n));
            std::size_t eol;
            while ((eol = in_.find_first_of("\r\n")) != std::string::npos) {
                std::string line = in_.substr(0, eol);
                in_.erase(0, eol + 1);
                lineBytes_ = line.size() + 1;
                if (kind_ == Kind::Numato)
                    numato(line);
                else if (kind_ == Kind::Selector)
                    selector(line);
                else if (!line.empty())
                    scpi(line);
                if (master_ < 0) break;
            }
        }
    }
    void send(const std::string& text) {
        if (faults_.silent || master_ < 0) return;
        if (faults_.slowMs) std::this_thread::sleep_for(std::chrono::milliseconds(faults_.slowMs));
        if (faults_.baud > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(
                (std::int64_t(lineBytes_ + text.size()) * 10 * 1000000) / faults_.baud));
        ssize_t ignored = ::write(master_, text.data(), text.size());
        (void)ignored;
    }
    std::string number(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%+.6E", v);
        return text;
    }
    void scpi(const std::string& line) {
        commands_.push_back(line);
        const bool dmm = kind_ == Kind::ScpiDmm;
        if (line == "*IDN?") {
            const char* id =
                faults_.wrongIdentity         ? "KEITHLEY INSTRUMENTS INC.,MODEL 2000,1234567,A20"
                : kind_ == Kind::Keithley6487 ? "KEITHLEY INSTRUMENTS INC.,MODEL 6487,4120331,A04  "
                                                " Oct  8 2003 10:04:58/A02  /E"
                : kind_ == Kind::Keithley2400
                    ? "KEITHLEY INSTRUMENTS INC.,MODEL 2400,1234567,C30   Mar 17 2006 09:29:29/A02 "
                      " /K/J"
                    : "Agilent Technologies,34410A,MY47001234,2.35-2.35-0.09-46-09";
            send(std::string(id) + end_);
        } else if (line == "SYST:ERR?" || line == ":SYST:ERR?") {
            std::string e =
                errors_.empty() ? (dmm ? "+0,\"No error\"" : "0,\"No error\"") : errors_.front();
            if (!errors_.empty()) errors_.pop_front();
            send(e + end_);
        } else if (line == "READ?" || line == ":MEAS:CURR?" || line == "MEAS:VOLT:DC?") {
            const int i = int(served_.size());
            if (faults_.disconnectAfter >= 0 && i >= faults_.disconnectAfter) {
                closeFds();
                return;
            }
            if (faults_.silentAfter >= 0 && i >= faults_.silentAfter) faults_.silent = true;
            if (faults_.garbage) return send("#!?" + end_);
            if (i == faults_.overflowAt) {
                served_.push_back(9.9e37);
                return send("+9.900000E+37" + end_);
            }
            const std::string text = number(zeroCheck_ ? 0.0 : value_(i));
            served_.push_back(std::strtod(text.c_str(), nullptr));
            send(text + end_);
        } else if (line == "SYST:ZCH OFF") {
            zeroCheck_ = false;
        } else if (line.rfind("SOUR:VOLT ", 0) == 0 && faults_.errorOnVoltage) {
            errors_.push_back("-222,\"Parameter data out of range\"");
        } else if (line.find('?') != std::string::npos) {
            errors_.push_back("-113,\"Undefined header\"");
        }
    }
    void selector(const std::string& line) {
        // Replies end with CR; the position is where the rotor is by now.
        if (line.empty()) return;
        commands_.push_back(line);
        char text[32];
        const auto now = std::chrono::steady_clock::now();
        if (now >= arrival_) position_ = target_;
        if (line == "CP") {
            std::snprintf(text, sizeof text, "CP%02d", position_);
            reported_.push_back(position_);
            send((faults_.wrongIdentity ? std::string("ERR") : std::string(text)) + "\r");
        } else if (line == "NP") {
            std::snprintf(text, sizeof text, "NP%02d", positions_);
            send(std::string(text) + "\r");
        } else if (line.rfind("GO", 0) == 0 && line.size() > 2) {
            const int n = std::atoi(line.c_str() + 2);
            moves_.push_back(n);
            if (faults_.stuck || n < 1 || n > positions_) return;
            target_ = n;
            arrival_ = now + std::chrono::milliseconds(faults_.moveMs);
        }
    }
    void numato(const std::string& line) {
        // The board echoes what it receives, ends lines with LF CR and shows
        // its prompt after every answer.
        if (faults_.silent) return;
        std::string answer;
        if (line == "ver") {
            answer = faults_.wrongIdentity ? "garbled" : "00000008";
        } else if (line.rfind("relay writeall ", 0) == 0) {
            patterns_.push_back(line.substr(15));
            stamps_.push_back(stamp_ ? stamp_() : 0);
            pattern_ = line.substr(15);
        } else if (line == "relay readall") {
            answer = pattern_;
        }
        if (!line.empty()) commands_.push_back(line);
        send(line + "\n\r" + (answer.empty() ? "" : answer + "\n\r") + ">");
    }

    Kind kind_;
    std::string end_;
    bool tcp_;
    int listen_ = -1, tcpPort_ = 0;
    std::size_t lineBytes_ = 0;  // the command just received, with its terminator
    std::mutex mutex_;
    int master_ = -1, slave_ = -1;
    std::string path_, in_, pattern_ = "00";
    Faults faults_;
    bool zeroCheck_;  // the 6487 reads its input shorted until SYST:ZCH OFF
    std::deque<std::string> errors_;
    std::vector<std::string> commands_, patterns_;
    std::vector<double> served_;
    std::vector<int> moves_, reported_;
    int position_ = 1, target_ = 1, positions_ = 10;
    std::chrono::steady_clock::time_point arrival_{};
    std::function<long()> stamp_;
    std::vector<long> stamps_;
    std::function<double(int)> value_ = [](int i) {
        // A fixed sequence with no two equal neighbours.
        return (1.0 + 0.5 * std::sin(0.7 * i) + 0.001 * (i % 13)) * 1e-6;
    };
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace velmor::test
