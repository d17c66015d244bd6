// SPDX-License-Identifier: GPL-3.0-or-later
// What a Canvas hands a paint device that is not an image (a printer page):
// consecutive solid segments of one pen as one polyline with the same
// device points, a new polyline when pen, raster op or clip change or the
// segments do not join, dashed lines one by one, and the clip given to the
// device only when it changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygon>
#include <vector>

#include "platform/canvas.h"
#include "test_application.h"

using namespace velmor;

namespace {

QApplication& app() { return velmor::testing::platformTestApp(); }

// Records the polylines and lines drawn and how often the clip was set.
class RecordingEngine : public QPaintEngine {
  public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & (QPaintEngine::DirtyClipRegion | QPaintEngine::DirtyClipPath))
            ++clipChanges;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        QPolygon p;
        for (int i = 0; i < count; ++i) p << points[i].toPoint();
        if (mode == PolylineMode) polylines.push_back(p);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        if (mode == PolylineMode)
            polylines.push_back(QPolygon(QList<QPoint>(points, points + count)));
    }
    // Dashed lines arrive as lines or as stroked paths.
    void drawLines(const QLine*, int count) override { lines += count; }
    void drawLines(const QLineF*, int count) override { lines += count; }
    void drawPath(const QPainterPath& path) override {
        if (!path.isEmpty()) ++lines;
    }
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    Type type() const override { return QPaintEngine::User; }

    std::vector<QPolygon> polylines;
    int lines = 0;
    int clipChanges = 0;
};

class RecordingDevice : public QPaintDevice {
  public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return 400;
            case PdmHeight:
                return 300;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 300;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return 0;
        }
    }
    mutable RecordingEngine engine;
};

TEST(CanvasDevice, JoinedSolidSegmentsOfOnePenAreOnePolyline) {
    app();
    RecordingDevice device;
    {
        Canvas c(device);
        c.intersectClipRect(Rect{10, 10, 390, 290});
        c.setPen(Pen::solid(Qt::black, 3));
        c.moveTo(20, 30);
        for (QPoint p : {QPoint(25, 40), QPoint(30, 35), QPoint(31, 35), QPoint(40, 200)})
            c.lineTo(p);
        c.moveTo(50, 50);  // a gap: a new polyline
        c.lineTo(60, 60);
        c.setPen(Pen::solid(Qt::red, 3));  // another pen: a new polyline
        c.lineTo(70, 50);
        c.setBackgroundMode(BackgroundMode::Transparent);  // no gap pass
        c.setPen(Pen::styled(PenStyle::Dot, Qt::red));     // dotted: a line of its own
        c.lineTo(80, 50);
        c.lineTo(90, 50);
    }
    const std::vector<QPolygon> want = {
        QPolygon({QPoint(20, 30), QPoint(25, 40), QPoint(30, 35), QPoint(31, 35), QPoint(40, 200)}),
        QPolygon({QPoint(50, 50), QPoint(60, 60)}), QPolygon({QPoint(60, 60), QPoint(70, 50)})};
    EXPECT_EQ(device.engine.polylines, want);
    EXPECT_EQ(device.engine.lines, 2);
    EXPECT_EQ(device.engine.clipChanges, 1) << "one clip for every element drawn";
}

TEST(CanvasDevice, APolylineKeepsTheClipItWasDrawnUnder) {
    app();
    RecordingDevice device;
    {
        Canvas c(device);
        c.moveTo(0, 0);
        c.lineTo(100, 100);
        c.lineTo(200, 0);
        c.intersectClipRect(Rect{0, 0, 150, 300});  // the next segment starts anew
        c.lineTo(300, 100);
        c.fillRect(Rect{0, 0, 5, 5}, Qt::blue);  // drawn after both polylines
    }
    ASSERT_EQ(device.engine.polylines.size(), 2u);
    EXPECT_EQ(device.engine.polylines[0],
              QPolygon({QPoint(0, 0), QPoint(100, 100), QPoint(200, 0)}));
    EXPECT_EQ(device.engine.polylines[1], QPolygon({QPoint(200, 0), QPoint(300, 100)}));
    EXPECT_EQ(device.engine.clipChanges, 2);
}

}  // namespace
