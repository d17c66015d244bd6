// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop learns about Velmor from the files the build makes: the
// MIME type of measuring-data files (by name and by their first bytes) and
// the icons, which are the window's own icon drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "files/data_file.h"
#include "icons.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "desktop_files_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);  // never destroyed
    return *a;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(DesktopFiles, MeasuringDataIsKnownByNameAndByItsFirstBytes) {
    // Only the build's MIME package and the system's: the one Velmor installs.
    qputenv("XDG_DATA_DIRS", VELMOR_BUILD_DIR "/share:/usr/share");
    QTemporaryDir dir;
    velmor::PointCollection points;
    points.append({0.5, 2e-7});
    const QString noSuffix = dir.filePath("run-without-suffix");
    ASSERT_FALSE(
        velmor::writeDataFile(noSuffix.toStdString(), points, velmor::MethodParams::defaults()));
    QFile::copy(noSuffix, dir.filePath("run.VLM"));
    QByteArray other(1700, '\0');
    other[0] = 50;  // the first word alone is not enough
    writeBytes(dir.filePath("other"), other);

    const QMimeDatabase db;
    const struct {
        const char* file;
        bool velmor;
    } cases[] = {{"run-without-suffix", true}, {"run.VLM", true}, {"other", false}};
    for (const auto& c : cases) {
        const QMimeType type = db.mimeTypeForFile(dir.filePath(c.file));
        EXPECT_EQ(type.name() == "application/x-velmor-data", c.velmor)
            << c.file << ": " << type.name().toStdString();
    }
    EXPECT_EQ(
        db.mimeTypeForFile(dir.filePath("run-without-suffix"), QMimeDatabase::MatchContent).name(),
        "application/x-velmor-data");
}

TEST(DesktopFiles, TheIconsAreTheWindowsOwnDrawing) {
    app();
    const QString hicolor = QStringLiteral(VELMOR_BUILD_DIR "/share/icons/hicolor");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage png(hicolor + QStringLiteral("/%1x%1/apps/velmor.png").arg(size));
        ASSERT_EQ(png.size(), QSize(size, size));
        const QImage drawn = velmor::velmorIconPixmap("ICON_1", size).toImage();
        EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32),
                  drawn.convertToFormat(QImage::Format_ARGB32));
    }
    // The scalable one draws the same picture, up to anti-aliasing.
    QSvgRenderer svg(hicolor + QStringLiteral("/scalable/apps/velmor.svg"));
    ASSERT_TRUE(svg.isValid());
    QImage fromSvg(64, 64, QImage::Format_ARGB32);
    fromSvg.fill(Qt::transparent);
    {
        QPainter p(&fromSvg);
        svg.render(&p);
    }
    const QImage drawn =
        velmor::velmorIconPixmap("ICON_1", 64).toImage().convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QColor a = fromSvg.pixelColor(x, y), b = drawn.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha()) >
                96)
                ++differing;
        }
    EXPECT_LT(differing, 64 * 64 / 50) << "pixels that differ clearly";
}

}  // namespace
