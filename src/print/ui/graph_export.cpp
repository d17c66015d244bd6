// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ui/graph_export.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <iterator>

#include "files/point_collection.h"
#include "graph/curve_plotter.h"
#include "graph/graph_frame.h"
#include "graph/graph_geometry.h"
#include "graph/ui/graph_host.h"
#include "graph/ui/graph_view.h"
#include "platform/canvas.h"
#include "platform/dialog_runner.h"
#include "platform/export_file.h"
#include "platform/prompts.h"
#include "platform/template_dialog.h"
#include "print/ui/pdf_page.h"
#include "print_dialogs.h"

namespace velmor {

namespace {

// The graph's own code draws on this stand-in for the window: a client
// area of its own, and nothing else of a window to tell.
class PictureGraphHost final : public GraphHost {
  public:
    // A new QImage holds undefined pixels, so the surface is filled with the window colour before
    // the graph code draws on it.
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
    // Status fields, cursors and screen updates have no counterpart in a picture, so these three
    // calls do nothing; the result is read from the surface afterwards.
    void setGraphStatusField(int, const std::string&) override {}
    void forgetGraphCursors() override {}
    void showGraphSurface(const Rect&, bool) override {}

  private:
    // Held by reference: the GraphData must outlive this host.
    const GraphData& d_;
    QImage surface_;
};

// Width and height are limited separately, so the proportions can change: 50 x 9000 becomes 120 x
// 8000.
QSize boundedPicture(QSize size) {
    return size.expandedTo(kMinGraphPicture).boundedTo(kMaxGraphPicture);
}

// The layout code works in client coordinates, so the rows above the picture are added back: 600 x
// 400 needs a client area of 600 x 490.
QSize clientOf(QSize picture) { return {picture.width(), picture.height() + kGraphPictureTop}; }

// A pixel's centre, where a one-pixel line on the screen lies.
QPointF centre(int x, int y) { return {x + 0.5, y + 0.5}; }

// Qt measures dash patterns in pen widths, so at width 1 the numbers below are pixels. Flat caps
// keep the dashes at that length; other caps would reach into the gaps.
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
    // All coordinates here are those of the client area; the caller shifts the painter so that
    // they land in the picture.
    p.setBrush(toQColor(d.settings.backgroundColor()));
    p.setPen(QPen(Qt::black, 1));
    // right and bottom lie one past the last pixel. A plot from 50 to 150 has its outer pixel
    // centres at 50.5 and 149.5, which are 99 apart, hence width - 1.
    p.drawRect(QRectF(centre(plot.left, plot.top), QSizeF(plot.width() - 1, plot.height() - 1)));
    p.setBrush(Qt::NoBrush);

    const QColor mark = toQColor(d.settings.markColor());
    QPainterPath zero;
    if (f.zeroColumn) {
        zero.moveTo(centre(*f.zeroColumn, plot.top));
        zero.lineTo(centre(*f.zeroColumn, plot.bottom - 1));
    }
    if (f.zeroRow) {
        zero.moveTo(centre(plot.left, *f.zeroRow));
        zero.lineTo(centre(plot.right - 1, *f.zeroRow));
    }
    // With neither zero line present the path is empty and nothing is stroked. The zero lines stay
    // solid whatever style the grid has.
    p.strokePath(zero, vectorPen(PenStyle::Solid, mark));

