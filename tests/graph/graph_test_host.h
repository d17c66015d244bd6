// SPDX-License-Identifier: GPL-3.0-or-later
// A window stand-in for the graph tests: working parameters, axes, samples
// and a surface image, recording what the graph asks of its window.
#pragma once

#include <QApplication>
#include <QImage>
#include <map>
#include <string>
#include <vector>

#include "core/global_settings.h"
#include "core/method_params.h"
#include "core/units.h"
#include "drawing/graph_host.h"
#include "files/point_collection.h"

namespace velmor::test {

// Lets GraphView draw without a real window: tests set the public fields, the view reads them
// through const references, and its pixels land in a QImage that the tests inspect. testApp must
// run before the first repaint, since Qt needs an application object to draw text.
inline QApplication& testApp() {
    static int argc = 1;
    static char name[] = "graph_tests";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QApplication::instance())) return *existing;
    // Allocated with new and not deleted, so no QApplication destructor runs at exit; argc and
    // argv are static because Qt keeps referring to them.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class TestGraphHost : public GraphHost {
  public:
    explicit TestGraphHost(int width = 790, int height = 525) { resizeSurface(width, height); }

    // Discards the old picture but does not tell the view, so a new size also needs view.resize.
    void resizeSurface(int width, int height) {
        surface = QImage(width, height, QImage::Format_RGB32);
        surface.fill(Qt::white);
    }
    // Sets the four axis texts and parses them like the window does.
    void setAxes(const char* tmin, const char* tmax, const char* imin, const char* imax) {
        method.setTimeMinText(tmin);
        method.setTimeMaxText(tmax);
        method.setCurrentMinText(imin);
        method.setCurrentMaxText(imax);
        // The parsers read the texts just stored in method; changing method alone leaves time and
        // current as they were.
        time = parseTimeRange(method).value();
        current = parseCurrentRange(method).value();
    }

    const MethodParams& graphMethod() const override { return method; }
    const GlobalSettings& graphSettings() const override { return settings; }
    const AxisRange& graphTimeAxis() const override { return time; }
    const AxisRange& graphCurrentAxis() const override { return current; }
    const PointCollection& graphPoints() const override { return points; }
    QImage& graphSurface() override { return surface; }
    void setGraphStatusField(int id, const std::string& text) override { status[id] = text; }
    void forgetGraphCursors() override { ++cursorsForgotten; }
    void showGraphSurface(const Rect& changed, bool immediately) override {
        // Requests stay in call order, so shown.back() is the latest, immediate or not.
        shown.push_back(changed);
        if (immediately) ++immediateShows;
    }

    MethodParams method = MethodParams::defaults();
    GlobalSettings settings = GlobalSettings::defaults();
    AxisRange time = AxisRange::defaultTime();
    AxisRange current = AxisRange::defaultCurrent();
    PointCollection points;
    QImage surface;
    // Last text per id; at() throws for an id that was not set.
    std::map<int, std::string> status;
    int cursorsForgotten = 0;
    int immediateShows = 0;
    std::vector<Rect> shown;
};

}  // namespace velmor::test
