// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <thread>
#include <utility>

namespace nivral {

namespace {

constexpr int kMeter = 21, kTimer = 24, kValves = 25, kSelector = 26, kDac = 27;
constexpr int kMeterSetup = 40, kRange = 44, kFullScale = 46;
// All devices together answer their identity within this time at start-up.
constexpr auto kIdentifyTime = std::chrono::milliseconds(2000);
// A module found not ready is asked again at most this often.
constexpr auto kRetryAfter = std::chrono::milliseconds(1000);
// How often a moving sample selector is asked where it is.
constexpr auto kPollSelector = std::chrono::milliseconds(20);
// A reading waits at most this long for the valve and voltage writes before it
// (each of those ends by its own timeout well before).
constexpr auto kSettleLimit = std::chrono::milliseconds(2000);
constexpr double kNotARealReading = std::numeric_limits<double>::quiet_NaN();

// The meter's set-up (once per opening) and its range (when it changed).
bool prepareMeter(Link& link, double range, Deadline d) {
    const Profile& p = link.profile();
    const double target = rangeFor(p.currentRanges, range);
    if (!link.ensureOpen(d) || !link.setupOnce("meter", p.meterSetup, d)) return false;
    if (p.currentRange.empty() || link.currentRange == target) return true;
    if (!link.command(fillIn(p.currentRange, target), d)) return false;
    link.currentRange = target;
    return true;
}

std::string cut(std::string text) {
    if (text.size() > 255) text.resize(255);
    return text;
}

}  // namespace

Devices::Devices(const Settings& settings) { configure(settings); }

Devices::~Devices() {
    // The workers finish what was handed to them (the voltage off at Stop)
    // before anything they use goes.
    std::array<std::shared_ptr<Connection>, 4> connections;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < modules_.size(); ++i)
            connections[i] = std::move(modules_[i].connection);
    }
    for (auto& c : connections) c.reset();
}

Devices::Module* Devices::module(int address) {
    for (Module& m : modules_)
        if (m.address == address) return &m;
    return nullptr;
}

void Devices::configure(const Settings& settings) {
    owner_.setPath(OwnerRecord::choosePath(settings.ownerFile));
    amperesPerVolt_ = settings.amperesPerVolt;
    relays_ = settings.relays;
    selectorPositions_ = settings.selectorPositions;
    fullScale_ = settings.fullScaleV;
    range_ = settings.rangeUa * 1e-6;

    struct Entry {
        int address;
        const char* words;
        const char* section;
        const DeviceModuleSettings* device;
    };
    const Entry entries[4] = {{kMeter, "current meter", "meter", &settings.meterDevice},
                              {kDac, "DAC", "dac", &settings.dacDevice},
                              {kValves, "valve controller", "valves", &settings.valvesDevice},
                              {kSelector, "sample selector", "selector", &settings.selectorDevice}};
    struct Shared {
        std::shared_ptr<Connection> connection;
        std::string port, profile, section;
        int baud = 0;
    };
    std::map<std::string, Shared> byDevice;
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        Module& m = modules_[i];
        const Entry& e = entries[i];
        m.address = e.address;
        m.words = e.words;
        m.port = e.device->port;
        m.profileName = e.device->profile.empty() ? "none" : e.device->profile;
        if (e.device->profile.empty() && !m.port.empty()) {
            m.problem = "[" + std::string(e.section) +
                        "] has a port but no profile (profile=none for a module set by hand)";
            m.reason = m.problem;
            m.identity = Identity::NotReady;
            std::fprintf(stderr, "nivral: %s is not ready: %s\n", m.words, m.problem.c_str());
            continue;
        }
        if (e.address == kSelector && m.none()) {
            // No sample selector: the operator moves the sample line.
            m.absent = true;
            m.identity = Identity::NotReady;
            continue;
        }
        if (m.none() || m.port.empty()) {
            // Set by hand: present, and nothing is opened or sent.
            m.profileName = "none";
            m.identity = Identity::Ready;
            continue;
        }
        std::string why;
        auto address = parsePort(m.port, why);
        auto profile = address ? loadProfile(m.profileName, why) : std::nullopt;
        if (profile) {
            const bool speaks = e.address == kMeter    ? profile->speaksMeter()
                                : e.address == kDac    ? profile->speaksDac()
                                : e.address == kValves ? profile->speaksValves()
                                                       : profile->speaksSelector();
            if (!speaks)
                why = "the profile " + m.profileName + " has no commands for a " + m.words;
            else if (e.address == kMeter && profile->scaleFromIni && !(amperesPerVolt_ > 0))
                why = "the profile " + m.profileName +
                      " needs [meter] amperes_per_volt in nivral.ini";
        }
        if (!profile || !why.empty()) {
            m.problem = why;
            m.reason = why;
            m.identity = Identity::NotReady;
            std::fprintf(stderr, "nivral: %s on %s is not ready: %s\n", m.words, m.port.c_str(),
                         why.c_str());
            continue;
        }
        Shared& shared = byDevice[address->device()];
        if (shared.connection) {
            // Another name of the same device (a /dev/serial/by-id link) is
            // the same connection; other settings for it are an error.
            if (shared.baud != address->baud || shared.profile != m.profileName) {
                m.problem = "[" + std::string(e.section) + "] names the device of [" +
                            shared.section + "] with other settings (" + shared.port + ", " +
                            shared.profile + ")";
                m.reason = m.problem;
                m.identity = Identity::NotReady;
                std::fprintf(stderr, "nivral: %s is not ready: %s\n", m.words, m.problem.c_str());
                continue;
            }
            m.connection = shared.connection;
        } else {
            m.connection = std::make_shared<Connection>(*address, *profile);
            shared = Shared{m.connection, m.port, m.profileName, e.section, address->baud};
        }
    }
    const Deadline deadline = std::chrono::steady_clock::now() + kIdentifyTime;
    startDeadline_ = deadline + std::chrono::milliseconds(200);
    for (Module& m : modules_)
        if (m.connection) identify(m, deadline);
}

