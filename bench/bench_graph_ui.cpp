// Costs of drawing the graph on the window surface.
// Targets: RepaintGraph of 16300 points on a 1280 x 800 window no slower than
// its peer in this binary, RepaintPeerQPainterPolyline (the same samples
// mapped the same way and drawn as one plain QPainter polyline after filling
// the plot), and at most 25 M instructions a repaint (callgrind, counting
// inside GraphView::repaintGraph); one live PlotPoint on the run surface
// (drawn and reported to the window) under 0.2 us.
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
#include "files/point_collection.h"
#include "graph/curve_plotter.h"
#include "graph/ui/graph_view.h"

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
    QImage& graphSurface() override { return surface; }
    void setGraphStatusField(int, const std::string&) override {}
    void forgetGraphCursors() override {}
    void showGraphSurface(const Rect& r, bool) override { benchmark::DoNotOptimize(r); }

    MethodParams method = MethodParams::defaults();
    GlobalSettings settings = GlobalSettings::defaults();
    AxisRange time = AxisRange::defaultTime();
    AxisRange current = AxisRange::defaultCurrent();
    PointCollection points;
    QImage surface;
};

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
void BM_RepaintGraph16300(benchmark::State& state) {
    ensureApp();
    BenchHost host;
    fillRun(host.points, kPointLimit);
    GraphView view(host);
    view.resize(1280, 800);
    for (auto _ : state) view.repaintGraph();
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPointLimit));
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
void BM_LivePlotPoint(benchmark::State& state) {
    ensureApp();
    BenchHost host;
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
BENCHMARK(BM_LivePlotPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
