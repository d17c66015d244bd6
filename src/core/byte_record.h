// SPDX-License-Identifier: GPL-3.0-or-later
// ByteRecord<N>: a fixed byte layout that other installations read, kept as
// its bytes, with typed reads and writes at given offsets. The named records
// (MethodParams, GlobalSettings, ...) build their accessors on it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/real6.h"

namespace velmor {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

template <std::size_t N>
class ByteRecord {
public:
    static constexpr std::size_t kSize = N;
    using Bytes = std::array<std::uint8_t, N>;

    ByteRecord() = default;
    explicit ByteRecord(const Bytes& bytes) : bytes_(bytes) {}

    const Bytes& bytes() const { return bytes_; }
    Bytes& bytes() { return bytes_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    void assign(const std::uint8_t* source) { std::memcpy(bytes_.data(), source, N); }

    friend bool operator==(const ByteRecord& a, const ByteRecord& b) { return a.bytes_ == b.bytes_; }

    double real6At(std::size_t offset) const { return Real6::fromBytes(&bytes_[offset]).toDouble(); }
    void setReal6At(std::size_t offset, double value) {
        const auto b = Real6::fromDouble(value).bytes();
        std::memcpy(&bytes_[offset], b.data(), 6);
    }
    std::int16_t int16At(std::size_t offset) const {
        return static_cast<std::int16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    void setInt16At(std::size_t offset, std::int16_t value) {
        const auto u = static_cast<std::uint16_t>(value);
        bytes_[offset] = std::uint8_t(u & 0xff);
        bytes_[offset + 1] = std::uint8_t(u >> 8);
    }
    std::uint8_t byteAt(std::size_t offset) const { return bytes_[offset]; }
    void setByteAt(std::size_t offset, std::uint8_t value) { bytes_[offset] = value; }
    bool flagAt(std::size_t offset) const { return bytes_[offset] != 0; }
    void setFlagAt(std::size_t offset, bool on) { bytes_[offset] = on ? 1 : 0; }
    Rgb colourAt(std::size_t offset) const {
        return Rgb{bytes_[offset], bytes_[offset + 1], bytes_[offset + 2]};
    }
    void setColourAt(std::size_t offset, Rgb c) {
        bytes_[offset] = c.r, bytes_[offset + 1] = c.g, bytes_[offset + 2] = c.b;
        bytes_[offset + 3] = 0;
    }
    // A zero-terminated single-byte text field of `size` bytes: the text up
    // to the first zero, at most size - 1 characters.
    std::string textAt(std::size_t offset, std::size_t size) const {
        std::size_t n = 0;
        while (n + 1 < size && bytes_[offset + n] != 0) ++n;
        return std::string(reinterpret_cast<const char*>(&bytes_[offset]), n);
    }
    // Writes at most size - 1 characters and the terminator; the bytes after
    // the terminator are left as they are.
    void setTextAt(std::size_t offset, std::size_t size, std::string_view text) {
        const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
        std::memcpy(&bytes_[offset], text.data(), n);
        bytes_[offset + n] = 0;
    }
    template <std::size_t M>
    void copyOut(std::size_t offset, ByteRecord<M>& target) const {
        std::memcpy(target.bytes().data(), &bytes_[offset], M);
    }
    template <std::size_t M>
    void copyIn(std::size_t offset, const ByteRecord<M>& source) {
        std::memcpy(&bytes_[offset], source.data(), M);
    }

private:
    Bytes bytes_{};
};

}  // namespace velmor
