// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration plot of the Quantitation window: the standards as points
// with the fitted curve and the samples marked on it (their 95 % interval as
// a horizontal bar) above, the residuals of the standards below. The axes
// read in the unit the window shows (µA, nC), not in amperes.
#pragma once

#include <qcustomplot.h>

#include "quant/quantitation.h"
#include "quant/result_display.h"

namespace velmor {

class CalibrationPlot : public QCustomPlot {
    Q_OBJECT
  public:
    explicit CalibrationPlot(QWidget* parent = nullptr);
    // The responses in `unit` (the window's current axis unit, µA or nC).
    void showResult(const QuantResult& result, const ResponseUnit& unit = {"A", 1.0});

    QCPAxisRect* curveRect() const { return curveRect_; }
    QCPAxisRect* residualRect() const { return residualRect_; }
    QCPGraph* standardsGraph() const { return standards_; }
    QCPGraph* curveGraph() const { return curve_; }
    QCPGraph* samplesGraph() const { return samples_; }
    QCPGraph* residualsGraph() const { return residuals_; }

  private:
    QCPAxisRect* curveRect_ = nullptr;
    QCPAxisRect* residualRect_ = nullptr;
    QCPGraph* standards_ = nullptr;
    QCPGraph* curve_ = nullptr;
    QCPGraph* samples_ = nullptr;
    QCPErrorBars* sampleBars_ = nullptr;
    QCPGraph* residuals_ = nullptr;
    QCPGraph* zero_ = nullptr;
};

}  // namespace velmor
