// SPDX-License-Identifier: GPL-3.0-or-later
// Page geometry shared by the graph printout and the report printout: the
// frame rectangle in printer pixels and the print font scaled to the printer.
#pragma once

#include "core/global_settings.h"
#include "core/rect.h"

namespace velmor {

class PageSetupData;

// The frame of the page set-up in pixels of a printer with the given pixels
// per inch, relative to the top left of the printable area: each edge is the
// centimetre value times pixels per cm, rounded half to even.
Rect pageRect(const PageSetupData& setup, int dpiX, int dpiY);
Rect pageRect(double leftCm, double topCm, double widthCm, double heightCm, int dpiX, int dpiY);

// The print font on the printer: its height becomes height x dpiY x 0.01,
// rounded half to even (the stored height is in hundredths of an inch); the
// other fields are kept.
FontRecord printerFont(const FontRecord& font, int dpiY);

// The printed lines (frame, rules, ticks, curve) are at least this wide on
// paper, so a fine printer does not print them as faint hairlines.
inline constexpr double kPagePenMillimetres = 0.25;
// Their pen width in pixels at the given resolution: the fewest whole pixels
// that make 0.25 mm in both directions, never less than one.
int pagePenWidth(int dpiX, int dpiY);

}  // namespace velmor
