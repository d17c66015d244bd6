// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/graph_export.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <iterator>

#include "drawing/graph_host.h"
#include "drawing/graph_view.h"
#include "drawing/pdf_page.h"
#include "files/point_collection.h"
#include "graph/curve_plotter.h"
#include "graph/graph_frame.h"
#include "graph/graph_geometry.h"
#include "platform/canvas.h"
#include "platform/export_file.h"

namespace velmor {

namespace {

// The graph's own code draws on this stand-in for the window: a client
// area of its own, and nothing else of a window to tell.
class PictureGraphHost final : public GraphHost {
  public:
    // Keeps a reference to the data, which must outlive the host. The surface is filled at once
    // because a new QImage has undefined contents.
    PictureGraphHost(const GraphData& data, QSize client)
        : d_(data), surface_(client, QImage::Format_RGB32) {
        surface_.fill(graphWindowColor());
    }
    const MethodParams& graphMethod() const override { return d_.method; }
    const GlobalSettings& graphSettings() const override { return d_.settings; }
    const AxisRange& graphTimeAxis() const override { return d_.time; }
    const AxisRange& graphCurrentAxis() const override { return d_.current; }
    const PointCollection& graphPoints() const override { return d_.points; }
    QImage& graphSurface() override { return surface_; }
    // The three calls below act on parts of a real window. A picture has none of these, so they do
    // nothing.
    void setGraphStatusField(int, const std::string&) override {}
    void forgetGraphCursors() override {}
    void showGraphSurface(const Rect&, bool) override {}