    const PenStyle gridStyle = penStyleFromMarkType(d.settings.markType());
    // The null style means no grid at all, so the path is not even built.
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
        // Blanks around the text are dropped, since they would push the visible characters away
        // from the edge they are aligned to.
        p.drawText(box, (label.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                   fromAnsi(label.text).trimmed());
    }
}

// The curve as the window draws it: one polyline from each move on.
void drawVectorCurve(QPainter& p, const GraphData& d, const Rect& plot, const FrameLayout& f) {
    // The scales come from the same layout that placed the grid and labels, which keeps the curve
    // in step with them.
    const GraphMapping m =
        GraphMapping::withScales(plot, d.time, d.current, f.scales, d.method.currentShift());
    // Save and restore confine the clip to the curve, so whatever is drawn later is not cut to the
    // plot.
    p.save();
    p.setClipRect(QRect(plot.left, plot.top, plot.width(), plot.height()));
    p.setPen(QPen(toQColor(d.settings.lineColor()), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    QPolygonF line;
    // A line needs two points; a lone one is dropped. Clearing in both cases makes the polygon
    // ready for the next line.
    auto flush = [&] {
        if (line.size() >= 2) p.drawPolyline(line);
        line.clear();
    };
    bool startNewLine = true;
    for (const DataPoint& point : d.points) {
        const CurveStep step = plotStep(m, startNewLine, point.time, point.current);
        // A move first draws what has been gathered, then its own point opens the next line. A
        // skipped sample adds no point and does not end the line.
        if (step.kind == CurveStep::Kind::MoveTo) flush();
        if (step.kind != CurveStep::Kind::Skip) line << centre(step.x, step.y);
    }
    // No move follows the last line, so it has to be drawn here.
    flush();
    p.restore();
}

std::optional<QString> renderGraphPng(QIODevice& device, const GraphData& data, QSize size,
                                      int scale) {
    QImage image = renderGraphImage(data, size);
    if (scale > 1)
        image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!image.save(&device, "PNG")) return QStringLiteral("the PNG image could not be made");
    return std::nullopt;
}

std::optional<QString> renderGraphSvg(QIODevice& device, const GraphData& data, QSize size) {
    size = boundedPicture(size);
    const QSize client = clientOf(size);
    const Rect plot = plotRectForClient(client.width(), client.height());
    const FrameLayout frame = layoutFrame(
        plot, data.time, data.current, data.settings.axisPartition(), AxisTexts::of(data.method));
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Velmor graph"));
    svg.setResolution(96);  // one user unit is one CSS pixel
    QPainter p;
    if (!p.begin(&svg)) return QStringLiteral("the SVG drawing could not be started");
    p.fillRect(QRect(QPoint(0, 0), size), graphWindowColor());
    p.translate(0, -kGraphPictureTop);
    drawVectorFrame(p, data, plot, frame);
    drawVectorCurve(p, data, plot, frame);
    p.end();
    return std::nullopt;
}

}  // namespace

// The reverse of clientOf: a client area of 800 x 690 gives 800 x 600. In a window lower than 90
// rows the difference is negative and is raised to the minimum height.
QSize graphPictureSize(QSize clientSize) {
    return boundedPicture({clientSize.width(), clientSize.height() - kGraphPictureTop});
}

// The view gets the same client size as the host's surface, and gets it before the repaint. The
// host is declared first because the view works on it and must be destroyed before it.
QImage renderGraphImage(const GraphData& data, QSize size) {
    size = boundedPicture(size);
    const QSize client = clientOf(size);
    PictureGraphHost host(data, client);
    GraphView view(host);
    view.resize(client.width(), client.height());
    view.repaintGraph();
    // Cuts off the rows above the graph. copy() makes an image with its own pixels, so the result
    // outlives the host and its surface.
    return host.graphSurface().copy(0, kGraphPictureTop, size.width(), size.height());
}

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
    return QStringLiteral("no such format");
}

std::optional<QString> exportGraph(const QString& path, GraphFormat format, const GraphData& data,
                                   QSize size, int scale, const QString& source) {
    return saveRenderedExport(
        path, [&](QIODevice& device) { return renderGraph(device, format, data, size, scale); },
        source);
}

std::optional<QString> exportGraphPdf(const QString& path, const GraphData& data) {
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
    // Only the part after the last dot counts: "run.1.PDF" gives "pdf".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"pdf") return GraphFormat::Pdf;
    if (suffix == u"png") return GraphFormat::Png;
    if (suffix == u"svg") return GraphFormat::Svg;
    return std::nullopt;
}

std::optional<QSize> askGraphPictureSize(DialogRunner& dialogs, Prompts& prompts, QWidget* owner,
                                         QSize initial) {
    TemplateDialog dlg(pngSizeDialogResource(), owner);
    // The handlers below capture this and the dialog by reference; both live until run() has
    // returned.
    QSize chosen = initial;
    dlg.setSetupHandler([&] {
        dlg.setItemText(kPngWidthEdit, QString::number(initial.width()));
        dlg.setItemText(kPngHeightEdit, QString::number(initial.height()));
    });
    dlg.setCommandHandler(kIdOk, [&] {
        bool wide = false, high = false;
        const int width = dlg.itemText(kPngWidthEdit).trimmed().toInt(&wide);
        const int height = dlg.itemText(kPngHeightEdit).trimmed().toInt(&high);
        const QSize size(width, height);
        // boundedTo takes the smaller value in each direction, so it equals the minimum just when
        // both sides reach it: 119 x 500 gives 119 x 40 and is refused. expandedTo tests the upper
        // limit in the same way. Text that is not a whole number clears its flag.
        if (!wide || !high || size.boundedTo(kMinGraphPicture) != kMinGraphPicture ||
            size.expandedTo(kMaxGraphPicture) != kMaxGraphPicture) {
            prompts.messageBox(&dlg,
                               QStringLiteral("The size must be from %1 x %2 to %3 x %4 pixels.")
                                   .arg(kMinGraphPicture.width())
                                   .arg(kMinGraphPicture.height())
                                   .arg(kMaxGraphPicture.width())
                                   .arg(kMaxGraphPicture.height()),
                               QStringLiteral("PNG image size"), MessageIcon::Exclamation,
                               MessageButtons::Ok);
            return;
        }
        // Set only after the checks, so an answer of OK always comes with a size within the
        // limits.
        chosen = size;
        dlg.endDialog(kIdOk);
    });
    if (dialogs.run(dlg) != kIdOk) return std::nullopt;
    return chosen;
}

