// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of drawing the graph on the window surface.
// Targets: RepaintGraph of 16300 points on a 1280 x 800 window no slower than
// its peer in this binary, RepaintPeerQPainterPolyline (the same samples
// mapped the same way and drawn as one plain QPainter polyline after filling
// the plot), and at most 25 M instructions a repaint (callgrind, counting
// inside GraphView::repaintGraph); one live PlotPoint on the run surface
// (drawn and reported to the window) under 0.2 us.
// On a 200 % screen the window surface keeps a twin at twice the resolution
// that every drawing reaches too: RepaintGraph16300AtRatio/2 and
// LivePlotPointAtRatio/2 give that cost beside the same at ratio 1, and
// ShowSurfaceAtRatio what the paint event's copy to the screen costs. The
// repaint at ratio 2 writes four times the pixels; it may cost up to six
// times the repaint at ratio 1, and a live point at ratio 2 stays under
// 0.2 us too.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <cmath>

#include "bench_qt_app.h"
#include "core/global_settings.h"
#include "core/method_params.h"
#include "core/units.h"
#include "drawing/graph_view.h"
#include "files/point_collection.h"
#include "graph/curve_plotter.h"
#include "platform/window_surface.h"

namespace {

using namespace velmor;

using velmor::bench::ensureApp;

class BenchHost : public GraphHost {
  public:
    BenchHost() : surface(1280, 800, QImage::Format_RGB32) { surface.fill(Qt::white); }
    const MethodParams& graphMethod() const override { return method; }
    const GlobalSettings& graphSettings() const override { return settings; }
    const AxisRange& graphTimeAxis() const override { return time; }
    const AxisRange& graphCurrentAxis() const override { return current; }
    const PointCollection& graphPoints() const override { return points; }
    QImage& graphSurface() override { return window ? window->image() : surface; }
    void setGraphStatusField(int, const std::string&) override {}
    void forgetGraphCursors() override {}
    void showGraphSurface(const Rect& r, bool) override { benchmark::DoNotOptimize(r); }

    MethodParams method = MethodParams::defaults();
    GlobalSettings settings = GlobalSettings::defaults();
    AxisRange time = AxisRange::defaultTime();
    AxisRange current = AxisRange::defaultCurrent();
    PointCollection points;
    QImage surface;
    WindowSurface* window = nullptr;  // drawing on a window surface instead
};

// A 1280 x 800 window surface at the device pixel ratio of the benchmark's
// argument, as the host's surface.
std::unique_ptr<WindowSurface> windowFor(BenchHost& host, const benchmark::State& state) {
    auto window = std::make_unique<WindowSurface>();
    window->setClientSize(1280, 800);
    window->forceDeviceRatio(double(state.range(0)));
    host.window = window.get();
    return window;
}

// A noisy peak train over the whole time axis, the shape of a real run.
void fillRun(PointCollection& points, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        const double t = 100.0 * double(k + 1) / double(n + 1);
        const double i = 0.8e-6 * std::exp(-std::pow(std::fmod(t, 10.0) - 5.0, 2)) +
                         0.05e-6 * std::sin(double(k) * 1.7) - 0.5e-6;
        points.append({t, i});
    }
}

// Target: no slower than BM_RepaintPeerQPainterPolyline, at most 25 M instructions.
void repaintRun(benchmark::State& state, BenchHost& host) {
    fillRun(host.points, kPointLimit);
    GraphView view(host);
    view.resize(1280, 800);
    for (auto _ : state) view.repaintGraph();
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPointLimit));
}

void BM_RepaintGraph16300(benchmark::State& state) {
    ensureApp();
    BenchHost host;
    repaintRun(state, host);
}
BENCHMARK(BM_RepaintGraph16300)->Unit(benchmark::kMillisecond);

// The peer: what a plain QPainter program does for the same picture.
[[gnu::noinline]] void peerRepaint(QImage& image, const GraphMapping& m, QColor background,
                                   QColor line, const PointCollection& points, QPolygon& poly) {
    poly.clear();
    bool startNewLine = true;
    for (const DataPoint& point : points) {
        const CurveStep step = plotStep(m, startNewLine, point.time, point.current);
        if (step.kind != CurveStep::Kind::Skip) poly << QPoint(step.x, step.y);
    }
    QPainter p(&image);
    const QRect plot(m.rect.left, m.rect.top, m.rect.width(), m.rect.height());
    p.fillRect(plot, background);
    p.setClipRect(plot);
    p.setPen(QPen(line, 1));
    p.drawPolyline(poly);
}

void BM_RepaintPeerQPainterPolyline(benchmark::State& state) {
    ensureApp();
    BenchHost host;
    fillRun(host.points, kPointLimit);
    GraphView view(host);
    view.resize(1280, 800);
    view.repaintGraph();  // the scales of the frame
    const GraphMapping m = view.mapping();
    const QColor background = toQColor(host.settings.backgroundColor());
    const QColor line = toQColor(host.settings.lineColor());
    QPolygon poly;
    poly.reserve(int(kPointLimit));
    for (auto _ : state) peerRepaint(host.surface, m, background, line, host.points, poly);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPointLimit));
}
BENCHMARK(BM_RepaintPeerQPainterPolyline)->Unit(benchmark::kMillisecond);

// Target: under 0.2 us a point.
void livePoints(benchmark::State& state, BenchHost& host) {
    GraphView view(host);
    view.resize(1280, 800);
    view.beginRunDrawing();
    std::size_t k = 0;
    for (auto _ : state) {
        const double t = 0.01 + 0.006 * double(k % 16000);
        view.runPlotPoint(t, 0.8e-6 * std::sin(double(k) * 0.01));
        ++k;
    }
    view.endRunDrawing();
}

void BM_LivePlotPoint(benchmark::State& state) {
    ensureApp();
    BenchHost host;
    livePoints(state, host);
}
BENCHMARK(BM_LivePlotPoint)->Unit(benchmark::kMicrosecond);

// The repaint of BM_RepaintGraph16300 on a window surface at ratio 1 and 2.
void BM_RepaintGraph16300AtRatio(benchmark::State& state) {
    ensureApp();
    BenchHost host;
    const auto window = windowFor(host, state);
    repaintRun(state, host);
}
BENCHMARK(BM_RepaintGraph16300AtRatio)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LivePlotPointAtRatio(benchmark::State& state) {
    ensureApp();
    BenchHost host;
    const auto window = windowFor(host, state);
    livePoints(state, host);
}
BENCHMARK(BM_LivePlotPointAtRatio)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The paint event of the whole 1280 x 800 surface onto a screen image of
// the same ratio.
void BM_ShowSurfaceAtRatio(benchmark::State& state) {
    ensureApp();
    BenchHost host;
    const auto window = windowFor(host, state);
    const int ratio = int(state.range(0));
    QImage screen(1280 * ratio, 800 * ratio, QImage::Format_RGB32);
    screen.setDevicePixelRatio(ratio);
    for (auto _ : state) window->render(&screen);
}
BENCHMARK(BM_ShowSurfaceAtRatio)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
