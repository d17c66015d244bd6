// SPDX-License-Identifier: GPL-3.0-or-later
// The graph inside the MeasurementWindow: the axis and set-up commands, the
// run surface of an acquisition and the repaint after a click activation.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "drawing/graph_view.h"
#include "platform/template_dialog.h"

namespace velmor {
namespace {

class GraphWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = rig.makeWindow();
        window->show();  // the client area gets its size (and the plot with it)
        view = rig.programs.back()->graphView();
        ASSERT_NE(view, nullptr);
    }
    QImage& surface() { return window->surface().image(); }
    const Rect& plot() const { return view->plotRect(); }
    // Paints the plot over in a colour no drawing uses, to see a repaint.
    void scribble() {
        auto c = window->surface().canvas();
        c->fillRect(plot(), QColor(1, 2, 3));
    }
    bool scribbled() { return surface().pixel(plot().left + 3, plot().top + 3) == qRgb(1, 2, 3); }
    MethodParams storedMethod() {
        const auto& image = window->session().configuration().image;
        return image.methodSlot(image.currentSlot());
    }

    testing::WindowRig rig;
    std::unique_ptr<MeasurementWindow> window;
    GraphView* view = nullptr;
};

TEST_F(GraphWindowTest, TheWindowShowsTheGraphOfItsClientArea) {
    EXPECT_EQ(plot(), plotRectForClient(surface().width(), surface().height()));
    EXPECT_EQ(surface().pixel(plot().left, plot().top + 5), qRgb(0, 0, 0));
    EXPECT_EQ(surface().pixel(plot().left + 5, plot().top + 5), qRgb(255, 255, 255));
    EXPECT_EQ(window->statusFieldText(902), "1000 V");
}

TEST_F(GraphWindowTest, ResizingLeavesNothingOfTheOldPicture) {
    const QSize before = surface().size();
    window->resize(window->width() - 130, window->height() - 90);
    QApplication::processEvents();
    ASSERT_LT(surface().width(), before.width());
    EXPECT_EQ(plot(), plotRectForClient(surface().width(), surface().height()));
    // Right of the new plot and below its labels the window colour only: no
    // old grid lines, border or labels.
    int stale = 0;
    for (int y = plot().top + 10; y < surface().height(); ++y)
        for (int x = 0; x < surface().width(); ++x) {
            const bool right = x >= plot().right;
            const bool below = y >= plot().bottom + 20;
            const bool leftMargin =
                x < plot().left - 2 && (y < plot().bottom - 10 || y >= plot().bottom + 10);
            if ((right || below || leftMargin) && surface().pixel(x, y) != qRgb(255, 255, 255))
                ++stale;
        }
    EXPECT_EQ(stale, 0);
}

TEST_F(GraphWindowTest, AxisCommandStoresTheMethodAfterCancelAndRepaints) {
    arrange(window->session()).method().setTimeMaxText("50 s");  // a working change not yet stored
    ASSERT_NE(storedMethod().timeMaxText(), "50 s");
    scribble();
    rig.dialogs.then(ScriptedDialogRunner::press(kIdCancel));
    window->command(301);
    EXPECT_EQ(rig.dialogs.ran.back(), "TIME_AXIS");
    EXPECT_EQ(storedMethod().timeMaxText(), "50 s");
    EXPECT_FALSE(scribbled());
}

TEST_F(GraphWindowTest, AxisCommandWithOkChangesTheAxisAndTheGrid) {
    rig.dialogs.then([](TemplateDialog& d) {
        d.setItemText(101, "-1");
        d.setItemText(102, "1 mA");
        d.clickItem(kIdOk);
    });
    window->command(302);
    EXPECT_EQ(storedMethod().currentMaxText(), "1 mA");
    EXPECT_NEAR(window->session().currentAxis().max, 1e-3, 1e-15);
    // The zero row in the middle of the new range, solid in the mark colour.
    const int zero = view->mapping().y(0.0);
    EXPECT_NEAR(zero, plot().bottom - plot().height() / 2, 1);
    EXPECT_EQ(surface().pixel(plot().left + 1, zero), qRgb(128, 128, 128));
    EXPECT_EQ(surface().pixel(plot().left + 2, zero), qRgb(128, 128, 128));
    rig.dialogs.then(ScriptedDialogRunner::press(kIdCancel));
    window->command(301);
    EXPECT_EQ(rig.dialogs.ran.back(), "TIME_AXIS");
}

TEST_F(GraphWindowTest, GraphSetupRepaintsAfterCancelAndRemakesTheCurvePen) {
    for (int k = 1; k < 50; ++k)
        arrange(window->session()).points().append({double(k), 0.5e-6 * std::sin(k / 5.0)});
    scribble();
    const GlobalSettings before = window->session().settings();
    rig.prompts.colorAnswers.push_back({QColor(0, 160, 0), std::nullopt});
    rig.dialogs.then([](TemplateDialog& d) {
        d.clickItem(107);
        d.clickItem(kIdCancel);
    });
    window->command(601);
    EXPECT_EQ(window->session().settings(), before);
    EXPECT_FALSE(scribbled());
    EXPECT_EQ(view->curvePen().color, QColor(255, 0, 0));

    rig.prompts.colorAnswers.push_back({QColor(0, 160, 0), std::nullopt});
    rig.dialogs.then([](TemplateDialog& d) {
        d.clickItem(107);
        d.clickItem(kIdOk);
    });
    window->command(601);
    EXPECT_EQ(window->session().settings().lineColor(), (Rgb{0, 160, 0}));
    EXPECT_EQ(view->curvePen().color, QColor(0, 160, 0));
    int green = 0;
    for (int x = plot().left; x < plot().right; ++x)
        for (int y = plot().top; y < plot().bottom; ++y)
            green += surface().pixel(x, y) == qRgb(0, 160, 0);
    EXPECT_GT(green, 40);
}

