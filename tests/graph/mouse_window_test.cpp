// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse on the graph of the MeasurementWindow: the cursors and their
// crosses, the charge read-out, the zoom rectangle and its end, the shift
// line, the double-clicks on the labels and the voltage field, and what a
// run allows. Mouse messages go in through the window's mouse hook; the
// pixels are read from the window surface.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <cmath>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "core/real6.h"
#include "drawing/graph_view.h"
#include "graph/cursor_readout.h"
#include "graph/ui/graph_mouse.h"
#include "graph/zoom.h"
#include "platform/template_dialog.h"

namespace velmor {
namespace {

using Kind = SurfaceMouse::Kind;

// Fixture that opens a window on the rig and gives it axes and samples with known pixel positions.
// Most tests take a copy of the surface, send mouse messages and then count or probe the pixels
// that changed. Expected texts come from the same free functions the mouse tools use, such as
// zoomTexts and chargeBetween, so they must be worked out on the axes in force before the message.
class MouseWindowTest : public ::testing::Test {
  protected:
    // The view pointer has to be set before plot() is used, and the axes before the points are
    // drawn. Point k gets (k % 10 - 5) tenths of a uA, so the currents run from -0.5 to 0.4 uA and
    // stay inside the -1 to 1 uA axis; point 42 is at -0.3 uA.
    void SetUp() override {
        window = rig.makeWindow();
        window->show();
        view = rig.programs.back()->graphView();
        mouse = rig.programs.back()->graphMouse();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(mouse, nullptr);
        // Ten pixels per second across the plot.
        const int seconds = plot().width() / 10;
        // The number of seconds is the plot width divided by ten, so ten pixels per second is
        // exact for a width that is a multiple of ten. column() and the expected texts rely on
        // that scale.
        setAxes("0", std::to_string(seconds) + " s", "-1", "1 uA");
        for (int k = 0; k <= seconds; ++k)
            arrange(window->session())
                .points()
                .append({double(k), roundReal6((k % 10 - 5) * 1e-7)});
        // The repaint in setAxes ran before the points existed; this one draws the curve, so the
        // copies the tests take later already contain it.
        window->repaintGraph();
    }

    // Sets the texts in the session's method and parses them into both axes at once, because the
    // tests compare the axes with a fresh parse of the texts. The texts must be valid: the parse
    // results are dereferenced without a check.
    void setAxes(const std::string& tmin, const std::string& tmax, const std::string& imin,
                 const std::string& imax) {
        MethodParams& m = arrange(window->session()).method();
        m.setTimeMinText(tmin);
        m.setTimeMaxText(tmax);
        m.setCurrentMinText(imin);
        m.setCurrentMaxText(imax);
        arrange(window->session()).timeAxis() = *parseTimeRange(m);
        arrange(window->session()).currentAxis() = *parseCurrentRange(m);
        window->repaintGraph();
    }

