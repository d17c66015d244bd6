// SPDX-License-Identifier: GPL-3.0-or-later
#include "peak_shape.h"

#include <cmath>

namespace nivral {

namespace {

// log(erfc(z)) without underflow for large z.
double logErfc(double z) {
    if (z < 20.0) return std::log(std::erfc(z));
    const double z2 = z * z;
    return -z2 - std::log(z) - 0.5 * std::log(M_PI) +
           std::log1p(-1.0 / (2 * z2) + 3.0 / (4 * z2 * z2) - 15.0 / (8 * z2 * z2 * z2));
}

}  // namespace

PeakShape::PeakShape(double delay, double width, double tail)
    : delay_(delay), sigma_(width), tau_(tail) {
    // The top of the shape: a coarse scan, then golden-section refinement
    // (the shape has a single maximum).
    const double lo = -3.0 * sigma_, hi = 4.0 * sigma_ + tau_;
    const int steps = 2000;
    double best = lo, bestValue = logShape(lo);
    for (int i = 1; i <= steps; ++i) {
        const double x = lo + (hi - lo) * i / steps;
        if (const double v = logShape(x); v > bestValue) {
            bestValue = v;
            best = x;
        }
    }
    const double step = (hi - lo) / steps;
    double a = best - step, b = best + step;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 60; ++i) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (logShape(c) > logShape(d))
            b = d;
        else
            a = c;
    }
    topX_ = (a + b) / 2;
    logTop_ = logShape(topX_);
    // The tail falls as exp(-x / tau); past 35 time constants it is < 1e-15.
    duration_ = delay_ + 6.0 * sigma_ + 35.0 * tau_;
}

double PeakShape::logShape(double x) const {
    const double r = sigma_ / tau_;
    return r * r / 2.0 - x / tau_ + logErfc((r - x / sigma_) / std::sqrt(2.0));
}

double PeakShape::at(double t) const {
    if (t < 0.0 || t > duration_) return 0.0;
    const double x = t - delay_ + topX_;
    return std::exp(logShape(x) - logTop_);
}

}  // namespace nivral