TEST_F(GraphWindowTest, RunSurfaceDrawsWhatTheRepaintDraws) {
    arrange(window->session()).points().clear();
    view->beginRunDrawing();
    for (int k = 1; k <= 300; ++k) {
        const double t = 0.3 * k, i = 0.7e-6 * std::sin(k / 17.0);
        arrange(window->session()).points().append({t, i});
        view->runPlotPoint(t, i);
    }
    view->endRunDrawing();
    EXPECT_FALSE(view->holdsRunSurface());
    const QImage live = surface().copy();
    window->repaintGraph();
    EXPECT_EQ(live, surface());
}

TEST_F(GraphWindowTest, ARunDrawsEachSampleAtOnceAndMatchesTheRepaint) {
    rig.instrument.clock = &rig.clock;
    arrange(window->session()).method().setPeriod(1.0);
    arrange(window->session()).settings().setUsingValves(false);  // no pause at the cycle limit
    window->command(201);
    ASSERT_EQ(window->session().runState(), RunState::Measuring);
    EXPECT_TRUE(view->holdsRunSurface());
    QImage previous = surface().copy();
    int changedTicks = 0;
    for (int k = 0; k < 40; ++k) {
        rig.instrument.reading = 0.6e-6 * std::sin(k / 4.0);
        rig.clock.advance(200);  // the reading loop takes the other 800 ms
        window->session().tick();
        changedTicks += surface() != previous;
        previous = surface().copy();
    }
    window->command(203);
    EXPECT_FALSE(view->holdsRunSurface());
    ASSERT_EQ(window->session().points().size(), 40u);
    // The first sample only places the pen; every later one draws at once.
    EXPECT_GE(changedTicks, 38);
    const QImage live = surface().copy();
    window->repaintGraph();
    EXPECT_EQ(live, surface());
}

// A resize during a run redraws the whole graph at the new size; the live
// line then goes on from the last sample drawn, so the window shows what a
// full redraw shows, without a gap between the samples around the resize.
// Smaller, larger, in one direction only, and twice between two samples.
TEST_F(GraphWindowTest, AResizeDuringARunLeavesTheCurveAsAFullRedrawDrawsIt) {
    struct Case {
        const char* name;
        std::vector<QSize> steps;  // client-size changes, one between two samples
    };
    const QSize start = window->size();
    const Case cases[] = {
        {"smaller", {{-130, -90}}},
        {"larger", {{160, 120}}},
        {"wider only", {{90, 0}}},
        {"twice", {{-60, -40}, {100, 30}}},
    };
    rig.instrument.clock = &rig.clock;
    arrange(window->session()).method().setPeriod(1.0);
    arrange(window->session()).settings().setUsingValves(false);  // no pause at the cycle limit
    int k = 0;
    auto sample = [&] {
        rig.instrument.reading = 0.8e-6 * std::sin(k++ / 3.0);
        rig.clock.advance(200);
        window->session().tick();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->resize(start);
        QApplication::processEvents();
        window->command(201);
        ASSERT_EQ(window->session().runState(), RunState::Measuring);
        for (int i = 0; i < 12; ++i) sample();
        QSize size = start;
        for (const QSize& step : c.steps) {
            size += step;
            const QSize before = surface().size();
            window->resize(size);
            QApplication::processEvents();
            ASSERT_NE(surface().size(), before) << "the window surface is re-made";
        }
        for (int i = 0; i < 12; ++i) sample();
        const QImage live = surface().copy();
        window->repaintGraph();
        int differing = 0;
        for (int y = 0; y < live.height(); ++y)
            for (int x = 0; x < live.width(); ++x)
                differing += live.pixel(x, y) != surface().pixel(x, y);
        EXPECT_EQ(differing, 0);
        window->command(203);
        arrange(window->session()).dataModified() = false;  // the next run asks nothing
    }
}

TEST_F(GraphWindowTest, OnlyAClickActivationRepaints) {
    auto activate = [&](bool active, bool byMouse) {
        WindowEvents::send(window->events().activate, active, byMouse);
    };
    auto press = [&] {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window->surface(), &e);
    };
    auto key = [&] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(&window->surface(), &e);
    };

    activate(false, false);
    scribble();
    activate(true, false);  // keyboard so far: nothing drawn
    EXPECT_TRUE(scribbled());
    press();  // the click that activated the window
    EXPECT_FALSE(scribbled());
    scribble();
    press();  // a later click in the active window
    EXPECT_TRUE(scribbled());

    activate(false, false);
    activate(true, false);
    key();  // activated with the keyboard
    press();
    EXPECT_TRUE(scribbled());

    activate(false, false);
    activate(true, true);  // the button was seen down at activation
    EXPECT_FALSE(scribbled());
    scribble();
    press();  // that same click arriving: no second repaint
    EXPECT_TRUE(scribbled());
}

}  // namespace
}  // namespace velmor