void Devices::identify(Module& m, Deadline deadline) {
    m.identity = Identity::Pending;
    const int address = m.address;
    m.connection->post([this, address, deadline](Link& link) {
        std::string why, answer;
        bool ok = link.ensureOpen(deadline);
        if (ok && !link.profile().identify.empty()) {
            auto reply = link.query(link.profile().identify, std::min(deadline, link.deadline()));
            // A late answer to someone else's query (a program that was
            // killed mid-reading) is no identity: ask once more.
            if (reply && !link.profile().identity.empty() &&
                !matches(link.profile().identity, *reply))
                reply = link.query(link.profile().identify, std::min(deadline, link.deadline()));
            ok = reply.has_value();
            if (ok) answer = *reply;
            if (ok && !link.profile().identity.empty() &&
                !matches(link.profile().identity, answer)) {
                ok = false;
                why = "answered as \"" + answer + "\"";
            }
        }
        // A sample selector also says how many positions it has.
        int positions = 0;
        if (ok && address == kSelector && !link.profile().positions.empty()) {
            auto reply = link.query(link.profile().positions, std::min(deadline, link.deadline()));
            if (auto n = reply ? trailingNumber(*reply) : std::nullopt) positions = *n;
        }
        if (!ok && why.empty()) why = link.why();
        std::lock_guard lock(mutex_);
        Module* m = module(address);
        m->identity = ok ? Identity::Ready : Identity::NotReady;
        m->identityText = ok ? answer : std::string();
        if (ok) m->positions = positions;
        m->reason = ok ? std::string() : why;
        // Said once on stderr too, beside the program's "System not ready".
        if (!ok && m->reported != why)
            std::fprintf(stderr, "nivral: %s on %s is not ready: %s\n", m->words, m->port.c_str(),
                         why.c_str());
        m->reported = ok ? std::string() : why;
        identified_.notify_all();
    });
}

void Devices::waitIdentified(Deadline deadline) {
    std::unique_lock lock(mutex_);
    identified_.wait_until(lock, deadline, [this] {
        return std::none_of(modules_.begin(), modules_.end(),
                            [](const Module& m) { return m.identity == Identity::Pending; });
    });
}

double Devices::queryModule(int address, double code) {
    if (address == kSelector && code == 7.0) {
        if (queryModule(kSelector, 5.0) != 11.0) return 0.0;
        std::lock_guard lock(mutex_);
        return selectorPositions_ > 0 ? selectorPositions_ : module(kSelector)->positions;
    }
    if (code != 5.0) return 0.0;
    if (address == kTimer) return 11.0;
    {
        std::lock_guard lock(mutex_);
        Module* m = module(address);
        if (!m || m->absent) return 0.0;
        if (m->identity == Identity::Ready) return 11.0;
        if (!m->problem.empty()) return 0.0;
        // During a run the answer is what is known: nobody waits on a device.
        if (claimed_ && m->identity != Identity::Pending) return 0.0;
        // A device found silent is asked again (it may have been plugged in),
        // all such devices together.
        const auto now = std::chrono::steady_clock::now();
        if (m->identity == Identity::NotReady && now - lastTry_ > kRetryAfter) {
            lastTry_ = now;
            for (Module& other : modules_)
                if (other.connection && other.identity == Identity::NotReady &&
                    other.problem.empty())
                    identify(other, now + kIdentifyTime);
        }
    }
    waitIdentified(std::chrono::steady_clock::now() + kIdentifyTime +
                   std::chrono::milliseconds(200));
    std::lock_guard lock(mutex_);
    return module(address)->identity == Identity::Ready ? 11.0 : 0.0;
}

