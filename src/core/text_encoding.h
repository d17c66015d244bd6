// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where stored single-byte text (Windows-1252) meets UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor {

std::string cp1252ToUtf8(std::string_view text);
// Fails when a character has no Windows-1252 form (or the UTF-8 is broken).
std::optional<std::string> utf8ToCp1252(std::string_view text);
// Like utf8ToCp1252, but puts "?" for what cannot be converted.
std::string utf8ToCp1252Lossy(std::string_view text);

}  // namespace velmor
