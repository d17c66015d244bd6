// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_encoding.h"

#include <cstdint>

namespace velmor {

namespace {

// Code points of the bytes 0x80..0x9F; 0 marks the five unassigned bytes,
// which are passed through as the C1 control of the same number.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// 0x80 becomes U+20AC by the table, 0x81 has a 0 there and stays U+0081, and bytes outside
// 0x80..0x9F keep their number.
char32_t toCodePoint(unsigned char c) {
    if (c >= 0x80 && c <= 0x9f) return kHigh[c - 0x80] ? kHigh[c - 0x80] : c;
    return c;
}

// Three bytes are the longest form needed, as no code point from toCodePoint goes above U+2122.
// U+20AC gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xc0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(char(0xe0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(char(0x80 | (cp & 0x3f)));
    }
}

// The inverse of toCodePoint. U+0081 goes back to 0x81, but U+0080 has no byte, because 0x80
// stands for U+20AC.
std::optional<unsigned char> fromCodePoint(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xa0 && cp <= 0xff)) return static_cast<unsigned char>(cp);
    for (int i = 0; i < 32; ++i) {
        const char32_t mapped = kHigh[i] ? kHigh[i] : char32_t(0x80 + i);
        if (mapped == cp) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

// Decodes one UTF-8 sequence at text[i]; returns false on a broken sequence.
bool decodeUtf8(std::string_view text, std::size_t& i, char32_t& cp) {
    // The caller must make sure that i is inside the text.
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    if (c < 0x80) {
        cp = c;
    } else if ((c & 0xe0) == 0xc0) {
        cp = c & 0x1f, extra = 1;
    } else if ((c & 0xf0) == 0xe0) {
        cp = c & 0x0f, extra = 2;
    } else if ((c & 0xf8) == 0xf0) {
        cp = c & 0x07, extra = 3;
    } else {
        ++i;
        return false;
    }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
        // i stays on the byte that broke the sequence, so the next call reads it as a new start.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) return false;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3f);
    }
    return true;
}

}  // namespace

std::string cp1252ToUtf8(std::string_view text) {
    std::string out;
    // Only a lower bound: a byte from 0x80 up grows to two or three.
    out.reserve(text.size());
    for (char c : text) appendUtf8(out, toCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> utf8ToCp1252(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        // One broken sequence or one character without a byte fails the whole text; there is no
        // partial result.
        if (!decodeUtf8(text, i, cp)) return std::nullopt;
        const auto byte = fromCodePoint(cp);
        if (!byte) return std::nullopt;
        out.push_back(char(*byte));
    }
    return out;
}

std::string utf8ToCp1252Lossy(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const bool ok = decodeUtf8(text, i, cp);
        const auto byte = ok ? fromCodePoint(cp) : std::nullopt;
        // Each broken sequence or unmapped character costs one '?': the bytes E2 41 give "?A". The
        // loop ends because decodeUtf8 moves i on even when it fails.
        out.push_back(byte ? char(*byte) : '?');
    }
    return out;
}

}  // namespace velmor
