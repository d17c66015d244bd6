// The window surface on a screen scaled to 200 %: it follows the screen's
// device pixel ratio by itself, and what its paint puts on the screen is
// the twin, device pixel for device pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "platform/canvas.h"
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

}  // namespace
