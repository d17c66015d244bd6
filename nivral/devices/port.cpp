// SPDX-License-Identifier: GPL-3.0-or-later
#include "port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libserialport.h>
#include <linux/usb/tmc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace nivral {

namespace {

std::optional<int> wholeNumber(std::string_view v, int lo, int hi) {
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc{} || end != v.data() + v.size() || n < lo || n > hi) return std::nullopt;
    return n;
}

int msUntil(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    return int(std::clamp<long long>(left, 0, INT_MAX));
}

speed_t speedFor(int baud) {
    switch (baud) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return B0;
    }
}

std::string text(const char* s) { return s ? s : ""; }

}  // namespace

std::string PortAddress::device() const {
    if (kind == Kind::Tcp) return host + ":" + std::to_string(tcpPort);
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    return path;
}

std::optional<PortAddress> parsePort(std::string_view text, std::string& why) {
    PortAddress a;
    a.text = std::string(text);
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        why = "\"" + a.text + "\" is not a port (serial:PATH, tcp:HOST:PORT or usbtmc:PATH)";
        return std::nullopt;
    }
    const std::string_view scheme = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    if (scheme == "serial") {
        a.kind = PortAddress::Kind::Serial;
        if (const auto q = rest.find('?'); q != std::string_view::npos) {
            const std::string_view option = rest.substr(q + 1);
            rest = rest.substr(0, q);
            if (option.substr(0, 5) != "baud=") {
                why = "\"" + a.text + "\": the only option of a serial port is baud=N";
                return std::nullopt;
            }
            const auto baud = wholeNumber(option.substr(5), 1, 4000000);
            if (!baud || speedFor(*baud) == B0) {
                why = "\"" + a.text + "\": not a baud rate this port can use";
                return std::nullopt;
            }
            a.baud = *baud;
        }
        a.path = std::string(rest);
    } else if (scheme == "usbtmc") {
        a.kind = PortAddress::Kind::Usbtmc;
        a.path = std::string(rest);
    } else if (scheme == "tcp") {
        a.kind = PortAddress::Kind::Tcp;
        const auto last = rest.rfind(':');
        const auto port = last == std::string_view::npos
                              ? std::nullopt
                              : wholeNumber(rest.substr(last + 1), 1, 65535);
        if (!port || last == 0) {
            why = "\"" + a.text + "\": a TCP port is tcp:HOST:PORT";
            return std::nullopt;
        }
        a.host = std::string(rest.substr(0, last));
        if (a.host.size() > 2 && a.host.front() == '[' && a.host.back() == ']')
            a.host = a.host.substr(1, a.host.size() - 2);  // [::1]
        a.tcpPort = *port;
        return a;
    } else {
        why = "\"" + a.text + "\": unknown kind of port \"" + std::string(scheme) + "\"";
        return std::nullopt;
    }
    if (a.path.empty() || a.path.front() != '/') {
        why = "\"" + a.text + "\": the device file must be an absolute path";
        return std::nullopt;
    }
    return a;
}

std::vector<SerialPortInfo> listSerialPorts() {
    std::vector<SerialPortInfo> list;
    struct sp_port** ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK) return list;
    for (int i = 0; ports[i]; ++i) {
        SerialPortInfo info;
        info.path = text(sp_get_port_name(ports[i]));
        info.description = text(sp_get_port_description(ports[i]));
        if (sp_get_port_transport(ports[i]) == SP_TRANSPORT_USB) {
            int vid = 0, pid = 0;
            if (sp_get_port_usb_vid_pid(ports[i], &vid, &pid) == SP_OK) {
                char id[16];
                std::snprintf(id, sizeof id, "%04x:%04x", vid & 0xffff, pid & 0xffff);
                info.usbId = id;
            }
            info.serialNumber = text(sp_get_port_usb_serial(ports[i]));
        }
        list.push_back(std::move(info));
    }
    sp_free_port_list(ports);
    std::sort(list.begin(), list.end(),
              [](const SerialPortInfo& a, const SerialPortInfo& b) { return a.path < b.path; });
    return list;
}

Port::~Port() { close(); }

bool Port::fail(std::string why) {
    why_ = std::move(why);
    close();
    return false;
}

