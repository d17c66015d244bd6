// SPDX-License-Identifier: GPL-3.0-or-later
// The window surface on a screen scaled to 200 %: it follows the screen's
// device pixel ratio by itself, and what its paint puts on the screen is
// the twin, device pixel for device pixel. The same for a dialog's drawing
// surface (the previews).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "platform/canvas.h"
#include "platform/template_dialog.h"
#include "platform/window_surface.h"

using namespace velmor;

namespace {

QApplication& scaledApp() {
    static int argc = 1;
    static char name[] = "window_surface_scaled_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_SCALE_FACTOR", "2");
        return new QApplication(argc, argv);
    }();
    return *app;
}

TEST(ScaledScreen, TheSurfaceDrawsAtTheScreensRatioAndShowsTheTwin) {
    scaledApp();
    WindowSurface surface;
    surface.setClientSize(120, 80);
    ASSERT_EQ(surface.devicePixelRatioF(), 2.0);
    EXPECT_EQ(surface.deviceRatio(), 2.0);
    ASSERT_NE(surface.deviceImage(), nullptr);
    {
        auto c = surface.canvas();
        c->setPen(Pen::solid(Qt::red));
        c->moveTo(5, 70);
        c->lineTo(110, 10);
        c->textOut(10, 10, QStringLiteral("Velmor"));
    }
    const QPixmap shown = surface.grab();
    EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_RGB32), *surface.deviceImage());
}

TEST(ScaledScreen, ADialogsPreviewIsDrawnAtTheScreensRatio) {
    scaledApp();
    DialogTemplate t;
    t.name = "PREVIEW";
    t.caption = "Preview";
    t.width = 120;
    t.height = 80;
    TemplateDialog dialog(t);
    ASSERT_NE(dialog.deviceSurface(), nullptr);
    EXPECT_EQ(dialog.deviceSurface()->size(), 2 * dialog.surface().size());
    {
        auto c = dialog.canvas();
        c->setPen(Pen::solid(Qt::blue));
        c->setBrush(Brush::solid(Qt::yellow));
        c->rectangle(Rect{10, 10, 60, 40});
        c->moveTo(12, 38);
        c->lineTo(58, 12);
    }
    const QImage& device = *dialog.deviceSurface();
    EXPECT_EQ(device.pixel(20, 20), qRgb(0, 0, 255));   // the frame's top left corner, scaled
    EXPECT_EQ(device.pixel(119, 79), qRgb(0, 0, 255));  // and its bottom right
    EXPECT_EQ(device.pixel(30, 70), qRgb(255, 255, 0));
    EXPECT_EQ(dialog.grab().toImage().convertToFormat(QImage::Format_RGB32), device);
}

}  // namespace
