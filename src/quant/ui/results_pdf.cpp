// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/ui/results_pdf.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>

#include "quant/csv_text.h"
#include "quant/result_tables.h"
#include "quant/ui/calibration_plot.h"

namespace velmor {

// Lays out one A4 page from top to bottom, with y as the upper edge of the next item: title,
// calibration lines, results table, problems and, if enough height is left, the plot. Heights are
// measured through the painter, so they follow the resolution of the page. The returned text names
// the reason when the painter cannot start or finish, or when the file ends up empty.
std::optional<QString> writeResultsPdf(const QString& path, const QString& title,
                                       const QuantResult& result, CalibrationPlot& plot) {
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    pdf.setTitle(title);
    pdf.setCreator("Velmor");
    QPainter painter;
    if (!painter.begin(&pdf)) return QObject::tr("%1: the PDF file cannot be written").arg(path);

    // The margins are already taken off: 180 mm at 300 dots per inch is about 2126 units of width.
    const QRect page = painter.viewport();
    const int width = page.width();
    QFont font("DejaVu Sans");
    font.setPointSizeF(13);
    font.setBold(true);
    painter.setFont(font);
    int y = 0;
    const int titleHeight = painter.fontMetrics().height();
    painter.drawText(QRect(0, y, width, titleHeight), Qt::AlignLeft, title);
    y += titleHeight * 3 / 2;

    font.setPointSizeF(8.5);
    font.setBold(false);
    painter.setFont(font);
    // Measured at 8.5 points and kept for the smaller table text below, so its rows have some
    // room.
    const int line = painter.fontMetrics().height();
    for (const std::string& text : calibrationSummary(result)) {
        painter.drawText(QRect(0, y, width, line), Qt::AlignLeft, QString::fromStdString(text));
        y += line;
    }
    y += line / 2;

    // The results table: the same columns as the CSV, one line per sample.
    font.setPointSizeF(7.5);
    const std::string csv = resultsTable(result);
    const CsvRead rows = readCsv(csv);
    // One share of the page width for each column; they add up to 1, and a field beyond the eighth
    // is not drawn.
    const double share[] = {0.16, 0.1, 0.14, 0.12, 0.13, 0.12, 0.12, 0.11};
    for (std::size_t r = 0; r < rows.records.size(); ++r) {
        font.setBold(r == 0);
        painter.setFont(font);
        int x = 0;
        const auto& fields = rows.records[r].fields;
        for (std::size_t c = 0; c < fields.size() && c < std::size(share); ++c) {
            const int w = int(width * share[c]);
            QString text = QString::fromStdString(fields[c]);
            if (c >= 2 && c <= 6 && r > 0 && !text.isEmpty()) {
                text = QString::number(QString::fromStdString(fields[c]).toDouble(), 'g', 6);
            }
            painter.drawText(QRect(x, y, w - 4, line), Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(text, Qt::ElideRight, w - 4));
            x += w;
        }
        y += line;
        if (r == 0) painter.drawLine(0, y, width, y);
    }
    for (const std::string& problem : result.problems()) {
        painter.drawText(QRect(0, y, width, line), Qt::AlignLeft, QString::fromStdString(problem));
        y += line;
    }
    y += line;

    // The plot fills the rest of the page, drawn at screen-like size and scaled.
    const int plotHeight = page.height() - y;
    if (plotHeight > line * 5) {
        const int logicalWidth = 900;
        // With 1600 units left on a width of 2126 this gives 677, and scaling back by 2126 / 900
        // fills 1599 of them.
        const int logicalHeight = std::max(200, int(double(plotHeight) / width * logicalWidth));
        // Drawn at twice the logical size, so lines and text stay sharp in print.
        const QPixmap image = plot.toPixmap(logicalWidth, logicalHeight, 2.0);
        painter.drawPixmap(QRect(0, y, width, int(double(logicalHeight) * width / logicalWidth)),
                           image);
    }
    if (!painter.end()) return QObject::tr("%1: the PDF file cannot be written").arg(path);
    // A missing file also has size 0 here, so it is reported as well.
    if (QFileInfo(path).size() == 0) return QObject::tr("%1: the PDF file is empty").arg(path);
    return std::nullopt;
}

}  // namespace velmor
