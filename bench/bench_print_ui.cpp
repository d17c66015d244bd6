// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the graph printout. Targets: the full page (frame, title, header,
// a full store of 16350 samples) at 300 dpi on a page image under 50 ms, so
// the wait cursor of a print is hardly seen; recording the same page for
// the print job and replaying it one to one under 20 ms (the curve goes
// into the recording as one polyline, not a line per segment).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <cmath>

#include "bench_qt_app.h"
#include "core/global_settings.h"
#include "core/units.h"
#include "drawing/graph_printout.h"
#include "files/point_collection.h"
#include "platform/canvas.h"
#include "print/page_geometry.h"
#include "print/page_setup_data.h"
#include "print/ui/print_system.h"

namespace {

using namespace velmor;

using velmor::bench::ensureApp;

struct Page {
    Page() {
        ensureApp();
        setup = PageSetupData::of(GlobalSettings::defaults());
        rect = pageRect(setup, 300, 300);
        for (std::size_t i = 0; i < PointCollection::capacity(); ++i) {
            const double t = i * 100.0 / PointCollection::capacity();
            points.append(DataPoint{t, 0.8e-6 * std::sin(t / 3.0) * std::exp(-t / 60.0)});
        }
        for (int k = 0; k < kPageHeaderLines; ++k)
            lines[std::size_t(k)] = "Header line " + std::to_string(k) + ": 0.000 uA .. 1 uA";
    }
    void draw(Canvas& c) const {
        drawPageFrame(c, rect, AxisRange::defaultTime(), AxisRange::defaultCurrent());
        drawPageHeader(c, rect, fontFromRecord(printerFont(setup.printFont(), 300)), Qt::black,
                       lines);
        drawPageCurve(c, rect, AxisRange::defaultTime(), AxisRange::defaultCurrent(), 0.0,
                      Qt::black, points);
    }
    PageSetupData setup;
    Rect rect;
    PointCollection points;
    std::array<std::string, kPageHeaderLines> lines;
};

// Target: under 50 ms for the page image.
void BM_GraphPageAt300Dpi(benchmark::State& state) {
    static const Page page;
    QImage image(2550, 3300, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        Canvas c(image);
        page.draw(c);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GraphPageAt300Dpi)->Unit(benchmark::kMillisecond);

// Target: under 20 ms for recording and replaying the page.
void BM_RecordAndReplayGraphPage(benchmark::State& state) {
    static const Page page;
    QImage image(2550, 3300, QImage::Format_RGB32);
    const int dpm = int(std::lround(300 / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    for (auto _ : state) {
        QPicture picture;
        picture.setBoundingRect(QRect(0, 0, 2550, 3300));
        {
            Canvas c(picture);
            page.draw(c);
        }
        image.fill(Qt::white);
        QPainter p(&image);
        replayPage(p, picture);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RecordAndReplayGraphPage)->Unit(benchmark::kMillisecond);

}  // namespace