std::optional<QString> exportGraphCommand(Prompts& prompts, DialogRunner& dialogs, QWidget* owner,
                                          const GraphData& data, QSize windowGraph,
                                          GraphExportPlace& place) {
    struct Choice {
        const char* filter;
        const char* suffix;
        GraphFormat format;
        int scale;
        bool typedSize;
    };
    // New choices go at the end: the filter last chosen is kept by number.
    static constexpr Choice kChoices[] = {
        {"PDF page (*.pdf)", "pdf", GraphFormat::Pdf, 1, false},
        {"PNG image (*.png)", "png", GraphFormat::Png, 1, false},
        {"PNG image, double size (*.png)", "png", GraphFormat::Png, 2, false},
        {"SVG drawing (*.svg)", "svg", GraphFormat::Svg, 1, false},
        {"PNG image, size typed in (*.png)", "png", GraphFormat::Png, 1, true},
    };
    constexpr int kChoiceCount = int(std::size(kChoices));
    FileRequest request;
    request.owner = owner;
    request.title = QStringLiteral("Export graph");
    request.directory = place.directory;
    for (const Choice& c : kChoices) request.filters << QString::fromLatin1(c.filter);
    request.filterIndex = std::clamp(place.filterIndex, 1, kChoiceCount);
    // No default suffix for the dialog: it would add the same one whatever
    // filter is chosen. The chosen filter's suffix is added below.
    const FileAnswer answer = prompts.saveFile(request);
    place.filterIndex = std::clamp(answer.filterIndex, 1, kChoiceCount);
    if (!answer.accepted) return std::nullopt;

    const Choice& choice = kChoices[place.filterIndex - 1];
    QString path = answer.path;
    // A name with one of the three extensions is written in that format;
    // any other name gets the extension of the chosen filter.
    if (!graphFormatOf(path)) path += u'.' + QString::fromLatin1(choice.suffix);
    if (path != answer.path && QFileInfo::exists(path)) {
        // The dialog asked about the name as typed; the name with its
        // extension is asked about here.
        const int replace = prompts.messageBox(
            owner,
            QFileInfo(path).fileName() +
                QStringLiteral(" already exists.\nDo you want to replace it?"),
            QStringLiteral("Export graph"), MessageIcon::Exclamation, MessageButtons::YesNo);
        if (replace != kAnswerYes) return std::nullopt;
    }
    const GraphFormat format = *graphFormatOf(path);
    QSize size = windowGraph;
    // The page of a PDF has its own size; an image or drawing takes the typed one.
    if (choice.typedSize && format != GraphFormat::Pdf) {
        const auto typed = askGraphPictureSize(dialogs, prompts, owner, windowGraph);
        if (!typed) return std::nullopt;
        size = *typed;
    }
    if (const auto error = exportGraph(path, format, data, size, choice.scale, place.runFile)) {
        prompts.messageBox(owner, QStringLiteral("Cannot write the graph.\n\n") + *error,
                           QStringLiteral("Velmor"), MessageIcon::Stop, MessageButtons::Ok);
        return std::nullopt;
    }
    return path;
}

std::optional<QString> exportGraphCommand(Prompts& prompts, DialogRunner& dialogs, QWidget* owner,
                                          const GraphData& data, QSize windowGraph,
                                          const QString& directory) {
    GraphExportPlace place{directory, {}, 1};
    return exportGraphCommand(prompts, dialogs, owner, data, windowGraph, place);
}

}  // namespace velmor
