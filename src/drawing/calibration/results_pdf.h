// SPDX-License-Identifier: GPL-3.0-or-later
// The one-page PDF of the quantitation results: a title after the table, a
// header line with the date and the table's file name, the calibration
// summary and the results table as the window shows them, and the
// calibration plot as vectors. The page is made in memory and written
// through the save helper, so an older file stays as it was on failure and
// nothing but an ordinary file is replaced.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/units.h"
#include "quant/result_display.h"

namespace velmor {

class CalibrationPlot;

struct ResultsPage {
    QString title;   // "Quantitation: series"
    QString header;  // the date and the table's file name
    ResultsDisplay display;
    std::vector<std::string> problems;
};

// "Quantitation: NAME", NAME the table's file name without ".samples.csv"
// or ".csv" (a table not saved yet is said so).
QString resultsTitle(const QString& tablePath);

// The page of `result`, made from the sample table at `tablePath` (empty:
// not saved), dated `when`, its responses in the unit of `currentAxis`.
ResultsPage resultsPage(const QuantResult& result, const QString& tablePath,
                        const AxisRange& currentAxis, const QDateTime& when);

// The PDF document of the page.
QByteArray renderResultsPdf(const ResultsPage& page, CalibrationPlot& plot);

// Nothing on success, else the reason for a person ("PATH: reason").
std::optional<QString> writeResultsPdf(const QString& path, const ResultsPage& page,
                                       CalibrationPlot& plot);

}  // namespace velmor