  private:
    const GraphData& d_;
    QImage surface_;
};

// Applies the limits to width and height separately, so the proportions can change. An invalid
// size, such as a default QSize, is raised to the minimum.
QSize boundedPicture(QSize size) {
    return size.expandedTo(kMinGraphPicture).boundedTo(kMaxGraphPicture);
}

// The graph code lays out a window's client area, whose top kGraphPictureTop rows do not belong to
// the picture. A picture of 800 by 600 therefore needs a client of 800 by 600 plus those rows,
// which the renderers cut off again.
QSize clientOf(QSize picture) { return {picture.width(), picture.height() + kGraphPictureTop}; }

// A pixel's centre, where a one-pixel line on the screen lies.
QPointF centre(int x, int y) { return {x + 0.5, y + 0.5}; }

// Dash lengths count in pen widths, so a width of 1 makes them pixels. The flat cap matters: Qt's
// default square cap would lengthen each dash by half a pixel at both ends and shrink a gap of 3
// to 2.
QPen vectorPen(PenStyle style, QColor color) {
    QPen pen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    // The screen's patterns, in pixels: 18 on 6 off, 3 on 3 off.
    if (style == PenStyle::Dash) pen.setDashPattern({18, 6});
    if (style == PenStyle::Dot) pen.setDashPattern({3, 3});
    return pen;
}

// The frame as the window shows it, in vector form: the plot rectangle on
// its background, the zero lines and the grid (each set one path), the
// four corner labels.
void drawVectorFrame(QPainter& p, const GraphData& d, const Rect& plot, const FrameLayout& f) {
    p.setBrush(toQColor(d.settings.backgroundColor()));
    p.setPen(QPen(Qt::black, 1));
    // The right and bottom edges of the plot rectangle are exclusive. From 50 to 150 the outline
    // runs between 50.5 and 149.5, the centres of the first and last pixel, hence the width less
    // 1.
    p.drawRect(QRectF(centre(plot.left, plot.top), QSizeF(plot.width() - 1, plot.height() - 1)));
    p.setBrush(Qt::NoBrush);

    const QColor mark = toQColor(d.settings.markColor());
    QPainterPath zero;
    // An empty zeroColumn or zeroRow simply adds no line.
    if (f.zeroColumn) {
        zero.moveTo(centre(*f.zeroColumn, plot.top));
        zero.lineTo(centre(*f.zeroColumn, plot.bottom - 1));
    }
    if (f.zeroRow) {
        zero.moveTo(centre(plot.left, *f.zeroRow));
        zero.lineTo(centre(plot.right - 1, *f.zeroRow));
    }
    // The zero lines stay solid whatever pattern the grid uses; the two share only their colour.
    p.strokePath(zero, vectorPen(PenStyle::Solid, mark));

    const PenStyle gridStyle = penStyleFromMarkType(d.settings.markType());
    if (gridStyle != PenStyle::Null) {
        QPainterPath grid;
        for (int x : f.gridColumns) {
            grid.moveTo(centre(x, plot.top));
            grid.lineTo(centre(x, plot.bottom - 1));
        }
        for (int y : f.gridRows) {
            grid.moveTo(centre(plot.left, y));
            grid.lineTo(centre(plot.right - 1, y));
        }
        p.strokePath(grid, vectorPen(gridStyle, mark));
    }

    p.setFont(systemFont());
    p.setPen(Qt::black);
    for (const GraphLabel& label : f.labels) {
        const QRect box(label.rect.left, label.rect.top, label.rect.width(), label.rect.height());
        // Trimmed because blanks at an end would push the text away from the edge of the box it is
        // aligned to.
        p.drawText(box, (label.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                   fromAnsi(label.text).trimmed());
    }
}

// The curve as the window draws it: one polyline from each move on.
void drawVectorCurve(QPainter& p, const GraphData& d, const Rect& plot, const FrameLayout& f) {
    // Takes the scales from the frame layout, so the curve and the grid agree on where a value
    // lies.
    const GraphMapping m =
        GraphMapping::withScales(plot, d.time, d.current, f.scales, d.method.currentShift());
    p.save();
    // Keeps curve parts outside the axis ranges from running over the labels. The restore at the
    // end lifts the clip again.
    p.setClipRect(QRect(plot.left, plot.top, plot.width(), plot.height()));
    p.setPen(QPen(toQColor(d.settings.lineColor()), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    QPolygonF line;
    // Draws the points gathered so far and empties the list. A single point makes no line and is
    // dropped.
    auto flush = [&] {
        if (line.size() >= 2) p.drawPolyline(line);
        line.clear();
    };
    bool startNewLine = true;
    for (const DataPoint& point : d.points) {
        const CurveStep step = plotStep(m, startNewLine, point.time, point.current);
        // The flush must come before the point is added, so that the point of a move opens the
        // next polyline. A skipped point adds nothing but does not break the line: move A, B,
        // skipped, C, move D draws A-B-C and starts anew at D.
        if (step.kind == CurveStep::Kind::MoveTo) flush();
        if (step.kind != CurveStep::Kind::Skip) line << centre(step.x, step.y);
    }
    // The last polyline has no move after it to trigger the drawing.
    flush();
    p.restore();
}

std::optional<QString> renderGraphPng(QIODevice& device, const GraphData& data, QSize size,
                                      int scale) {
    // The enlargement repeats whole pixels instead of blending them, so lines keep hard edges: 800
    // by 600 at scale 2 gives 1600 by 1200. A scale of 1 or less leaves the image as it is.
    QImage image = renderGraphImage(data, size);
    if (scale > 1)
        image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!image.save(&device, "PNG")) return QStringLiteral("the PNG image could not be made");
    return std::nullopt;
}

// Uses the same client size and layout functions as a window would, but draws the result as shapes
// instead of going through a GraphView.
std::optional<QString> renderGraphSvg(QIODevice& device, const GraphData& data, QSize size) {
    size = boundedPicture(size);
    const QSize client = clientOf(size);
    const Rect plot = plotRectForClient(client.width(), client.height());
    const FrameLayout frame = layoutFrame(
        plot, data.time, data.current, data.settings.axisPartition(), AxisTexts::of(data.method));
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    svg.setSize(size);
    // The view box equals the size, so drawing coordinates are picture pixels without any scaling.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Velmor graph"));
    svg.setResolution(96);  // one user unit is one CSS pixel
    QPainter p;
    if (!p.begin(&svg)) return QStringLiteral("the SVG drawing could not be started");
    p.fillRect(QRect(QPoint(0, 0), size), graphWindowColor());
    // Moves the client coordinates up by the strip the picture leaves out. The background is
    // filled before this, in picture coordinates, so that it covers the whole picture.
    p.translate(0, -kGraphPictureTop);
    drawVectorFrame(p, data, plot, frame);
    drawVectorCurve(p, data, plot, frame);
    // The generator completes its output when painting ends, so this comes before success is
    // reported.
    p.end();
    return std::nullopt;
}

}  // namespace

// The reverse of clientOf, followed by the limits, so a very small window still gives a picture of
// the minimum size.
QSize graphPictureSize(QSize clientSize) {
    return boundedPicture({clientSize.width(), clientSize.height() - kGraphPictureTop});
}

QImage renderGraphImage(const GraphData& data, QSize size) {
    size = boundedPicture(size);
    const QSize client = clientOf(size);
    PictureGraphHost host(data, client);
    // The view draws on the host's surface, so the host is made first and outlives it.
    GraphView view(host);
    view.resize(client.width(), client.height());
    view.repaintGraph();
    // Copies out the part below the top strip. The copy has its own pixels and stays valid when
    // the host is gone.
    return host.graphSurface().copy(0, kGraphPictureTop, size.width(), size.height());
}

// Returns nothing on success, otherwise the reason. Only PNG uses the scale, and the PDF page
// ignores the size as well.
std::optional<QString> renderGraph(QIODevice& device, GraphFormat format, const GraphData& data,
                                   QSize size, int scale) {
    switch (format) {
        case GraphFormat::Pdf:
            return renderPdfPage(device, QStringLiteral("Velmor"),
                                 [&](Canvas& canvas, int dpiX, int dpiY) {
                                     drawGraphPage(canvas, data, dpiX, dpiY, false);
                                 });
        case GraphFormat::Png:
            return renderGraphPng(device, data, size, scale);
        case GraphFormat::Svg:
            return renderGraphSvg(device, data, size);
    }
    // Reached only by a value that is none of the enumerators, for instance one made by a cast.
    return QStringLiteral("no such format");
}

// Joins the drawing to the saving: the helper receives the path and a function that renders to a
// device. That function captures the arguments by reference, so it is valid only during this call.
std::optional<QString> exportGraph(const QString& path, GraphFormat format, const GraphData& data,
                                   QSize size, int scale, const QString& source) {
    return saveRenderedExport(
        path, [&](QIODevice& device) { return renderGraph(device, format, data, size, scale); },
        source);
}

std::optional<QString> exportGraphPdf(const QString& path, const GraphData& data) {
    // The empty size is harmless because the PDF branch does not read it.
    return exportGraph(path, GraphFormat::Pdf, data, {});
}

std::optional<QString> exportGraphPng(const QString& path, const GraphData& data, QSize size,
                                      int scale) {
    return exportGraph(path, GraphFormat::Png, data, size, scale);
}

std::optional<QString> exportGraphSvg(const QString& path, const GraphData& data, QSize size) {
    return exportGraph(path, GraphFormat::Svg, data, size);
}

std::optional<GraphFormat> graphFormatOf(const QString& path) {
    // Only the part after the last dot counts, in any letter case: "run.1.PDF" is a PDF, while
    // "run" has no suffix and gives nothing.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"pdf") return GraphFormat::Pdf;
    if (suffix == u"png") return GraphFormat::Png;
    if (suffix == u"svg") return GraphFormat::Svg;
    return std::nullopt;
}

}  // namespace velmor
