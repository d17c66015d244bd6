// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shortest_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace velmor {

namespace {

__extension__ typedef unsigned __int128 Wide;

// The largest power of ten the value is scaled by: 5^27 fits in 63 bits, so
// the scaled bounds (a 55-bit numerator times it) fit in 128.
constexpr int kMaxScale = 27;

constexpr std::array<std::uint64_t, kMaxScale + 1> kPowersOf5 = [] {
    std::array<std::uint64_t, kMaxScale + 1> p{};
    p[0] = 1;
    for (int i = 1; i <= kMaxScale; ++i) p[i] = p[i - 1] * 5;
    return p;
}();

constexpr std::array<std::uint64_t, 20> kPowersOf10 = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> d{};
    for (int i = 0; i < 100; ++i) {
        d[std::size_t(2 * i)] = char('0' + i / 10);
        d[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return d;
}();

// The number of decimal digits of c (at least 1).
int digitCount(std::uint64_t c) {
    // From the bit length (log10(2) is about 1233 / 4096), then one step up.
    const int guess = ((64 - std::countl_zero(c | 1)) * 1233) >> 12;
    return guess + 1 - (c < kPowersOf10[std::size_t(guess)]);
}

// The 8 decimal digits of c (below 10^8) as characters in a little-endian
// word, the first digit in the lowest byte: both halves, then their pairs
// and digits at once in the lanes of one word.
std::uint64_t eightDigits(std::uint64_t c) {
    const std::uint64_t halves = (c / 10000) | ((c % 10000) << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007f0000007f;
    const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000f000f000f000f;
    return (tens | ((pairs - tens * 10) << 8)) | 0x3030303030303030;
}

// The last `n` (1..8) of the 8 digits of c at `at`; writes 8 bytes.
void putLastDigits(char* at, std::uint64_t c, int n) {
    const std::uint64_t word = eightDigits(c) >> (8 * (8 - n));
    std::memcpy(at, &word, 8);
}

// The n decimal digits of c at `at` (n = digitCount(c), at most 24); may
// write up to 8 bytes beyond them.
void putDigits(char* at, std::uint64_t c, int n) {
    if (n <= 8) return putLastDigits(at, c, n);
    const std::uint64_t low = eightDigits(c % 100000000);
    c /= 100000000;
    if (n <= 16) {
        putLastDigits(at, c, n - 8);
    } else {
        putLastDigits(at, c / 100000000, n - 16);
        const std::uint64_t middle = eightDigits(c % 100000000);
        std::memcpy(at + n - 16, &middle, 8);
    }
    std::memcpy(at + n - 8, &low, 8);
}

// digits * 10^exponent, digits without trailing zeros.
struct Decimal {
    std::uint64_t digits = 0;
    int exponent = 0;
};

// The decimal with the fewest digits that reads back as the double of
// `bits` (a read rounds to nearest, ties to even, so a bound counts when the
// mantissa is even), the one nearest the value among them, ties to even.
// False for the values left to std::to_chars.
bool shortestDecimal(std::uint64_t bits, Decimal& out) {
    const int biased = int((bits >> 52) & 0x7ff);
    if (biased == 0 || biased == 0x7ff) return false;  // zero, subnormal, infinite, NaN
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
    const int e = biased - 1075;  // the value is m * 2^e
    // floor(log10(2^(e + 52))): the value's decimal order or one below it.
    const int order = ((e + 52) * 78913) >> 18;
    // Scaled by 10^k the value has 17 or 18 whole digits, and the interval
    // of the texts that read back as it is wider than 1.1: it holds a whole
    // number, and the shortest text is one of them with its trailing zeros
    // dropped.
    const int k = 16 - order;
    if (k < 0 || k > kMaxScale) return false;
    // Everything in quarters of the value's last bit: value, bounds and the
    // scale over the common denominator 2^t.
    const int t = 2 - (e + k);
    if (t < 2 || t > 120) return false;
    const Wide p5 = kPowersOf5[std::size_t(k)];
    const Wide v = Wide(4 * m) * p5;
    const Wide hi = v + 2 * p5;
    // Below a power of two the next double down is half as far away.
    const Wide lo = v - (fraction == 0 && biased > 1 ? 1 : 2) * p5;
    // The bounds are never whole numbers (4m +- 2 has one factor 2, 4m - 1
    // none, and t >= 2), so whether a bound itself counts never matters.
    std::uint64_t a = std::uint64_t(lo >> t) + 1;  // the first whole number above the lower bound
    std::uint64_t b = std::uint64_t(hi >> t);      // the last below the upper bound
    const std::uint64_t whole = std::uint64_t(v >> t);
    const Wide below = v & ((Wide(1) << t) - 1);  // the scaled value's fraction
    // Whole numbers a..b at 10^dropped, and the value's digits there: its
    // last dropped digit, and whether all the dropped ones below that are 0.
    int dropped = 0;
    std::uint64_t c = whole;
    unsigned lastDropped = 0;
    bool zerosBelow = true;
    for (;;) {
        const std::uint64_t a10 = (a + 9) / 10, b10 = b / 10;
        if (a10 > b10) break;
        a = a10;
        b = b10;
        zerosBelow = zerosBelow && lastDropped == 0;
        lastDropped = unsigned(c % 10);
        c /= 10;
        ++dropped;
    }
    // The nearest of the candidates a..b at that scale, ties to even.
    if (dropped == 0) {
        const Wide half = Wide(1) << (t - 1);
        if (below > half || (below == half && (c & 1))) ++c;
    } else if (lastDropped > 5 || (lastDropped == 5 && (!zerosBelow || below != 0 || (c & 1)))) {
        ++c;
    }
    // The nearest one may lie just outside; then its neighbour is the one.
    if (c > b) c = b;
    if (c < a) c = a;
    out = Decimal{c, dropped - k};
    return true;
}

}  // namespace

char* putShortestText(char* first, char* last, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Decimal d;
    if (last - first < kShortestTextSize || !shortestDecimal(bits, d))
        return std::to_chars(first, last, value).ptr;
    char* at = first;
    if (bits >> 63) *at++ = '-';
    const int n = digitCount(d.digits);
    const int x = d.exponent + n - 1;  // the exponent of the scientific form
    const int ax = x < 0 ? -x : x;
    // The shorter of the fixed and the scientific form, fixed on a tie.
    const int scientific = n + (n > 1 ? 1 : 0) + 2 + (ax >= 100 ? 3 : 2);
    const int fixed = d.exponent >= 0 ? n + d.exponent : x >= 0 ? n + 1 : n + 1 - x;
    if (fixed <= scientific) {
        if (d.exponent >= 0) {
            putDigits(at, d.digits, n);
            std::memset(at + n, '0', std::size_t(d.exponent));
            return at + n + d.exponent;
        }
        if (x >= 0) {
            // The digits one place on, then the whole part moved back
            // before the point.
            putDigits(at + 1, d.digits, n);
            std::memmove(at, at + 1, std::size_t(x + 1));
            at[x + 1] = '.';
            return at + n + 1;
        }
        at[0] = '0';
        at[1] = '.';
        std::memset(at + 2, '0', std::size_t(-x - 1));
        putDigits(at + 1 - x, d.digits, n);
        return at + n + 1 - x;
    }
    putDigits(at + 1, d.digits, n);
    at[0] = at[1];
    if (n > 1) {
        at[1] = '.';
        at += n + 1;
    } else {
        at += 1;
    }
    *at++ = 'e';
    *at++ = x < 0 ? '-' : '+';
    int rest = ax;
    if (rest >= 100) {
        *at++ = char('0' + rest / 100);
        rest %= 100;
    }
    std::memcpy(at, kDigitPairs.data() + 2 * rest, 2);
    return at + 2;
}

}  // namespace velmor
