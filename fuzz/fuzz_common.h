// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz target does with a decoded run: everything that reads a
// loaded file (axes, voltage, valve program, description, text export, peak
// report, graph mapping and curve) runs over it, as after Open.
#pragma once

#include <cstdint>
#include <span>

#include "core/method_params.h"
#include "core/units.h"
#include "files/measurement_description.h"
#include "files/point_collection.h"
#include "files/text_export.h"
#include "graph/curve_plotter.h"
#include "graph/graph_frame.h"
#include "graph/graph_geometry.h"
#include "report/peak_analysis.h"
#include "report/peak_report.h"
#include "valves/valve_program.h"

namespace velmor::fuzz {

inline void useMethod(const MethodParams& method) {
    (void)parseTimeRange(method);
    (void)parseCurrentRange(method);
    (void)parseVoltage(method.voltageText());
    (void)buildValveProgram(method.valveSetup());
    (void)MeasurementDescription::fromParams(method);
}

inline void useRun(const PointCollection& points, const MethodParams& method,
                   const GlobalSettings& settings) {
    useMethod(method);
    const AxisRange time = timeAxisOrDefault(method);
    const AxisRange current = currentAxisOrDefault(method);
    (void)formatTextExport(points, method, time, current);
    (void)analysePeaks(points.points(), method.currentShift(), ReportAxes{time, current},
                       PeakSettings::fromGlobal(settings));
    const Rect plot = plotRectForClient(640, 480);
    (void)layoutFrame(plot, time, current, settings.axisPartition(), AxisTexts::of(method));
    const GraphMapping mapping = GraphMapping::fromAxes(plot, time, current, method.currentShift());
    bool startNewLine = true;
    for (const DataPoint& p : points) (void)plotStep(mapping, startNewLine, p.time, p.current);
}

}  // namespace velmor::fuzz
