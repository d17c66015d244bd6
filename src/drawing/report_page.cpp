// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/report_page.h"

#include "drawing/pdf_page.h"
#include "files/measurement_description.h"
#include "platform/canvas.h"
#include "print/page_geometry.h"

namespace velmor {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString asTyped(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

QString descriptionField(const MethodParams& method, int field) {
    return asTyped(fromAnsi(method.descriptionLine(field)));
}

}  // namespace

QString reportPageText(const QString& caption, const MethodParams& method,
                       std::int16_t heightMethod, const QString& reportBoxText) {
    using D = MeasurementDescription;
    const QString rule(122, u'-');
    QString page;
    page += asTyped(caption) + kLineEnd;
    page += rule + kLineEnd;
    page += QStringLiteral("Date && time:  ") + descriptionField(method, D::kDate) +
            QStringLiteral("   ") + descriptionField(method, D::kTime) + kLineEnd;
    page += QStringLiteral("Name:  ") + descriptionField(method, D::kName) + kLineEnd;
    page += QStringLiteral("Operator:  ") + descriptionField(method, D::kOperator) + kLineEnd;
    for (int note = D::kFirstNote; note < D::kFields; ++note) {
        const QString line = descriptionField(method, note);
        if (!line.isEmpty()) page += line + kLineEnd;
    }
    page += heightMethod == GlobalSettings::kHeightMaximum
                ? QStringLiteral("Method of peak height analysis: maximum value")
                : QStringLiteral("Method of peak height analysis: calculation");
    page += kLineEnd;
    page += rule + kLineEnd;
    page += asTyped(reportBoxText.left(kReportPrintLimit));
    return page;
}

void drawReportPage(Canvas& canvas, const QString& pageText, const Rect& rect, const QFont& font) {
    const QFont previous = canvas.setFont(font);
    canvas.drawText(pageText, rect, dt::kLeft | dt::kTop | dt::kExpandTabs, kReportTabChars);
    canvas.setFont(previous);
}

void drawReportPrintout(Canvas& canvas, const QString& pageText, const PageSetupData& setup,
                        int dpiX, int dpiY) {
    const QFont font = fontFromRecord(printerFont(setup.printFont(), dpiY));
    drawReportPage(canvas, pageText, pageRect(setup, dpiX, dpiY), font);
}

std::optional<QString> exportReportPdf(const QString& path, const QString& pageText,
                                       const PageSetupData& setup, const QString& source) {
    return writePdfPage(
        path, QStringLiteral("Velmor report"),
        [&](Canvas& canvas, int dpiX, int dpiY) {
            drawReportPrintout(canvas, pageText, setup, dpiX, dpiY);
        },
        source);
}

}  // namespace velmor