    // As in Qt, button is the one that caused the event and buttons is the state after it. A press
    // therefore lists its button in both, a release has it in button alone, and a move has
    // NoButton with the held buttons in the second.
    void send(Kind kind, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        SurfaceMouse m;
        m.kind = kind;
        m.x = x;
        m.y = y;
        m.button = button;
        m.buttons = buttons;
        m.modifiers = mods;
        WindowEvents::send(window->events().mouse, m);
    }
    void leftClick(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(Kind::Press, x, y, Qt::LeftButton, Qt::LeftButton, mods);
        send(Kind::Release, x, y, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Follows the order in which Qt delivers a double-click: press, release, double-click,
    // release. The complete first click means that a cursor may be placed before the double-click
    // is handled.
    void doubleClick(int x, int y) {
        leftClick(x, y);
        send(Kind::DoubleClick, x, y, Qt::LeftButton, Qt::LeftButton);
        send(Kind::Release, x, y, Qt::LeftButton, Qt::NoButton);
    }
    // Sends a single move straight to the end corner. The corners may be given in either order,
    // and equal columns or rows make a rectangle without area.
    void rightDrag(int x0, int y0, int x1, int y1) {
        send(Kind::Press, x0, y0, Qt::RightButton, Qt::RightButton);
        send(Kind::Move, x1, y1, Qt::NoButton, Qt::RightButton);
        send(Kind::Release, x1, y1, Qt::RightButton, Qt::NoButton);
    }
    // The column of point k (ten pixels per second).
    int column(int k) const { return plot().left + 10 * k; }
    // A third of the way down is inside the plot and off the middle. On the -1 to 1 uA axis this
    // row shows about 0.33 uA, so a shift released here comes out different from zero.
    int row() const { return plot().top + plot().height() / 3; }

    QImage& surface() { return window->surface().image(); }
    const Rect& plot() const { return view->plotRect(); }
    // Flips the three colour channels and leaves alpha alone, so white 0xFFFFFFFF becomes
    // 0xFF000000. Inverting the same pixel a second time gives the old colour back, which is how a
    // cross, a guide or a zoom rectangle can be erased.
    bool invertedAt(const QImage& before, int x, int y) {
        return surface().pixel(x, y) == (before.pixel(x, y) ^ 0x00FFFFFFu);
    }
    // Looks at the whole surface and not just the plot, so an exact count also rules out stray
    // drawing elsewhere. The copy must have the size of the surface.
    int changedPixels(const QImage& before) {
        int n = 0;
        for (int y = 0; y < surface().height(); ++y)
            for (int x = 0; x < surface().width(); ++x)
                if (surface().pixel(x, y) != before.pixel(x, y)) ++n;
        return n;
    }
    // Paints over the plot behind the view's back. A repaint covers the colour, so scribbled()
    // tells afterwards whether one took place: true means the plot was not redrawn.
    void scribble() { window->surface().canvas()->fillRect(plot(), QColor(1, 2, 3)); }
    bool scribbled() { return surface().pixel(plot().left + 3, plot().top + 3) == qRgb(1, 2, 3); }
    // A copy of the method in the configuration's current slot. It can differ from the session's
    // live method, which texts() reads; several tests depend on telling the two apart.
    MethodParams storedMethod() {
        const auto& image = window->session().configuration().image;
        return image.methodSlot(image.currentSlot());
    }
    AxisTexts texts() { return AxisTexts::of(window->session().method()); }
    // Uses the view's mapping at the time of the call, so the result holds until the axes or the
    // shift change.
    CursorPosition crossOf(std::size_t k) {
        return cursorPosition(view->mapping(), window->session().points()[k]);
    }

    // The window is declared after the rig and so is destroyed before it. The view and the mouse
    // are plain pointers that own nothing.
    testing::WindowRig rig;
    std::unique_ptr<MeasurementWindow> window;
    GraphView* view = nullptr;
    GraphMouse* mouse = nullptr;
};

TEST_F(MouseWindowTest, APlainClickPutsACrossOnTheNearestPointAndShowsIt) {
    const QImage before = surface().copy();
    // Three pixels right of the column is 42.3 s, still nearest to point 42.
    leftClick(column(42) + 3, row());
    EXPECT_EQ(window->statusFieldText(903), "42.00 s");
    EXPECT_EQ(window->statusFieldText(904), "-0.300 uA");
    EXPECT_EQ(window->statusFieldText(905), "42");
    EXPECT_EQ(window->statusFieldText(906), "");
    ASSERT_TRUE(mouse->firstShown());
    EXPECT_EQ(mouse->firstIndex(), 42u);

    // Two strokes of 20 pixels without their end pixels; the centre is
    // inverted twice and so keeps its colour.
    const CursorPosition c = crossOf(42);
    EXPECT_EQ(mouse->firstPosition(), c);
    EXPECT_TRUE(invertedAt(before, c.x - 10, c.y));
    EXPECT_TRUE(invertedAt(before, c.x + 9, c.y));
    EXPECT_EQ(surface().pixel(c.x + 10, c.y), before.pixel(c.x + 10, c.y));
    EXPECT_TRUE(invertedAt(before, c.x, c.y + 10));
    EXPECT_TRUE(invertedAt(before, c.x, c.y - 9));
    EXPECT_EQ(surface().pixel(c.x, c.y - 10), before.pixel(c.x, c.y - 10));
    EXPECT_EQ(surface().pixel(c.x, c.y), before.pixel(c.x, c.y));
    // Each stroke covers 20 pixels including the centre. The centre cancels out and drops from
    // both: 2 x 20 - 2 = 38.
    EXPECT_EQ(changedPixels(before), 38);

    // The next click erases the old cross and draws the new one.
    const QImage one = surface().copy();
    leftClick(column(20), row());
    EXPECT_EQ(window->statusFieldText(905), "20");
    // The two crosses are 220 pixels apart and cannot overlap, so a cross left behind would make
    // the count 76.
    EXPECT_EQ(changedPixels(before), 38);
    leftClick(column(42), row());
    EXPECT_EQ(surface(), one);
}

TEST_F(MouseWindowTest, CtrlClickGivesTheChargeBetweenTheCursorsAndAPlainClickDropsIt) {
    // Without a first cursor, Ctrl + click places the first one.
    leftClick(column(10), row(), Qt::ControlModifier);
    EXPECT_TRUE(mouse->firstShown());
    EXPECT_FALSE(mouse->secondShown());
    EXPECT_EQ(window->statusFieldText(906), "");
    const QImage first = surface().copy();

    leftClick(column(30), row(), Qt::ControlModifier);
    ASSERT_TRUE(mouse->secondShown());
    EXPECT_EQ(window->statusFieldText(905), "30");
    const double q = chargeBetween(window->session().points().points(), 10, 30, 0.0);
    EXPECT_EQ(window->statusFieldText(906), chargeText(q));
    // Measured against the copy that already holds the first cross, so the 38 pixels belong to the
    // second cross alone.
    EXPECT_EQ(changedPixels(first), 38);  // the first cross stays

    // The second cursor moves; the first stays where it was.
    leftClick(column(5), row(), Qt::ControlModifier);
    EXPECT_EQ(window->statusFieldText(906),
              chargeText(chargeBetween(window->session().points().points(), 5, 10, 0.0)));
    EXPECT_EQ(changedPixels(first), 38);
    // Both cursors now sit on point 10. There is no interval between them, and so the charge is
    // zero, but the field still shows a text, unlike with one cursor, where it is empty.
    leftClick(column(10), row(), Qt::ControlModifier);
    EXPECT_EQ(window->statusFieldText(906), "Charge  0.000 pC");

    // A plain click drops the second cursor and empties the charge.
    leftClick(column(10), row());
    EXPECT_FALSE(mouse->secondShown());
    EXPECT_EQ(window->statusFieldText(906), "");
    // With both crosses on the same pixels the two inversions cancelled each other. The picture
    // equals the one-cursor copy again only if the click leaves an odd number of inversions there.
    EXPECT_EQ(surface(), first);
}

TEST_F(MouseWindowTest, LeftPressesOutsideTheirConditionsChangeNothing) {
    const QImage before = surface().copy();
    struct Case {
        const char* what;
        int x, y;
    };
    // A press has to be strictly inside the plot: the four edge coordinates themselves do not
    // count.
    const Case edges[] = {{"left edge", plot().left, row()},
                          {"right edge", plot().right, row()},
                          {"top edge", column(5), plot().top},
                          {"bottom edge", column(5), plot().bottom},
                          {"labels", 20, row()}};
    for (const Case& c : edges) {
        leftClick(c.x, c.y);
        EXPECT_FALSE(mouse->firstShown()) << c.what;
        EXPECT_EQ(surface(), before) << c.what;
    }
    // The points go without a repaint, so the surface still has to equal the first copy. With no
    // point to find, neither kind of click may place a cursor.
    arrange(window->session()).points().clear();
    leftClick(column(5), row());
    leftClick(column(5), row(), Qt::ControlModifier);
    EXPECT_FALSE(mouse->firstShown());
    EXPECT_EQ(window->statusFieldText(903), "");
    EXPECT_EQ(surface(), before);
}

TEST_F(MouseWindowTest, ARepaintForgetsTheCursors) {
    leftClick(column(10), row());
    leftClick(column(20), row(), Qt::ControlModifier);
    window->repaintGraph();
    EXPECT_FALSE(mouse->firstShown());
    EXPECT_FALSE(mouse->secondShown());
    // (-1, -1) is the position of a cursor that is not shown.
    EXPECT_EQ(mouse->firstPosition(), (CursorPosition{-1, -1}));
    EXPECT_EQ(window->statusFieldText(906), "");
    // Nothing is erased where the repaint already drew the graph afresh.
    const QImage clean = surface().copy();
    leftClick(column(20), row(), Qt::ControlModifier);
    EXPECT_FALSE(mouse->secondShown());
    // Inverting the forgotten crosses once more would draw them again on the fresh graph and push
    // the count above 38.
    EXPECT_EQ(changedPixels(clean), 38);
}

TEST_F(MouseWindowTest, ACursorWhosePointWentAwayIsNotUsedForACharge) {
    leftClick(column(40), row());
    // The store shrinks without a repaint (nothing in the program does
    // that today); the second click must not read past the end.
    PointCollection fewer;
    // Keeps points 0 to 9, so index 40 of the first cursor is out of range. The Ctrl + click then
    // counts as a first click and puts the first cursor on point 5.
    for (int k = 0; k < 10; ++k) fewer.append(window->session().points()[k]);
    arrange(window->session()).points() = fewer;
    leftClick(column(5), row(), Qt::ControlModifier);
    EXPECT_FALSE(mouse->secondShown());
    EXPECT_EQ(mouse->firstIndex(), 5u);
    EXPECT_EQ(window->statusFieldText(906), "");
}

TEST_F(MouseWindowTest, ARightDragInvertsItsRectangleAndZoomsIntoIt) {
    const AxisTexts original = texts();
    const std::string storedMax = storedMethod().timeMaxText();
    const QImage before = surface().copy();
    const int x0 = column(10), y0 = plot().top + 40, x1 = column(30), y1 = plot().top + 140;
    send(Kind::Press, x0, y0, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(mouse->zoomDrag());
    EXPECT_EQ(surface(), before);  // no area yet
    send(Kind::Move, x1, y1, Qt::NoButton, Qt::RightButton);
    EXPECT_TRUE(invertedAt(before, x0, y0));
    EXPECT_TRUE(invertedAt(before, x1 - 1, y1 - 1));
    EXPECT_EQ(surface().pixel(x1, y1), before.pixel(x1, y1));
    // The rectangle is half open: its right column and bottom row are not part of it. Here that
    // makes 200 x 100 = 20000 pixels.
    EXPECT_EQ(changedPixels(before), (x1 - x0) * (y1 - y0));
    // Dragging on erases the old rectangle.
    send(Kind::Move, x1 + 50, y1 + 20, Qt::NoButton, Qt::RightButton);
    // Exactly the area of the larger rectangle, 250 x 120 = 30000 pixels. If the old one had not
    // been inverted back first, the shared part would be missing from the count.
    EXPECT_EQ(changedPixels(before), (x1 + 50 - x0) * (y1 + 20 - y0));
    send(Kind::Move, x1, y1, Qt::NoButton, Qt::RightButton);

    // Has to be computed before the release, which replaces the axes it reads.
    const AxisTexts expected = zoomTexts(plot(), Rect{x0, y0, x1, y1}, window->session().timeAxis(),
                                         window->session().currentAxis());
    scribble();
    send(Kind::Release, x1, y1, Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(mouse->zoomDrag());
    EXPECT_TRUE(mouse->zoom().active());
    EXPECT_EQ(texts().timeMin, "10.00");
    EXPECT_EQ(texts().timeMax, "30.00 s");
    EXPECT_EQ(texts().currentMin, expected.currentMin);
    EXPECT_EQ(texts().currentMax, expected.currentMax);
    EXPECT_DOUBLE_EQ(window->session().timeAxis().max, 30.0);
    EXPECT_FALSE(scribbled());                           // repainted on the new axes
    EXPECT_EQ(storedMethod().timeMaxText(), storedMax);  // not stored by the zoom

    // A zoom inside the zoom, then a double-click on the plot: back to the
    // axes from before the first one.
    const Rect inner{column(10), plot().top + 10, column(20), plot().bottom - 10};
    const AxisTexts nested =
        zoomTexts(plot(), inner, window->session().timeAxis(), window->session().currentAxis());
    // The nested texts above were taken on the axes of the first zoom; after this drag those axes
    // are gone.
    rightDrag(inner.left, inner.top, inner.right, inner.bottom);
    EXPECT_EQ(texts().timeMin, nested.timeMin);
    EXPECT_EQ(texts().timeMax, nested.timeMax);
    scribble();
    doubleClick(column(50), row());
    EXPECT_FALSE(mouse->zoom().active());
    EXPECT_EQ(texts().timeMin, original.timeMin);
    EXPECT_EQ(texts().timeMax, original.timeMax);
    EXPECT_EQ(texts().currentMin, original.currentMin);
    EXPECT_EQ(texts().currentMax, original.currentMax);
    EXPECT_EQ(window->session().timeAxis(), *parseTimeRange(window->session().method()));
    EXPECT_EQ(window->session().currentAxis(), *parseCurrentRange(window->session().method()));
    EXPECT_FALSE(scribbled());
}

TEST_F(MouseWindowTest, ARightReleaseWithoutAreaOnlyEndsTheDrag) {
    const AxisTexts original = texts();
    scribble();
    rightDrag(column(10), row(), column(10), row() + 50);
    EXPECT_FALSE(mouse->zoomDrag());
    EXPECT_FALSE(mouse->zoom().active());
    EXPECT_EQ(texts().timeMax, original.timeMax);
    // The scribble survives, so a release without area does not even repaint.
    EXPECT_TRUE(scribbled());
    // A release while not dragging does nothing either.
    send(Kind::Release, column(20), row(), Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(scribbled());
}

TEST_F(MouseWindowTest, ADoubleClickOnThePlotWhenNotZoomedOnlyRepaints) {
    const AxisTexts original = texts();
    scribble();
    doubleClick(column(10), row());
    // The repaint happens although there is no zoom to undo, and it is also what forgets the
    // cursor placed by the first click of the pair.
    EXPECT_FALSE(scribbled());
    EXPECT_EQ(texts().timeMax, original.timeMax);
    EXPECT_FALSE(mouse->firstShown());  // the first click's cursor is gone too
    EXPECT_TRUE(rig.dialogs.ran.empty());
    // Right of the plot or above it: nothing at all.
    scribble();
    doubleClick(plot().right + 5, row());
    doubleClick(column(10), plot().top - 5);
    EXPECT_TRUE(scribbled());
}

TEST_F(MouseWindowTest, ADoubleClickOnTheLabelsWhileZoomedStoresTheDialogButReturnsThePlot) {
    struct Case {
        const char* dialog;
        int x, y;
        const char* maxText;
        // Pointer to the getter of the maximum that the case's dialog edits, so one loop can check
        // both axes.
        std::string (MethodParams::*maxOf)() const;
    };
    const Case cases[] = {
        {"TIME_AXIS", column(10), plot().bottom + 5, "50 s", &MethodParams::timeMaxText},
        {"CURRENT_AXIS", 20, plot().bottom - 5, "2 uA", &MethodParams::currentMaxText},
    };
    for (const Case& c : cases) {
        const AxisTexts original = texts();
        rightDrag(column(10), plot().top + 10, column(20), plot().bottom - 10);
        ASSERT_TRUE(mouse->zoom().active());
        // Queues the answers for the next dialog, which runs inside the doubleClick below; the
        // reference to c is still valid then.
        rig.dialogs.then([&c](TemplateDialog& d) {
            d.setItemText(101, "0");
            d.setItemText(102, c.maxText);
            d.clickItem(kIdOk);
        });
        doubleClick(c.x, c.y);
        EXPECT_EQ(rig.dialogs.ran.back(), c.dialog);
        // The slot holds the dialog's value, for example "50 s", while the live texts checked
        // below are those from before the zoom.
        EXPECT_EQ((storedMethod().*c.maxOf)(), c.maxText) << c.dialog;
        EXPECT_FALSE(mouse->zoom().active());
        EXPECT_EQ(texts().timeMax, original.timeMax) << c.dialog;
        EXPECT_EQ(texts().currentMax, original.currentMax) << c.dialog;
        EXPECT_EQ(window->session().timeAxis(), *parseTimeRange(window->session().method()));
    }
}

TEST_F(MouseWindowTest, ADoubleClickOnTheVoltageFieldRunsTheVoltageCommandAndStoresIt) {
    int runs = 0;
    // The replacement command changes the session's method and nothing else, so finding "500 mV"
    // in the slot shows that the text was stored after the command had run.
    rig.services().commands.set(303, [&] {
        ++runs;
        arrange(window->session()).method().setVoltageText("500 mV");
    });
    doubleClick(120, 10);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(storedMethod().voltageText(), "500 mV");
    doubleClick(171, 10);  // beside the field
    EXPECT_EQ(runs, 1);
}

TEST_F(MouseWindowTest, AShiftDragShowsAGuideAndTheReleaseMovesTheZeroThere) {
    const QImage before = surface().copy();
    const int y0 = row(), y1 = row() + 30;
    send(Kind::Press, column(10), y0, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(mouse->firstShown());
    EXPECT_TRUE(invertedAt(before, plot().left + 5, y0));
    EXPECT_TRUE(invertedAt(before, plot().right - 1, y0));
    // The guide is one row high and spans the plot from its left column to the one before its
    // right edge, so its pixel count is the plot width.
    EXPECT_EQ(changedPixels(before), plot().width());
    send(Kind::Move, column(12), y1, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(surface().pixel(plot().left + 5, y0), before.pixel(plot().left + 5, y0));
    EXPECT_TRUE(invertedAt(before, plot().left + 5, y1));
    EXPECT_EQ(changedPixels(before), plot().width());

    // Read before the release, since the result depends on the shift in force. The same call gives
    // the exact value expected afterwards.
    const double expected = *shiftForRow(plot(), window->session().currentAxis(),
                                         window->session().method().currentShift(), y1);
    // The stored current shown at the pointer's row so far.
    const double level = -expected;
    // The displayed current is the stored current plus the shift, so the level that ends up at
    // zero is minus the new shift: a row showing 0.2 uA without a shift gives -0.2 uA. One pixel
    // of tolerance covers the rounding to rows.
    EXPECT_NEAR(view->mapping().y(level), y1, 1);
    send(Kind::Release, column(12), y1, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(window->session().method().currentShift(), expected);
    // After the repaint that level lies on the zero line of the current axis.
    const int zeroRow =
        *layoutFrame(plot(), window->session().timeAxis(), window->session().currentAxis(), 10,
                     AxisTexts::of(window->session().method()))
             .zeroRow;
    EXPECT_NEAR(view->mapping().y(level), zeroRow, 1);
    EXPECT_EQ(surface().pixel(plot().left + 2, zeroRow), qRgb(128, 128, 128));
    EXPECT_EQ(surface().pixel(plot().left + 5, y1), qRgb(255, 255, 255));  // guide gone
}

TEST_F(MouseWindowTest, AShiftReleaseBesideThePlotOnlyRepaints) {
    scribble();
    // The left edge does not belong to the plot, so the shift stays zero, but the plot is
    // repainted all the same. No press came before: the release is handled on its own.
    send(Kind::Release, plot().left, row(), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_FALSE(scribbled());
    EXPECT_EQ(window->session().method().currentShift(), 0.0);
}

TEST_F(MouseWindowTest, LettingGoOfShiftFirstLeavesTheGuideAndTheShift) {
    const QImage before = surface().copy();
    send(Kind::Press, column(10), row(), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    // The modifiers are taken from each message. Without Shift this move does not take the guide
    // along, and the release does not set a shift.
    send(Kind::Move, column(10), row() + 5, Qt::NoButton, Qt::LeftButton);
    send(Kind::Release, column(10), row() + 5, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window->session().method().currentShift(), 0.0);
    EXPECT_TRUE(invertedAt(before, plot().left + 5, row()));
    // A new Shift press removes the old guide before it draws its own.
    send(Kind::Press, column(10), row() + 9, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    // One plot width means one guide; with the old one still at row() it would be two.
    EXPECT_EQ(changedPixels(before), plot().width());
}

TEST_F(MouseWindowTest, DuringARunOnlyDoubleClicksAndShiftReleasesWork) {
    window->command(201);
    ASSERT_EQ(window->session().runState(), RunState::Measuring);
    // With points present, the refused click below is due to the run and not to an empty store.
    for (int k = 0; k < 20; ++k) arrange(window->session()).points().append({double(k), 1e-7});
    const AxisTexts original = texts();

    rightDrag(column(2), plot().top + 10, column(8), plot().bottom - 10);
    EXPECT_FALSE(mouse->zoomDrag());
    EXPECT_FALSE(mouse->zoom().active());
    EXPECT_EQ(texts().timeMax, original.timeMax);
    leftClick(column(5), row());
    EXPECT_FALSE(mouse->firstShown());

    rig.dialogs.then(ScriptedDialogRunner::press(kIdCancel));
    doubleClick(column(5), plot().bottom + 5);
    EXPECT_EQ(rig.dialogs.ran.back(), "TIME_AXIS");

    // A release with Shift is enough, without a press or a guide before it.
    send(Kind::Release, column(5), row(), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_NE(window->session().method().currentShift(), 0.0);
    window->session().stop();
}

TEST_F(MouseWindowTest, AFreshRunBringsBackTheTimeMaximumOfBeforeTheZoom) {
    const AxisTexts original = texts();
    rightDrag(column(10), plot().top + 10, column(20), plot().bottom - 10);
    const std::string zoomedCurrentMax = texts().currentMax;
    // Makes sure the zoom really changed the time maximum; otherwise the comparison after the
    // start would prove nothing.
    ASSERT_NE(texts().timeMax, original.timeMax);
    window->command(201);
    ASSERT_EQ(window->session().runState(), RunState::Measuring);
    EXPECT_FALSE(mouse->zoom().active());
    EXPECT_EQ(texts().timeMin, "0");
    EXPECT_EQ(texts().timeMax, original.timeMax);
    // Unlike the time axis, the current axis keeps its zoomed range through the start of the run.
    EXPECT_EQ(texts().currentMax, zoomedCurrentMax);
    EXPECT_EQ(window->session().timeAxis(), *parseTimeRange(window->session().method()));
    window->session().stop();
}

// The other tests call the window's mouse hook directly. This one sends real Qt events to the
// surface widget, to cover the way from there to the cursors; sendEvent returns after delivery, so
// the field can be read at once.
TEST_F(MouseWindowTest, MouseEventsOfTheSurfaceReachTheCursors) {
    const QPointF at(column(7), row());
    QMouseEvent press(QEvent::MouseButtonPress, at, window->surface().mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window->surface(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, window->surface().mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window->surface(), &release);
    EXPECT_EQ(window->statusFieldText(905), "7");
}

}  // namespace
}  // namespace velmor