void Devices::setFault(int address, const std::string& why) {
    Module* m = module(address);
    const std::string text = std::string(m->words) + " on " + m->port + ": " + why;
    m->fault = text;
    m->lastFault = text;
}

void Devices::clearFault(int address) { module(address)->lastFault.clear(); }

std::string Devices::takeFault(int address) {
    std::lock_guard lock(mutex_);
    Module* m = module(address);
    if (!m) return {};
    return cut(std::exchange(m->fault, std::string()));
}

std::string Devices::takeNotice(int address) {
    noticesTaken_ = true;
    std::lock_guard lock(mutex_);
    Module* m = module(address);
    if (!m) return {};
    return cut(std::exchange(m->notice, std::string()));
}

bool Devices::mayControl() { return owner_.mayControl(); }

void Devices::syncMeter() {
    Module* m = module(kMeter);
    if (!m->connection) return;
    const double range = range_;
    m->connection->post([this, range](Link& link) {
        const bool ok = prepareMeter(link, range, link.deadline());
        std::lock_guard lock(mutex_);
        if (!ok) setFault(kMeter, link.why());
    });
}

void Devices::syncDac() {
    Module* m = module(kDac);
    if (!m->connection) return;
    const double fullScale = fullScale_, volts = volts_;
    const std::uint64_t generation = ++dacGeneration_;
    m->connection->post([this, fullScale, volts, generation](Link& link) {
        {
            // Behind a failed exchange only the newest voltage is tried:
            // Pause, Stop and the release each send 0 V to a silent device.
            std::lock_guard lock(mutex_);
            if (link.lastFailed() && generation != dacGeneration_) return;
        }
        const Profile& p = link.profile();
        const Deadline d = link.deadline();
        const double range = rangeFor(p.voltageRanges, fullScale);
        // Never beyond the full scale the program set, nor the source's range.
        const double limit = p.voltageRanges.empty() ? fullScale : std::min(fullScale, range);
        const double v = std::clamp(volts, -limit, limit);
        bool ok = link.ensureOpen(d) && link.setupOnce("dac", p.dacSetup, d);
        if (ok && !p.voltageRange.empty() && link.voltageRange != range) {
            ok = link.command(fillIn(p.voltageRange, range), d);
            if (ok) link.voltageRange = range;
        }
        if (ok && v == 0.0) {
            // 0 V switches the source off; the next non-zero value on again.
            if (!p.voltageOff.empty() && link.sourceOn != false) {
                ok = link.command(p.voltageOff, d);
                if (ok) link.sourceOn = false;
            } else if (p.voltageOff.empty() && link.voltage != 0.0) {
                ok = link.command(fillIn(p.voltageSet, 0.0), d);
                if (ok) link.voltage = 0.0;
            }
        } else if (ok) {
            if (link.voltage != v) {
                ok = link.command(fillIn(p.voltageSet, v), d);
                if (ok) link.voltage = v;
            }
            if (ok && !p.voltageOn.empty() && link.sourceOn != true) {
                ok = link.command(p.voltageOn, d);
                if (ok) link.sourceOn = true;
            }
        }
        std::lock_guard lock(mutex_);
        if (!ok)
            setFault(kDac, link.why());
        else
            clearFault(kDac);
    });
}

void Devices::setModuleParameter(int address, double value) {
    if (!std::isfinite(value) || !mayControl()) return;
    std::lock_guard lock(mutex_);
    switch (address) {
        case kMeterSetup:
            syncMeter();
            break;
        case kRange:
            if (value > 0.0 && value != range_) {
                range_ = value;
                syncMeter();
            }
            break;
        case kFullScale:
            fullScale_ = std::fabs(value);
            volts_ = std::clamp(volts_, -fullScale_, fullScale_);
            syncDac();
            break;
        default:
            break;
    }
}

