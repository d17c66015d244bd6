// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_encoding.h"

#include <gtest/gtest.h>

using namespace velmor;

// Converts a Windows-1252 text to UTF-8 and back and expects the original bytes; the strict
// reverse conversion returns nothing on failure, while the lossy one puts one question mark for a
// whole three-byte character.
TEST(TextEncoding, Windows1252RoundTripsThroughUtf8) {
    // The literal is split after \xB5 because a hex escape would otherwise take in the following A
    // as a digit.
    const std::string cp = "Messung \xB5" "A \x80 M\xFC" "ller \x96";
    const std::string utf8 = cp1252ToUtf8(cp);
    EXPECT_EQ(utf8, "Messung \xC2\xB5" "A \xE2\x82\xAC M\xC3\xBC" "ller \xE2\x80\x93");
    EXPECT_EQ(utf8ToCp1252(utf8), cp);
    EXPECT_FALSE(utf8ToCp1252("\xE6\x97\xA5"));  // no single-byte form
    EXPECT_FALSE(utf8ToCp1252("\xC3"));          // broken sequence
    EXPECT_EQ(utf8ToCp1252Lossy("a\xE6\x97\xA5" "b"), "a?b");
}
