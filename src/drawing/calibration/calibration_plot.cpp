// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/calibration/calibration_plot.h"

#include <algorithm>
#include <cmath>

namespace velmor {

namespace {

// Draws a calculated quantitation result as two stacked plots, the calibration above and the
// residuals of the standards below. The constructor builds the axis rectangles and graphs once and
// without data; showResult can then be called again and again, replacing labels, data and ranges
// before it repaints. Responses and residuals are divided by the factor of the chosen unit on
// their way into a graph, while concentrations go in unchanged. The graphs belong to the plot, so
// the stored pointers stay valid as long as it does.
QCPGraph* pointsGraph(QCustomPlot& plot, QCPAxisRect* rect, QCPScatterStyle style,
                      const QString& name) {
    QCPGraph* g = plot.addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(style);
    g->setName(name);
    return g;
}

}  // namespace

CalibrationPlot::CalibrationPlot(QWidget* parent) : QCustomPlot(parent) {
    // The base class already made one axis rectangle and put it in row 0 of the layout. It becomes
    // the upper plot, so just the lower one has to be created.
    curveRect_ = axisRect();
    residualRect_ = new QCPAxisRect(this);
    plotLayout()->addElement(1, 0, residualRect_);
    // Row 0 gets three quarters of the height and row 1 one quarter.
    plotLayout()->setRowStretchFactor(0, 3);
    plotLayout()->setRowStretchFactor(1, 1);
    // Both rectangles share the concentration axis's margins, so they line up.
    auto* margins = new QCPMarginGroup(this);
    curveRect_->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    residualRect_->setMarginGroup(QCP::msLeft | QCP::msRight, margins);

    curve_ = addGraph(curveRect_->axis(QCPAxis::atBottom), curveRect_->axis(QCPAxis::atLeft));
    curve_->setPen(QPen(QColor(30, 90, 200), 1.5));
    curve_->setName(tr("Fitted curve"));
    standards_ = pointsGraph(*this, curveRect_,
                             QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::black, Qt::white, 7),
                             tr("Standards"));
    samples_ = pointsGraph(
        *this, curveRect_,
        QCPScatterStyle(QCPScatterStyle::ssDiamond, QColor(200, 40, 40), QColor(200, 40, 40), 9),
        tr("Samples"));
    sampleBars_ =
        new QCPErrorBars(curveRect_->axis(QCPAxis::atBottom), curveRect_->axis(QCPAxis::atLeft));
    // Error bars hold sizes but no positions of their own; they take those from samples_, which
    // must therefore exist first.
    sampleBars_->setDataPlottable(samples_);
    // The key axis is the horizontal one here, so the bars show uncertainty in concentration, not
    // in response.
    sampleBars_->setErrorType(QCPErrorBars::etKeyError);
    sampleBars_->setPen(QPen(QColor(200, 40, 40)));
    // New plottables enter the legend by themselves. Without this the bars would get a second
    // entry beside "Samples".
    sampleBars_->removeFromLegend();

    zero_ = addGraph(residualRect_->axis(QCPAxis::atBottom), residualRect_->axis(QCPAxis::atLeft));
    zero_->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    residuals_ = pointsGraph(*this, residualRect_,
                             QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::black, Qt::white, 6),
                             tr("Residuals"));
    residualRect_->axis(QCPAxis::atLeft)->setLabel(tr("Residual"));
    residualRect_->axis(QCPAxis::atBottom)->setLabel(tr("Concentration"));
    for (QCPAxisRect* rect : {curveRect_, residualRect_}) {
        rect->axis(QCPAxis::atLeft)->setNumberFormat("g");
        rect->axis(QCPAxis::atLeft)->setNumberPrecision(3);
    }
    legend->setVisible(true);
    // Inset element 0 is the legend, which the base class places at the top right. It moves to the
    // left, where a rising curve leaves room.
    curveRect_->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    zero_->removeFromLegend();
    residuals_->removeFromLegend();
}

