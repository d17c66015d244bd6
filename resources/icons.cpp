// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons.h"

#include <QPainter>
#include <QPainterPath>

namespace velmor {

namespace {

void drawRecorder(QPainter& p, int s) {
    const double u = s / 32.0;
    p.scale(u, u);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(235, 245, 255));
    p.drawRoundedRect(QRectF(2, 3, 28, 24), 3, 3);
    // grid
    p.setPen(QPen(QColor(170, 190, 210), 0.8, Qt::DotLine));
    for (int x = 9; x < 30; x += 7) p.drawLine(QPointF(x, 5), QPointF(x, 25));
    for (int y = 10; y < 26; y += 7) p.drawLine(QPointF(4, y), QPointF(28, y));
    // the current: a baseline with two injection peaks
    QPainterPath curve;
    curve.moveTo(4, 22);
    curve.lineTo(8, 22);
    curve.cubicTo(10, 22, 10.5, 7, 12, 7);
    curve.cubicTo(13.5, 7, 14, 21, 17, 22);
    curve.lineTo(19, 22);
    curve.cubicTo(21, 22, 21.5, 12, 23, 12);
    curve.cubicTo(24.5, 12, 25, 21.5, 28, 22);
    p.setPen(QPen(QColor(210, 20, 20), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    // stand
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(12, 27, 8, 2));
    p.drawRect(QRectF(8, 29, 16, 2));
}

void drawFlowCell(QPainter& p, int s) {
    const double u = s / 32.0;
    p.scale(u, u);
    // tubing
    p.setPen(QPen(QColor(30, 90, 200), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 16), QPointF(11, 16));
    p.drawLine(QPointF(21, 16), QPointF(30, 16));
    // valve body
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(250, 210, 80));
    QPainterPath bow;
    bow.moveTo(11, 10);
    bow.lineTo(21, 22);
    bow.lineTo(21, 10);
    bow.lineTo(11, 22);
    bow.closeSubpath();
    p.drawPath(bow);
    // solenoid
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(QRectF(13, 2, 6, 6));
    p.drawLine(QPointF(16, 8), QPointF(16, 16));
    // electrode drop
    p.setBrush(QColor(30, 90, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(26, 25), 3, 3);
}

}  // namespace

bool paintVelmorIcon(QPainter& p, std::string_view name, int size) {
    if (name != "ICON_1" && name != "ICON_2") return false;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (name == "ICON_1")
        drawRecorder(p, size);
    else
        drawFlowCell(p, size);
    p.restore();
    return true;
}

QPixmap velmorIconPixmap(std::string_view name, int size) {
    if (name != "ICON_1" && name != "ICON_2") return {};
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintVelmorIcon(p, name, size);
    return pm;
}

QIcon velmorIcon(std::string_view name) {
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64}) icon.addPixmap(velmorIconPixmap(name, s));
    return icon;
}

}  // namespace velmor
