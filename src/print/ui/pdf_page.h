// SPDX-License-Identifier: GPL-3.0-or-later
// One page as a PDF document, for the exports that need no printer: A4
// portrait without margins (so the page set-up's margins count from the
// paper's edge), 1200 pixels per inch, every text in an embedded font so it
// can be selected and searched. The page is drawn through Canvas by the
// same code that draws it on a printer.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace velmor {

class Canvas;

inline constexpr int kPdfResolution = 1200;

// Draws `draw` (given the canvas and its pixels per inch) on a PDF page and
// writes it to `path` as a whole: nothing is left behind on failure and an
// older file of that name stays as it was. The answer is the reason of a
// failure, for a person; nothing on success.
std::optional<QString> writePdfPage(const QString& path, const QString& title,
                                    const std::function<void(Canvas&, int dpiX, int dpiY)>& draw);

}  // namespace velmor
