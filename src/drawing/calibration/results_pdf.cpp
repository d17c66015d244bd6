// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/calibration/results_pdf.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>

#include "core/safe_file.h"
#include "drawing/calibration/calibration_plot.h"

namespace velmor {

namespace {

// Lays out the quantitation results on a single A4 page and saves it as a PDF. resultsPage gathers
// the texts into a plain ResultsPage, renderResultsPdf paints that and the plot into memory, and
// writeResultsPdf hands the finished bytes to the save helper. The plot is drawn with whatever it
// currently holds, so the caller must have given it the same result as the page. An empty byte
// array is the sign of failure between the last two steps.
QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString resultsTitle(const QString& tablePath) {
    if (tablePath.isEmpty()) return QObject::tr("Quantitation: sample table not saved");
    QString name = QFileInfo(tablePath).fileName();
    // The longer ending has to be tried first: "series.samples.csv" becomes "series", whereas
    // ".csv" first would leave "series.samples". The loop stops after one match, so no more than
    // one ending is removed.
    for (const QString& tail : {QStringLiteral(".samples.csv"), QStringLiteral(".csv")}) {
        if (name.endsWith(tail, Qt::CaseInsensitive)) {
            name.chop(tail.size());
            break;
        }
    }
    return QObject::tr("Quantitation: %1").arg(name);
}

ResultsPage resultsPage(const QuantResult& result, const QString& tablePath,
                        const AxisRange& currentAxis, const QDateTime& when) {
    ResultsPage page;
    page.title = resultsTitle(tablePath);
    page.header =
        when.toString("yyyy-MM-dd HH:mm") + "    " +
        (tablePath.isEmpty() ? QObject::tr("sample table not saved")
                             : QObject::tr("sample table %1").arg(QFileInfo(tablePath).fileName()));
    page.display = displayResults(result, currentAxis);
    page.problems = result.problems();
    return page;
}

// Paints from top to bottom with y as the running position in device pixels; each block advances y
// by what it used, and the plot gets what is left.
QByteArray renderResultsPdf(const ResultsPage& page, CalibrationPlot& plot) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The inner block makes the painter and the writer go away before the buffer they write to is
    // closed and its bytes are returned.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf.setTitle(page.title);
        pdf.setCreator("Velmor");
        // Declared after the writer so that it is destroyed first, also on an early return; a
        // painter must not outlive its device. It is a QCPPainter because the plot's toPainter
        // asks for one.
        QCPPainter painter;
        if (!painter.begin(&pdf)) return {};

        // The area inside the margins, in pixels at 300 dpi: 180 mm of width is about 2126 pixels.
        const QRect area = painter.viewport();
        const int width = area.width();
        QFont font("DejaVu Sans");
        font.setPointSizeF(13);
        font.setBold(true);
        painter.setFont(font);
        int y = 0;
        const int titleHeight = painter.fontMetrics().height();
        painter.drawText(QRect(0, y, width, titleHeight), Qt::AlignLeft, page.title);
        y += titleHeight;

        font.setPointSizeF(8.5);
        font.setBold(false);
        painter.setFont(font);
        // Measured with the 8.5 point font and kept for the smaller table rows below, which gives
        // them a little air.
        const int line = painter.fontMetrics().height();
        painter.drawText(QRect(0, y, width, line), Qt::AlignLeft, page.header);
        y += line * 3 / 2;
        for (const std::string& text : page.display.summary) {
            painter.drawText(QRect(0, y, width, line), Qt::AlignLeft, q(text));
            y += line;
        }
        y += line / 2;

        // The results table, with the window's headers and cells.
        font.setPointSizeF(7.5);
        // Each column's share of the width; a table with checks has the recovery too.
        const std::vector<double> share =
            page.display.headers.size() > 6
                ? std::vector<double>{0.15, 0.09, 0.15, 0.07, 0.16, 0.26, 0.12}
                : std::vector<double>{0.17, 0.1, 0.17, 0.08, 0.18, 0.3};
        // Draws one row at y and moves y down. Cells beyond the last share are ignored, and each
        // set of shares adds up to 1, so the row ends at the right margin.
        auto drawRow = [&](const std::vector<std::string>& cells, bool bold) {
            font.setBold(bold);
            painter.setFont(font);
            int x = 0;
            for (std::size_t c = 0; c < cells.size() && c < share.size(); ++c) {
                // With a width of 2126 a share of 0.17 gives 361 pixels. The text may use 357 of
                // them, so neighbouring columns never touch, and longer text is cut with an
                // ellipsis.
                const int w = int(width * share[c]);
                painter.drawText(
                    QRect(x, y, w - 4, line), Qt::AlignLeft | Qt::AlignVCenter,
                    painter.fontMetrics().elidedText(q(cells[c]), Qt::ElideRight, w - 4));
                x += w;
            }
            y += line;
        };
        drawRow(page.display.headers, true);
        painter.drawLine(QLineF(0, y, width, y));
        for (const auto& row : page.display.rows) drawRow(row, false);
        font.setBold(false);
        painter.setFont(font);
        for (const std::string& problem : page.problems) {
            painter.drawText(QRect(0, y, width, line), Qt::AlignLeft, q(problem));
            y += line;
        }
        y += line;

        // The plot fills the rest of the page: laid out at a screen-like
        // size and scaled onto the page, drawn as vectors (lines, points
        // and text stay sharp at any zoom, and the file stays small).
        const int plotHeight = area.height() - y;
        // With five lines of height or less left under the table the plot is omitted, as it would
        // be unreadable.
        if (plotHeight > line * 5) {
            const int logicalWidth = 900;
            // Keeps the proportions of the free space: 1063 of 2126 pixels gives 900 by 450, which
            // the scale of about 2.36 brings back to the full width.
            const int logicalHeight = std::max(200, int(double(plotHeight) / width * logicalWidth));
            const double scale = double(width) / logicalWidth;
            painter.save();
            painter.translate(0, y);
            painter.scale(scale, scale);
            painter.setMode(QCPPainter::pmVectorized);
            // setMode switches one flag on and leaves the others, so both modes hold together.
            painter.setMode(QCPPainter::pmNoCaching);
            plot.toPainter(&painter, logicalWidth, logicalHeight);
            painter.restore();
        }
        // The document is completed here, so a failure at this point must also return nothing
        // rather than a partial file.
        if (!painter.end()) return {};
    }
    buffer.close();
    return bytes;
}

std::optional<QString> writeResultsPdf(const QString& path, const ResultsPage& page,
                                       CalibrationPlot& plot) {
    const QByteArray bytes = renderResultsPdf(page, plot);
    // Tested before the save, so a failed drawing never touches the file at the path.
    if (bytes.isEmpty()) return QObject::tr("%1: the PDF page could not be drawn").arg(path);
    if (auto err =
            saveFileAtomically(QFile::encodeName(path).toStdString(),
                               std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        return q(err->message());
    return std::nullopt;
}

}  // namespace velmor