std::string Devices::getDriverText(int item, double argument) {
    const int address = int(std::lround(argument));
    if (item == 2) return cut(owner_.ownerText());
    // At start-up the texts wait for the identities (at most 2 s, once).
    if (item != 3 && item != 4) waitIdentified(startDeadline_);
    std::lock_guard lock(mutex_);
    if (address == kTimer) {
        switch (item) {
            case 1:
            case 5:
                return "host clock";
            default:
                return {};
        }
    }
    Module* m = module(address);
    // No sample selector: its profile is none, and it has no name.
    if (!m || (m->absent && item != 4)) return {};
    switch (item) {
        case 1: {
            std::string name = m->profileName;
            if (!m->identityText.empty()) name += " " + m->identityText;
            if (!m->port.empty()) name += " on " + m->port;
            return cut(name);
        }
        case 3:
            return cut(m->port);
        case 4:
            return cut(m->profileName);
        case 5:
            return cut(m->identityText);
        case 6:
            return cut(!m->lastFault.empty() ? m->lastFault
                       : m->reason.empty()
                           ? std::string()
                           : std::string(m->words) + " on " + m->port + ": " + m->reason);
        default:
            return {};
    }
}

std::string Devices::setDriverText(int item, const std::string& text) {
    if (item != 2) return {};
    if (!text.empty()) {
        const std::string owner = owner_.claim(text);
        std::lock_guard lock(mutex_);
        overflowReported_ = false;  // a new run reports its first overflow again
        for (Module& m : modules_) m.notice.clear();
        claimed_ = owner == text;
        return cut(owner);
    }
    if (owner_.release()) {
        std::lock_guard lock(mutex_);
        claimed_ = false;
        volts_ = 0.0;
        syncDac();
        return {};
    }
    return cut(owner_.ownerText());
}

void Devices::moveSelector(int position) {
    Module* m = module(kSelector);
    if (!m->connection || !m->problem.empty()) return;
    const int positions = selectorPositions_ > 0 ? selectorPositions_ : m->positions;
    if (position < 1 || (positions > 0 && position > positions)) {
        setFault(kSelector,
                 "there is no position " + std::to_string(position) +
                     (positions > 0 ? " (1 to " + std::to_string(positions) + ")" : std::string()));
        return;
    }
    m->connection->post([this, position](Link& link) {
        // The move and its arrival within the profile's timeout.
        const Profile& p = link.profile();
        const Deadline d = link.deadline();
        bool ok = link.ensureOpen(d) && link.command(fillIn(p.move, position), d);
        int at = 0;
        bool answered = false;  // the selector told where it is at least once
        while (ok && at != position) {
            auto reply = link.query(p.position, d);
            ok = reply.has_value();
            // A reply that is no position (an answer to the move) is passed over.
            if (ok) at = trailingNumber(*reply).value_or(at);
            answered = answered || ok;
            if (ok && at != position) {
                if (std::chrono::steady_clock::now() + kPollSelector >= d) break;
                std::this_thread::sleep_for(kPollSelector);
            }
        }
        std::string why = link.why();
        // A selector that answered and whose last answer the move's time cut
        // short is one that did not arrive in time, not a silent one.
        const bool outOfTime = !ok && answered && std::chrono::steady_clock::now() >= d;
        if ((ok || outOfTime) && at != position) {
            ok = false;
            why = "did not reach position " + std::to_string(position) + " within " +
                  std::to_string(p.timeoutMs) + " ms (at " + std::to_string(at) + ")";
        }
        std::lock_guard lock(mutex_);
        if (!ok)
            setFault(kSelector, why);
        else
            clearFault(kSelector);
    });
}

void Devices::writeModuleValue(int address, double value) {
    if (!std::isfinite(value) || !mayControl()) return;
    if (address == kSelector) {
        std::lock_guard lock(mutex_);
        const double n = std::round(value);
        moveSelector(std::fabs(value - n) < 1e-9 && std::fabs(n) < 1e6 ? int(n) : 0);
        return;
    }
    if (address != kDac) return;
    std::lock_guard lock(mutex_);
    volts_ = std::clamp(value, -fullScale_, fullScale_);
    syncDac();
}

void Devices::settleOutputs() {
    // A reading starts once the valves and the voltage sent before it are
    // out: a valve step belongs before the tick that follows it, on every
    // port. The meter's own port keeps its order anyway. (This waits on the
    // reading's thread only; the writes themselves never wait.)
    std::vector<std::shared_ptr<Connection>> others;
    {
        std::lock_guard lock(mutex_);
        const Module* meter = module(kMeter);
        for (int address : {kValves, kDac}) {
            const Module* m = module(address);
            if (m && m->connection && m->connection != meter->connection &&
                std::find(others.begin(), others.end(), m->connection) == others.end())
                others.push_back(m->connection);
        }
    }
    const Deadline deadline = std::chrono::steady_clock::now() + kSettleLimit;
    for (const auto& connection : others) connection->settle(deadline);
}

