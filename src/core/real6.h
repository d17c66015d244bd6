// SPDX-License-Identifier: GPL-3.0-or-later
// Real6: the 6-byte real in which every stored floating value is kept
// (velmor.ini, measuring-data files, the driver's values).
//
// Byte 0 is the exponent biased by 129 (0 means the value 0), bytes 1..5 hold
// the 39-bit fraction from lowest to highest, and bit 7 of byte 5 is the sign.
// Encoding keeps the 40 leading mantissa bits and rounds to nearest, halfway
// away from zero; decoding is exact.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmor {

class Real6 {
  public:
    using Bytes = std::array<std::uint8_t, 6>;

    // The largest magnitude a Real6 holds: (2 - 2^-39) * 2^126, just under 2^127.
    static double maxValue();
    // The smallest non-zero magnitude, 2^-128.
    static double minPositive();

    Real6() = default;

    // Fails (nullopt) when the rounded magnitude would reach 2^127, or for NaN
    // and infinities.
    static std::optional<Real6> tryFromDouble(double value);
    // For computed values: an overflow is clamped to the largest Real6 of the
    // same sign, NaN becomes 0. The program never ends on an overflow.
    static Real6 fromDouble(double value);
    static Real6 fromBytes(const std::uint8_t* bytes) {
        Real6 r;
        for (int i = 0; i < 6; ++i) r.bytes_[i] = bytes[i];
        return r;
    }
    static Real6 fromBytes(const Bytes& bytes) { return fromBytes(bytes.data()); }

    double toDouble() const { return decode(bytes_.data()); }
    // The value of the six bytes at `bytes`, without a branch.
    static double decode(const std::uint8_t* bytes) {
        std::uint64_t w = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&w, bytes, 6);
        } else {
            for (int i = 5; i >= 0; --i) w = (w << 8) | bytes[i];
        }
        return fromWord(w);
    }
    // The value of the six bytes read as the low 48 bits of a little-endian
    // word (the bits above are ignored): the exponent 0 (the value 0) becomes
    // a mask. Exactly a double: the exponent fits, the 39 fraction bits
    // become the top of the 52.
    static double fromWord(std::uint64_t w) {
        const std::uint64_t exponent = w & 0xff;
        const std::uint64_t fraction = (w >> 8) & ((std::uint64_t{1} << 39) - 1);
        const std::uint64_t bits =
            (((w >> 47) & 1) << 63) | ((exponent - 129 + 1023) << 52) | (fraction << 13);
        return std::bit_cast<double>(bits & -std::uint64_t(exponent != 0));
    }
    const Bytes& bytes() const { return bytes_; }

    friend bool operator==(const Real6& a, const Real6& b) { return a.toDouble() == b.toDouble(); }

  private:
    static Real6 fromDoubleSlow(double value);  // zero, tiny, huge, NaN
    Bytes bytes_{};
};

// The common case on the IEEE bits: keep 40 mantissa bits, rounding the
// magnitude up on the first dropped bit (a carry moves into the exponent).
inline Real6 Real6::fromDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto exponent = (bits >> 52) & 0x7ff;
    if (exponent >= 1023 - 128 && exponent < 1023 + 126) {
        const std::uint64_t r = (bits + (std::uint64_t{1} << 12)) & ~((std::uint64_t{1} << 13) - 1);
        const std::uint64_t fraction = (r >> 13) & ((std::uint64_t{1} << 39) - 1);
        Real6 out;
        out.bytes_[0] = std::uint8_t(((r >> 52) & 0x7ff) - 1023 + 129);
        out.bytes_[1] = std::uint8_t(fraction);
        out.bytes_[2] = std::uint8_t(fraction >> 8);
        out.bytes_[3] = std::uint8_t(fraction >> 16);
        out.bytes_[4] = std::uint8_t(fraction >> 24);
        out.bytes_[5] = std::uint8_t(((fraction >> 32) & 0x7f) | ((r >> 63) << 7));
        return out;
    }
    return fromDoubleSlow(value);
}

// The rounding of a value in the common range (a normal magnitude from
// 2^-128 up to below 2^126): keep 40 mantissa bits, rounding the magnitude
// up on the first dropped bit; a carry moves into the exponent by itself.
inline double roundReal6InRange(double value) {
#if defined(__x86_64__) && defined(__GNUC__)
    // The integer steps on the value's own SSE register, with nothing to
    // clear its upper half first: a sum rounded at every step (an area, a
    // fit) waits only for these two steps.
    alignas(16) static constexpr std::int64_t kHalf[2] = {std::int64_t{1} << 12, 0};
    alignas(16) static constexpr std::int64_t kKeep[2] = {-(std::int64_t{1} << 13), 0};
    asm("paddq %1, %0\n\tpand %2, %0" : "+x"(value) : "m"(kHalf), "m"(kKeep));
    return value;
#elif defined(__SSE2__)
    // The integer steps on the value's SSE register: a sum that is rounded
    // at every step (an area, a fit) does not wait for the bits' trips to a
    // general register and back.
    const __m128i rounded = _mm_and_si128(
        _mm_add_epi64(_mm_castpd_si128(_mm_set_sd(value)), _mm_set_epi64x(0, 1 << 12)),
        _mm_set_epi64x(0, -(std::int64_t{1} << 13)));
    return _mm_cvtsd_f64(_mm_castsi128_pd(rounded));
#else
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(value) + (std::uint64_t{1} << 12)) &
                                 ~((std::uint64_t{1} << 13) - 1));
#endif
}

inline bool inCommonReal6Range(double value) {
    return ((std::bit_cast<std::uint64_t>(value) >> 52) & 0x7ff) - (1023 - 128) < 254;
}

// roundReal6 with no branch: `unusual` is set when the value lies outside
// the common range, and then the result is not roundReal6(value). A loop
// that rounds at every step runs on it and starts again with roundReal6
// when `unusual` is set, so its dependency chain is only the rounding's steps.
inline double roundReal6Common(double value, bool& unusual) {
    unusual |= !inCommonReal6Range(value);
    return roundReal6InRange(value);
}

// roundReal6 for zero, tiny, huge and NaN values: out of line, so that a
// loop that rounds at every step keeps its values in registers.
[[gnu::cold]] double roundReal6Slow(double value);

// The value a double becomes when it is stored as a Real6 (clamped on
// overflow), the same as Real6::fromDouble(value).toDouble(). Computations
// call it at every stored step, so the common case works on the bits.
inline double roundReal6(double value) {
    if (inCommonReal6Range(value)) [[likely]]
        return roundReal6InRange(value);
    return roundReal6Slow(value);
}

}  // namespace velmor
