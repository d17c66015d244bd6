// SPDX-License-Identifier: GPL-3.0-or-later
// The report printout: the page text (a header with the data file, the
// description and the height method, then the report box's text) and its
// drawing into the page frame of the page set-up, in the print font
// (print/page_geometry.h gives the frame and the font on the printer).
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/global_settings.h"
#include "core/method_params.h"
#include "core/rect.h"
#include "print/page_setup_data.h"

namespace velmor {

class Canvas;

// The report box's text is printed up to this many characters.
inline constexpr int kReportPrintLimit = 1999;
// Tab stops of the printout, in average character widths of the print font.
inline constexpr int kReportTabChars = 10;

// The page text. `caption` is the main window's caption of the last load or
// save ("Velmor - [run.vlm]", empty when there was none); the description
// comes from `method`. The texts of the user (caption, description, report
// box) print as typed: their "&" are doubled for the prefix rule of the page.
QString reportPageText(const QString& caption, const MethodParams& method,
                       std::int16_t heightMethod, const QString& reportBoxText);

// Draws the page text at the top left of `rect`: lines break only at the
// line ends, tabs go to stops every 10 average character widths, "&" is a
// prefix, everything outside `rect` is clipped.
void drawReportPage(Canvas& canvas, const QString& pageText, const Rect& rect, const QFont& font);

// The whole printout on a page of the given pixels per inch: the page text
// in the print font scaled to the page, in the frame of the page set-up.
void drawReportPrintout(Canvas& canvas, const QString& pageText, const PageSetupData& setup,
                        int dpiX, int dpiY);

// The same page as a one-page PDF document, written through the save
// helper (drawing/pdf_page.h); `source` (the run's data file) is never
// written over. The reason of a failure, or nothing.
std::optional<QString> exportReportPdf(const QString& path, const QString& pageText,
                                       const PageSetupData& setup, const QString& source = {});

}  // namespace velmor