void Devices::writeModuleByte(int address, std::uint8_t value) {
    if (address == kMeter) {
        settleOutputs();
        std::lock_guard lock(mutex_);
        Module* m = module(kMeter);
        readingStart_ = std::chrono::steady_clock::now();
        if (!m->connection || !m->problem.empty()) {
            reading_.reset();
            return;
        }
        auto promise = std::make_shared<std::promise<double>>();
        reading_ = promise->get_future();
        const double range = range_, scale = amperesPerVolt_;
        m->connection->post([this, promise, range, scale](Link& link) {
            const Profile& p = link.profile();
            const Deadline d = link.deadline();
            const double target = rangeFor(p.currentRanges, range);
            const bool ok = prepareMeter(link, range, d);
            std::optional<std::string> reply;
            if (ok) reply = link.query(p.read, d);
            std::optional<double> value = reply ? parseReading(*reply, p.unit) : std::nullopt;
            std::string why = link.why();
            if (reply && !value) why = "the reply \"" + *reply + "\" is not a reading";
            std::lock_guard lock(mutex_);
            if (!value) {
                setFault(kMeter, why);
                promise->set_value(kNotARealReading);
                return;
            }
            clearFault(kMeter);
            double amperes = *value;
            if (std::fabs(amperes) >= p.overflow * (1 - 1e-6)) {
                // Beyond the range: its full scale with the sign, as a meter saturates.
                const double full = p.currentRanges.empty() ? range : target;
                if (!overflowReported_) {
                    overflowReported_ = true;
                    char scale[32];
                    std::snprintf(scale, sizeof scale, "%g", full);
                    Module* meter = module(kMeter);
                    meter->notice = "current meter on " + meter->port +
                                    ": a reading beyond the range (" + *reply +
                                    "), stored as the full scale " + scale + " A";
                    if (!noticesTaken_) std::fprintf(stderr, "nivral: %s\n", meter->notice.c_str());
                }
                amperes = std::copysign(full, amperes);
            } else if (p.scaleFromIni) {
                amperes *= scale;
            }
            promise->set_value(amperes);
        });
        return;
    }
    if (address == kValves && mayControl()) {
        std::lock_guard lock(mutex_);
        Module* m = module(kValves);
        if (!m->connection || !m->problem.empty()) return;
        // Valve k is relay k-1; bits beyond the board's relays are dropped.
        const unsigned mask = relays_ >= 16 ? 0xffffu : (1u << relays_) - 1u;
        char hex[8];
        std::snprintf(hex, sizeof hex, relays_ > 8 ? "%04x" : "%02x", value & mask);
        const std::string hexText = hex;
        m->connection->post([this, hexText](Link& link) {
            const Deadline d = link.deadline();
            const bool ok =
                link.ensureOpen(d) && link.command(fillIn(link.profile().pattern, 0, hexText), d);
            std::lock_guard lock(mutex_);
            if (!ok)
                setFault(kValves, link.why());
            else
                clearFault(kValves);
        });
    }
}

double Devices::readModuleValue(int address) {
    switch (address) {
        case kMeter: {
            std::optional<std::future<double>> reading;
            std::chrono::steady_clock::time_point start;
            {
                std::lock_guard lock(mutex_);
                reading.swap(reading_);
                start = readingStart_;
            }
            if (reading) {
                const double v = reading->get();
                std::lock_guard lock(mutex_);
                lastReading_ = std::isnan(v) ? 0.0 : v;
            }
            // On a virtual clock the exchange's real time moves it on (at
            // least 1 ms), so a reading loop over that clock always ends.
            if (time_.isVirtual()) {
                const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
                time_.advance(std::max<std::int64_t>(1, (ms + 999) / 1000));
            }
            std::lock_guard lock(mutex_);
            return lastReading_;
        }
        case kTimer:
            return time_.seconds();
        case kDac: {
            std::lock_guard lock(mutex_);
            return volts_;
        }
        case kRange: {
            std::lock_guard lock(mutex_);
            return range_;
        }
        case kFullScale: {
            std::lock_guard lock(mutex_);
            return fullScale_;
        }
        default:
            return 0.0;
    }
}

}  // namespace nivral
