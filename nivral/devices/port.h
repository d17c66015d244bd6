// SPDX-License-Identifier: GPL-3.0-or-later
// Port: where a device is connected, as nivral.ini writes it, and the open
// byte stream to it. serial:PATH[?baud=N] (8N1, no flow control, 9600 baud
// unless given) through libserialport, or through termios for a tty that
// libserialport does not know (a pseudo-terminal); tcp:HOST:PORT (a raw
// SCPI socket); usbtmc:PATH (the kernel's USBTMC device file).
//
// Not thread-safe: one Port belongs to one connection's worker thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nivral {

using Deadline = std::chrono::steady_clock::time_point;

struct PortAddress {
    enum class Kind { Serial, Tcp, Usbtmc };
    Kind kind = Kind::Serial;
    std::string text;  // as written in nivral.ini
    std::string path;  // the device file (serial, usbtmc)
    std::string host;  // tcp
    int tcpPort = 0;
    int baud = 9600;

    // The device the address names, whatever its settings: the resolved
    // path, or host:port.
    std::string device() const;
};

// Parses a port text; nullopt and `why` when it is not one.
std::optional<PortAddress> parsePort(std::string_view text, std::string& why);

// One serial port of this machine, for a listing.
struct SerialPortInfo {
    std::string path;
    std::string description;
    std::string usbId;  // "vvvv:pppp" or empty
    std::string serialNumber;
};
std::vector<SerialPortInfo> listSerialPorts();

class Port {
  public:
    Port() = default;
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Opens the port; false and why() when it cannot be opened within the
    // deadline. A port is a device or a socket, never an ordinary file, so
    // it is opened here and not through the program's file reader.
    bool open(const PortAddress& address, Deadline deadline);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& why() const { return why_; }

    // Writes all of `bytes`; false and why() on a failure or at the deadline.
    bool write(std::string_view bytes, Deadline deadline);
    // Appends what arrives to `into`: >0 bytes read, 0 at the deadline, -1
    // when the port is gone (why() says why).
    int read(std::string& into, Deadline deadline);
    // Throws away what has arrived and not been read.
    void discardInput();

  private:
    bool openSerial(const PortAddress& address);
    bool openTcp(const PortAddress& address, Deadline deadline);
    bool openUsbtmc(const PortAddress& address);
    bool fail(std::string why);

    int fd_ = -1;
    bool usbtmc_ = false;
    void* serial_ = nullptr;  // struct sp_port* when libserialport opened it
    std::string why_;
};

}  // namespace nivral
