// SPDX-License-Identifier: GPL-3.0-or-later
// The one-page PDF of the quantitation results: a title, the calibration
// summary, the results table and the calibration plot.
#pragma once

#include <QString>
#include <optional>

#include "quant/quantitation.h"

namespace velmor {

class CalibrationPlot;

// Nothing on success, else the reason for a person.
std::optional<QString> writeResultsPdf(const QString& path, const QString& title,
                                       const QuantResult& result, CalibrationPlot& plot);

}  // namespace velmor