void CalibrationPlot::showResult(const QuantResult& result, const ResponseUnit& responseUnit) {
    const QString unit =
        result.unit.empty() ? QString() : " (" + QString::fromStdString(result.unit) + ")";
    const QString yUnit = " (" + QString::fromStdString(responseUnit.text) + ")";
    // The factor turns base units into shown units: a response of 1.5e-6 A with a factor of 1e-6
    // is plotted as 1.5.
    const double f = responseUnit.factor;
    curveRect_->axis(QCPAxis::atBottom)->setLabel(tr("Concentration") + unit);
    residualRect_->axis(QCPAxis::atBottom)->setLabel(tr("Concentration") + unit);
    curveRect_->axis(QCPAxis::atLeft)
        ->setLabel((result.response == Response::area ? tr("Peak area") : tr("Peak height")) +
                   yUnit);
    residualRect_->axis(QCPAxis::atLeft)->setLabel(tr("Residual") + yUnit);

    QVector<double> sx, sy, rx, ry;
    for (const StandardPoint& s : result.standards) {
        sx << s.concentration;
        sy << s.response / f;
        // A residual has meaning only against a fitted curve. Without a calibration the standards
        // are still drawn, but rx and ry stay empty and so clear what an earlier result left.
        if (result.calibration) {
            rx << s.concentration;
            ry << s.residual / f;
        }
    }
    standards_->setData(sx, sy);
    residuals_->setData(rx, ry);

    QVector<double> px, py, perr;
    // Both limits start at 0, so the curve and the zero line reach the origin even when the lowest
    // standard lies well above it.
    double xLow = 0, xHigh = 0;
    for (double x : sx) xHigh = std::max(xHigh, x), xLow = std::min(xLow, x);
    for (const SampleResult& s : result.samples) {
        // A sample without a concentration has no place on the horizontal axis and is left out of
        // the plot.
        if (!s.concentration) continue;
        px << *s.concentration;
        py << s.meanResponse / f;
        // Half the width of the interval, or 0 if either bound is absent: bounds of 4.2 and 5.0
        // give 0.4.
        perr << (s.ci95High && s.ci95Low ? (*s.ci95High - *s.ci95Low) / 2 : 0.0);
        xHigh = std::max(xHigh, *s.concentration);
        xLow = std::min(xLow, *s.concentration);
    }
    samples_->setData(px, py);
    sampleBars_->setData(perr);

    QVector<double> cx, cy;
    if (const auto& cal = result.calibration) {
        constexpr int kSteps = 200;
        // Both ends are included, which makes 201 points. From 0 to 10 they lie 0.05 apart.
        for (int k = 0; k <= kSteps; ++k) {
            const double x = xLow + (xHigh - xLow) * k / kSteps;
            cx << x;
            cy << cal->curve(x) / f;
        }
    }
    // Set even when cx is empty, so that a result without a calibration removes the previous
    // curve.
    curve_->setData(cx, cy);
    zero_->setData(QVector<double>{xLow, xHigh}, QVector<double>{0, 0});

    standards_->rescaleAxes();
    // With true the ranges can only grow, so the curve and then the samples widen what the
    // standards set instead of replacing it.
    curve_->rescaleAxes(true);
    samples_->rescaleAxes(true);
    // Widens about the centre by a tenth, so that points do not sit on the frame: 0 to 10 becomes
    // -0.5 to 10.5.
    curveRect_->axis(QCPAxis::atLeft)->scaleRange(1.1);
    curveRect_->axis(QCPAxis::atBottom)->scaleRange(1.1);
    // Copied after the scaling above, otherwise the same concentration would stand at different
    // places in the two plots.
    residualRect_->axis(QCPAxis::atBottom)->setRange(curveRect_->axis(QCPAxis::atBottom)->range());
    // Residuals about a centred zero line.
    double largest = 0;
    for (double r : ry) largest = std::max(largest, std::abs(r));
    // With no residuals, or all of them exactly 0, the range would have no height. A thousandth of
    // the first standard's response stands in: 5 gives 0.005 and an axis of ±0.0065. The 1e-300
    // keeps it above zero when that response is 0 too.
    if (largest == 0) largest = sy.isEmpty() ? 1.0 : std::max(1e-300, std::abs(sy.front()) * 1e-3);
    residualRect_->axis(QCPAxis::atLeft)->setRange(-1.3 * largest, 1.3 * largest);
    replot();
}

}  // namespace velmor