void Port::close() {
    if (serial_) {
        sp_close(static_cast<sp_port*>(serial_));
        sp_free_port(static_cast<sp_port*>(serial_));
        serial_ = nullptr;
        fd_ = -1;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    usbtmc_ = false;
}

bool Port::open(const PortAddress& address, Deadline deadline) {
    close();
    why_.clear();
    switch (address.kind) {
        case PortAddress::Kind::Serial:
            return openSerial(address);
        case PortAddress::Kind::Tcp:
            return openTcp(address, deadline);
        case PortAddress::Kind::Usbtmc:
            return openUsbtmc(address);
    }
    return false;
}

bool Port::openSerial(const PortAddress& address) {
    // libserialport for the serial ports it knows (it finds them in sysfs);
    // a pseudo-terminal or another tty it does not know is set up here.
    struct sp_port* port = nullptr;
    if (sp_get_port_by_name(address.path.c_str(), &port) == SP_OK) {
        if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
            const std::string why = text(sp_last_error_message());
            sp_free_port(port);
            return fail(address.path + ": " + why);
        }
        serial_ = port;
        if (sp_set_baudrate(port, address.baud) != SP_OK || sp_set_bits(port, 8) != SP_OK ||
            sp_set_parity(port, SP_PARITY_NONE) != SP_OK || sp_set_stopbits(port, 1) != SP_OK ||
            sp_set_flowcontrol(port, SP_FLOWCONTROL_NONE) != SP_OK)
            return fail(address.path + ": cannot set " + std::to_string(address.baud) +
                        " baud 8N1: " + text(sp_last_error_message()));
        int fd = -1;
        if (sp_get_port_handle(port, &fd) != SP_OK || fd < 0)
            return fail(address.path + ": no handle for the port");
        fd_ = fd;
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
        return true;
    }
    if (port) sp_free_port(port);
    fd_ = ::open(address.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return fail(address.path + ": " + std::strerror(errno));
    struct termios tio {};
    if (!::isatty(fd_) || ::tcgetattr(fd_, &tio) != 0)
        return fail(address.path + ": not a serial port");
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CRTSCTS | CSTOPB | PARENB);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speedFor(address.baud));
    ::cfsetospeed(&tio, speedFor(address.baud));
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0)
        return fail(address.path + ": cannot set " + std::to_string(address.baud) + " baud 8N1");
    return true;
}

bool Port::openTcp(const PortAddress& address, Deadline deadline) {
    struct addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    const std::string service = std::to_string(address.tcpPort);
    if (const int rc = ::getaddrinfo(address.host.c_str(), service.c_str(), &hints, &found);
        rc != 0)
        return fail(address.host + ": " + ::gai_strerror(rc));
    std::string why = "no address";
    for (auto* ai = found; ai; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                ai->ai_protocol);
        if (fd < 0) continue;
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            struct pollfd p {
                fd, POLLOUT, 0
            };
            rc = ::poll(&p, 1, msUntil(deadline));
            int err = ETIMEDOUT;
            socklen_t len = sizeof err;
            if (rc == 1) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            errno = err;
            rc = err == 0 ? 0 : -1;
        }
        if (rc == 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::freeaddrinfo(found);
            fd_ = fd;
            return true;
        }
        why = errno == ETIMEDOUT ? "no connection within the timeout" : std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return fail(address.host + ":" + service + ": " + why);
}

bool Port::openUsbtmc(const PortAddress& address) {
    fd_ = ::open(address.path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) return fail(address.path + ": " + std::strerror(errno));
    usbtmc_ = true;
    return true;
}

bool Port::write(std::string_view bytes, Deadline deadline) {
    if (fd_ < 0) return fail("the port is not open");
    if (usbtmc_) {
        // One message per write; the kernel's own timeout bounds it.
        unsigned int ms = unsigned(std::max(1, msUntil(deadline)));
        ::ioctl(fd_, USBTMC_IOCTL_SET_TIMEOUT, &ms);
        if (::write(fd_, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            return fail(std::string("write: ") + std::strerror(errno));
        return true;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        const bool notSocket = n < 0 && errno == ENOTSOCK;
        const ssize_t m = notSocket ? ::write(fd_, bytes.data(), bytes.size()) : n;
        if (m > 0) {
            bytes.remove_prefix(std::size_t(m));
            continue;
        }
        if (m < 0 && errno != EAGAIN && errno != EINTR)
            return fail(std::string("the port is gone (") + std::strerror(errno) + ")");
        struct pollfd p {
            fd_, POLLOUT, 0
        };
        if (::poll(&p, 1, msUntil(deadline)) == 0) return fail("cannot send within the timeout");
    }
    return true;
}

int Port::read(std::string& into, Deadline deadline) {
    if (fd_ < 0) {
        why_ = "the port is not open";
        return -1;
    }
    char buffer[512];
    if (usbtmc_) {
        unsigned int ms = unsigned(std::max(1, msUntil(deadline)));
        ::ioctl(fd_, USBTMC_IOCTL_SET_TIMEOUT, &ms);
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, std::size_t(n));
            return int(n);
        }
        if (n < 0 && errno == ETIMEDOUT) return 0;
        why_ = std::string("the port is gone (") + (n == 0 ? "end of file" : std::strerror(errno)) +
               ")";
        return -1;
    }
    while (true) {
        struct pollfd p {
            fd_, POLLIN, 0
        };
        const int rc = ::poll(&p, 1, msUntil(deadline));
        if (rc == 0) return 0;
        if (rc < 0) {
            if (errno == EINTR) continue;
            why_ = std::string("poll: ") + std::strerror(errno);
            return -1;
        }
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, std::size_t(n));
            return int(n);
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        why_ = std::string("the port is gone (") + (n == 0 ? "closed" : std::strerror(errno)) + ")";
        return -1;
    }
}

void Port::discardInput() {
    if (fd_ < 0 || usbtmc_) return;
    char buffer[512];
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace nivral
