// SPDX-License-Identifier: GPL-3.0-or-later
// A window with a small run of two peaks for the report dialog tests: one
// sample per second for 40 s on the default axes (0..100 s, -1..1 uA), a
// peak of 0.5 uA at 10 s and one of 0.3 uA at 25 s, and a repaint counter.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "report/peak_report.h"

namespace velmor::testing {

inline double twoPeakCurrent(int second) {
    switch (second) {
        case 8:
            return 0.2e-6;
        case 9:
            return 0.4e-6;
        case 10:
            return 0.5e-6;
        case 11:
            return 0.35e-6;
        case 12:
            return 0.15e-6;
        case 24:
            return 0.2e-6;
        case 25:
            return 0.3e-6;
        case 26:
            return 0.15e-6;
        default:
            return 0.01e-6;
    }
}

class ReportWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        w = rig.makeWindow();
        w->events().repaint.push_back([this] { ++repaints; });
    }
    void storeTwoPeaks() {
        for (int s = 0; s < 40; ++s)
            arrange(w->session()).points().append({double(s), twoPeakCurrent(s)});
    }
    // The report the analysis gives now for these settings, as the box reads it back.
    QString expectedReport(double width, double cutOff, std::int16_t method) const {
        const std::string r =
            analysePeaks(w->session().points().points(), w->session().method().currentShift(),
                         ReportAxes{w->session().timeAxis(), w->session().currentAxis()},
                         {width, cutOff, method});
        return QString::fromStdString(r);
    }

    WindowRig rig;
    std::unique_ptr<MeasurementWindow> w;
    int repaints = 0;
};

}  // namespace velmor::testing
