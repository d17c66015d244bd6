// SPDX-License-Identifier: GPL-3.0-or-later
// make_icons OUTDIR: writes the program's icon (ICON_1, drawn by icons.cpp)
// as the desktop's hicolor theme wants it: OUTDIR/<n>x<n>/apps/velmor.png for
// the usual sizes and OUTDIR/scalable/apps/velmor.svg.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "icons.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTDIR\n");
        return 2;
    }
    // A build machine has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = out + QStringLiteral("/%1x%1/apps").arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            velmor::paintVelmorIcon(p, "ICON_1", size);
        }
        if (!QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/velmor.png"))) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    const QString dir = out + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(dir)) return 1;
    QSvgGenerator svg;
    svg.setFileName(dir + QStringLiteral("/velmor.svg"));
    svg.setSize(QSize(32, 32));
    svg.setViewBox(QRect(0, 0, 32, 32));
    svg.setTitle(QStringLiteral("Velmor"));
    {
        QPainter p(&svg);
        velmor::paintVelmorIcon(p, "ICON_1", 32);
    }
    return QFile::exists(dir + QStringLiteral("/velmor.svg")) ? 0 : 1;
}
