// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/real6.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace velmor {

namespace {

constexpr std::uint64_t kHidden = std::uint64_t{1} << 39;  // the leading 1 of the mantissa

Real6 encode(bool negative, int biasedExponent, std::uint64_t mantissa40) {
    const std::uint64_t fraction = mantissa40 - kHidden;
    Real6::Bytes b{};
    b[0] = static_cast<std::uint8_t>(biasedExponent);
    b[1] = static_cast<std::uint8_t>(fraction & 0xff);
    b[2] = static_cast<std::uint8_t>((fraction >> 8) & 0xff);
    b[3] = static_cast<std::uint8_t>((fraction >> 16) & 0xff);
    b[4] = static_cast<std::uint8_t>((fraction >> 24) & 0xff);
    b[5] = static_cast<std::uint8_t>(((fraction >> 32) & 0x7f) | (negative ? 0x80 : 0));
    return Real6::fromBytes(b);
}

// Splits |value| into a 40-bit rounded mantissa and its biased exponent,
// straight from the IEEE bits (value is finite and at least 2^-128).
// Returns false for values that round to a biased exponent above 255.
bool split(double value, int& biasedExponent, std::uint64_t& mantissa40) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int exponent = int((bits >> 52) & 0x7ff);
    const std::uint64_t m53 = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    mantissa40 = (m53 >> 13) + ((m53 >> 12) & 1);
    biasedExponent = exponent - 1023 + 129;
    if (mantissa40 == (std::uint64_t{1} << 40)) {
        mantissa40 >>= 1;
        ++biasedExponent;
    }
    return biasedExponent <= 255;
}

}  // namespace

double Real6::maxValue() { return std::ldexp(2.0 - std::ldexp(1.0, -39), 126); }

double Real6::minPositive() { return std::ldexp(1.0, -128); }

std::optional<Real6> Real6::tryFromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Below 2^-128, judged before rounding: zero (the sign is lost).
    if (std::fabs(value) < 0x1p-128) return Real6{};
    int e = 0;
    std::uint64_t mant = 0;
    if (!split(value, e, mant)) return std::nullopt;
    return encode(std::signbit(value), e, mant);
}

Real6 Real6::fromDoubleSlow(double value) {
    if (std::isnan(value)) return Real6{};
    if (auto r = tryFromDouble(value)) return *r;
    return encode(value < 0, 255, (std::uint64_t{1} << 40) - 1);
}

double roundReal6Slow(double value) { return Real6::fromDouble(value).toDouble(); }

}  // namespace velmor
