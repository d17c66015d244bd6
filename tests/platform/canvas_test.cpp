// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing rules of Canvas, checked pixel by pixel on an image.
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <set>
#include <utility>
#include <vector>

#include "platform/system_colors.h"
#include "platform/window_surface.h"

using namespace velmor;

namespace {

// QApplication keeps a reference to argc and goes on using argv for as long as it lives, so these
// stand at namespace scope and not on the stack of the function that makes it.
int argc = 1;
char arg0[] = "canvas_test";
char* argv[] = {arg0, nullptr};
// The first call makes the application and later calls return the same object, since Qt allows one
// at a time. Fonts and pixmaps need it to exist first.
QApplication& app() {
    static QApplication* a = new QApplication(argc, argv);  // never destroyed
    return *a;
}

// A new QImage holds undefined pixels, so it is filled before use. RGB32 carries no transparency,
// which lets pixelColor() compare equal to plain opaque colours such as Qt::white.
QImage whiteImage(int w = 40, int h = 30) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

using PixelSet = std::set<std::pair<int, int>>;

// Collects the pixels whose colour equals c exactly; a blended shade at the edge of a glyph does
// not match. A set forgets how often a pixel was drawn, so tests that care about double drawing
// must use an inverting raster op.
PixelSet pixelsOf(const QImage& img, QColor c) {
    PixelSet s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c) s.insert({x, y});
    return s;
}

// Takes in every pixel that is no longer pure white, blended shades included. That suits text,
// whose edges may be smoothed.
PixelSet nonWhite(const QImage& img) {
    PixelSet s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) s.insert({x, y});
    return s;
}

class CanvasTest : public ::testing::Test {
  protected:
    void SetUp() override { app(); }
};

// One line from (x0, y0) to (x1, y1), with the exact pixels it must set: the start is among them,
// the end is not.
struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
    PixelSet expected;
};

TEST_F(CanvasTest, LinesLeaveOutTheirEndPixel) {
    // The minor coordinate is rounded to the nearest pixel and the half step goes up. In "shallow"
    // y is x / 4: 0.25 at x = 1 stays on row 0, 0.5 at x = 2 goes to row 1. In "steep upwards" x
    // falls by 0.4 a row from 3: 2.6, 2.2, 1.8, 1.4 give 3, 2, 2, 1.
    const std::vector<LineCase> cases = {
        {"horizontal", 2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"leftwards", 6, 3, 2, 3, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {"vertical", 4, 1, 4, 4, {{4, 1}, {4, 2}, {4, 3}}},
        {"diagonal", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
        {"shallow", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"zero length", 5, 5, 5, 5, {}},
        {"upwards", 4, 4, 4, 1, {{4, 4}, {4, 3}, {4, 2}}},
        {"up and left", 4, 4, 1, 1, {{4, 4}, {3, 3}, {2, 2}}},
        {"up and right", 1, 4, 4, 1, {{1, 4}, {2, 3}, {3, 2}}},
        {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},
        {"steep upwards", 3, 6, 1, 1, {{3, 6}, {3, 5}, {2, 4}, {2, 3}, {1, 2}}},
        {"shallow leftwards", 5, 0, 0, 2, {{5, 0}, {4, 0}, {3, 1}, {2, 1}, {1, 2}}},
        {"one pixel", 7, 7, 8, 7, {{7, 7}}},
    };
    for (const auto& c : cases) {
        QImage img = whiteImage();
        {
            Canvas cv(img);
            cv.moveTo(c.x0, c.y0);
            cv.lineTo(c.x1, c.y1);
            // The position moves to the end point although its pixel is left out. A following
            // lineTo therefore starts there and draws it, so a chain of lines sets each joint
            // once.
            EXPECT_EQ(cv.position(), QPoint(c.x1, c.y1)) << c.name;
        }
        EXPECT_EQ(pixelsOf(img, Qt::black), c.expected) << c.name;
    }
}

TEST_F(CanvasTest, PolylineDrawsEachVertexOnceButNotTheLast) {
    QImage img = whiteImage();
    Canvas cv(img);
    cv.setRasterOp(RasterOp::Not);  // a pixel drawn twice would come back white
    cv.moveTo(20, 20);
    // The first leg sets (1,1) to (3,1), the second (4,1) and (4,2). The corner (4,1) belongs to
    // the second leg alone, and (4,3) stays white as the last vertex.
    const QPoint pts[] = {{1, 1}, {4, 1}, {4, 3}};
    cv.polyline(pts);
    // polyline takes its start from its own first point: the current position is neither used nor
    // moved.
    EXPECT_EQ(cv.position(), QPoint(20, 20));
    EXPECT_EQ(pixelsOf(img, Qt::black), (PixelSet{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}}));
}

TEST_F(CanvasTest, RectangleLeavesOutRightColumnAndBottomRow) {
    QImage img = whiteImage();
    {
        Canvas cv(img);
        cv.setBrush(Brush::solid(Qt::green));
        // Right and bottom are exclusive: the rectangle covers columns 2 to 5 and rows 2 to 4. The
        // pen takes the outer ring of ten pixels, which leaves two for the brush.
        cv.rectangle(2, 2, 6, 5);
    }
    PixelSet border, inside;
    // The top and bottom rows include the corners, so the next line adds just the two side pixels
    // of row 3.
    for (int x = 2; x < 6; ++x) border.insert({x, 2}), border.insert({x, 4});
    border.insert({2, 3}), border.insert({5, 3});
    inside = {{3, 3}, {4, 3}};
    EXPECT_EQ(pixelsOf(img, Qt::black), border);
    EXPECT_EQ(pixelsOf(img, Qt::green), inside);

    QImage img2 = whiteImage();
    {
        Canvas cv(img2);
        cv.setPen(Pen::null());
        cv.setBrush(Brush::solid(Qt::green));
        // Without a pen the fill covers columns 2 to 4 and rows 2 to 3, six pixels, and not the
        // full 4 by 3 area.
        cv.rectangle(2, 2, 6, 5);  // null pen: one pixel narrower and lower
        // fillRect does not shrink under the null pen: columns 10 and 11 of row 10 are both
        // filled.
        cv.fillRect(Rect{10, 10, 12, 11}, Qt::blue);
    }
    EXPECT_EQ(pixelsOf(img2, Qt::green),
              (PixelSet{{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}}));
    EXPECT_EQ(pixelsOf(img2, Qt::blue), (PixelSet{{10, 10}, {11, 10}}));

    // A hollow brush leaves the inside as it was; null pen and hollow brush draw nothing.
    for (bool nullPen : {false, true}) {
        QImage img3 = whiteImage();
        // A red pixel inside the rectangle is the witness: on an all-white image a brush that
        // filled with white could not be told from a hollow one.
        img3.setPixelColor(3, 3, Qt::red);
        {
            Canvas cv(img3);
            if (nullPen) cv.setPen(Pen::null());
            cv.setBrush(Brush::hollowBrush());
            cv.rectangle(2, 2, 6, 5);
            cv.rectangle(8, 8, 8, 12);  // no width: nothing
        }
        EXPECT_EQ(pixelsOf(img3, Qt::black), nullPen ? PixelSet{} : border) << nullPen;
        EXPECT_EQ(pixelsOf(img3, Qt::red), (PixelSet{{3, 3}})) << nullPen;
    }
}

TEST_F(CanvasTest, PenStylesAndTheirGaps) {
    // on and off are the lengths in pixels of a dash and of the gap after it; the null style has
    // neither.
    struct Case {
        PenStyle style;
        BackgroundMode mode;
        int on, off;
    };
    const Case cases[] = {{PenStyle::Dash, BackgroundMode::Opaque, 18, 6},
                          {PenStyle::Dash, BackgroundMode::Transparent, 18, 6},
                          {PenStyle::Dot, BackgroundMode::Opaque, 3, 3},
                          {PenStyle::Dot, BackgroundMode::Transparent, 3, 3},
                          {PenStyle::Null, BackgroundMode::Opaque, 0, 0}};
    for (const auto& c : cases) {
        // The image is ten pixels wider than the line, so the loop below also sees that nothing is
        // drawn from x = 50 on.
        QImage img = whiteImage(60, 5);
        {
            Canvas cv(img);
            cv.setPen(Pen::styled(c.style, Qt::red));
            cv.setBackgroundMode(c.mode);
            cv.setBackgroundColor(Qt::cyan);
            cv.moveTo(0, 2);
            cv.lineTo(50, 2);
        }
        for (int x = 0; x < 60; ++x) {
            QColor want = Qt::white;
            if (x < 50 && c.on > 0) {
                // The pattern starts with a full dash at the line's first pixel. For Dash the
                // period is 24: x = 17 is red, 18 to 23 are gap, 24 is red again. The test for
                // c.on above keeps the null pen from dividing by zero.
                bool dash = x % (c.on + c.off) < c.on;
                want = dash ? QColor(Qt::red)
                            : (c.mode == BackgroundMode::Opaque ? QColor(Qt::cyan)
                                                                : QColor(Qt::white));
            }
            // ASSERT leaves the test at the first wrong pixel, so a shifted pattern gives one
            // message and not dozens.
            ASSERT_EQ(img.pixelColor(x, 2), want)
                << int(c.style) << " mode " << int(c.mode) << " x " << x;
        }
    }
    EXPECT_EQ(penStyleFromMarkType(0), PenStyle::Solid);
    EXPECT_EQ(penStyleFromMarkType(1), PenStyle::Dash);
    EXPECT_EQ(penStyleFromMarkType(2), PenStyle::Dot);
    EXPECT_EQ(penStyleFromMarkType(5), PenStyle::Null);
}

TEST_F(CanvasTest, InversionFlipsPixelsAndTwiceRestores) {
    QImage img = whiteImage();
    // A coloured pixel shows that each channel is inverted on its own: 10, 20, 30 must become 245,
    // 235, 225, which black and white alone would not prove.
    img.setPixelColor(3, 3, QColor(10, 20, 30));
    // copy() makes a deep copy, so the reference shares no pixel memory with the image that is
    // drawn on.
    const QImage before = img.copy();
    {
        Canvas cv(img);
        cv.invertRect(Rect{2, 2, 5, 5});
        EXPECT_EQ(cv.pixel(3, 3), QColor(245, 235, 225));
        EXPECT_EQ(cv.pixel(5, 5), QColor(Qt::white));  // right/bottom excluded
        EXPECT_EQ(cv.pixel(4, 4), QColor(Qt::black));
        cv.invertRect(Rect{2, 2, 5, 5});
        // The feedback rectangle of the zoom: outline drawn twice under Not.
        cv.setRasterOp(RasterOp::Not);
        cv.setBrush(Brush::hollowBrush());
        cv.rectangle(1, 1, 20, 15);
        // Proves that the first outline was really drawn; without this the comparison with the
        // untouched copy would also pass if rectangle() did nothing.
        EXPECT_EQ(cv.pixel(1, 1), QColor(Qt::black));
        cv.rectangle(1, 1, 20, 15);
    }
    EXPECT_EQ(img, before);

    // A pen under XorPen flips exactly its own bits; the same line again
    // restores the picture. Clipped inversion leaves the outside alone.
    {
        Canvas cv(img);
        cv.setPixel(3, 1, QColor(0x0F, 0xF0, 0x55));
        cv.setRasterOp(RasterOp::XorPen);
        cv.setPen(Pen::solid(QColor(0x12, 0x34, 0x56)));
        cv.moveTo(2, 1);
        cv.lineTo(6, 1);
        // Worked out, the channels are 0x1D, 0xC4 and 0x03.
        EXPECT_EQ(cv.pixel(3, 1), QColor(0x0F ^ 0x12, 0xF0 ^ 0x34, 0x55 ^ 0x56));
        EXPECT_EQ(cv.pixel(2, 1), QColor(0xFF ^ 0x12, 0xFF ^ 0x34, 0xFF ^ 0x56));
        EXPECT_EQ(cv.pixel(6, 1), QColor(Qt::white));
        // The first line left the position at (6,1), so it has to go back to the start for the
        // second line to hit the same pixels.
        cv.moveTo(2, 1);
        cv.lineTo(6, 1);
        EXPECT_EQ(cv.pixel(3, 1), QColor(0x0F, 0xF0, 0x55));
        // setPixel stores the colour as given even while XorPen is set. Were it combined with the
        // old value, (3,1) would not be white and would turn up in the set checked below.
        cv.setPixel(3, 1, Qt::white);
        cv.intersectClipRect(Rect{10, 10, 12, 12});
        // The rectangle covers the whole image, but the clip leaves just the 2 by 2 block at
        // (10,10).
        cv.invertRect(Rect{0, 0, 40, 30});
    }
    PixelSet inverted = nonWhite(img);
    // (3,3) is here because it was coloured from the start, not because it was inverted.
    EXPECT_EQ(inverted, (PixelSet{{3, 3}, {10, 10}, {11, 10}, {10, 11}, {11, 11}}));
}

TEST_F(CanvasTest, ClippingIntersects) {
    QImage img = whiteImage();
    {
        Canvas cv(img);
        cv.intersectClipRect(Rect{5, 0, 20, 30});
        // A second clip narrows the first and does not replace it: columns 5 to 19 and 0 to 9
        // leave 5 to 9.
        cv.intersectClipRect(Rect{0, 0, 10, 30});
        EXPECT_EQ(cv.clipRect(), (Rect{5, 0, 10, 30}));
        cv.moveTo(0, 1);
        cv.lineTo(30, 1);
        cv.fillRect(Rect{0, 5, 30, 6}, Qt::blue);
        // Pixel (39,29) lies outside the clip set above, so the clip has to go before it can be
        // drawn.
        cv.clearClip();
        cv.setPixel(39, 29, Qt::red);
        cv.setPixel(40, 29, Qt::red);  // outside the image: ignored
    }
    PixelSet row;
    for (int x = 5; x < 10; ++x) row.insert({x, 1});
    EXPECT_EQ(pixelsOf(img, Qt::black), row);
    // The fill is one row high and is cut to the five clipped columns.
    EXPECT_EQ(pixelsOf(img, Qt::blue).size(), 5u);
    EXPECT_EQ(pixelsOf(img, Qt::red), (PixelSet{{39, 29}}));
}

TEST_F(CanvasTest, TextBackgroundIsOpaqueOrTransparent) {
    for (auto mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
        QImage img = whiteImage(120, 40);
        QSize ext;
        {
            Canvas cv(img);
            cv.setBackgroundColor(Qt::green);
            cv.setBackgroundMode(mode);
            ext = cv.textExtent(QStringLiteral("Wj 12"));
            EXPECT_GT(cv.textHeight(), 10);
            EXPECT_LE(cv.textHeight(), 16);
            cv.textOut(5, 4, QStringLiteral("Wj 12"));
        }
        // With an empty extent the corner checks below would look at the wrong pixels, so the test
        // stops here.
        ASSERT_GT(ext.width(), 10);
        const bool opaque = mode == BackgroundMode::Opaque;
        // The corners of the cell take the background colour; beyond it nothing changes.
        EXPECT_EQ(img.pixelColor(5, 4) == QColor(Qt::green), opaque);
        // The cell is as large as textExtent says, with exclusive right and bottom edges: its last
        // pixel is at extent - 1, and the pixels at the extent itself must still be white.
        EXPECT_EQ(img.pixelColor(5 + ext.width() - 1, 4 + ext.height() - 1) == QColor(Qt::green),
                  opaque);
        EXPECT_EQ(img.pixelColor(5 + ext.width(), 4), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(5, 4 + ext.height()), QColor(Qt::white));
        // In transparent mode the corner checks would pass with no text at all; this makes sure
        // that glyphs were drawn.
        EXPECT_FALSE(nonWhite(img).empty());
    }
}

TEST_F(CanvasTest, DrawTextPrefixTabsAndMeasure) {
    QImage img = whiteImage(300, 60);
    Canvas cv(img);
    // With kCalcRect drawText writes the measured size into r. The rectangle starts with no width,
    // so the result cannot come from the input.
    auto calcWidth = [&](const QString& s, unsigned flags, int tabs = 8) {
        Rect r{10, 10, 10, 10};
        cv.drawText(s, r, flags | dt::kCalcRect, tabs);
        return r.width();
    };
    EXPECT_EQ(calcWidth("A&&B", dt::kSingleLine), cv.textExtent("A&B").width());
    EXPECT_EQ(calcWidth("&File", dt::kSingleLine), cv.textExtent("File").width());
    EXPECT_EQ(calcWidth("&File", dt::kSingleLine | dt::kNoPrefix), cv.textExtent("&File").width());
    // A tab stop is the given number of average character widths. "a" is narrower than one stop,
    // so "b" starts at the first stop after one tab and at the second after two.
    const int stop = 10 * cv.averageCharWidth();
    EXPECT_EQ(calcWidth("a\tb", dt::kExpandTabs, 10), stop + cv.textExtent("b").width());
    EXPECT_EQ(calcWidth("a\t\tb", dt::kExpandTabs, 10), 2 * stop + cv.textExtent("b").width());
    Rect two{0, 0, 0, 0};
    // The return value is the text height, and "\r\n" counts as one line break: two lines, not
    // three.
    EXPECT_EQ(cv.drawText("one\r\ntwo", two, dt::kCalcRect), 2 * cv.textHeight());
}

TEST_F(CanvasTest, DrawTextAlignsAndClipsToItsRectangle) {
    for (unsigned align : {dt::kLeft, dt::kCenter, dt::kRight}) {
        QImage img = whiteImage(200, 40);
        {
            Canvas cv(img);
            cv.setBackgroundColor(Qt::green);
            Rect r{20, 5, 180, 30};
            // The leading blanks leave plain background at the left of the cell, so its edge can
            // be found by colour. No background mode is set: the default is opaque.
            cv.drawText(QStringLiteral("          XX"), r, align | dt::kSingleLine);
        }
        PixelSet green = pixelsOf(img, Qt::green);
        ASSERT_FALSE(green.empty());
        int minX = 1000, maxX = -1;
        for (auto [x, y] : green) minX = std::min(minX, x), maxX = std::max(maxX, x);
        if (align == dt::kLeft) {
            EXPECT_EQ(minX, 20);
        } else if (align == dt::kRight) {
            EXPECT_EQ(maxX, 179);
        } else {
            // The cell spans minX to maxX + 1, so this is its middle; that of the rectangle is (20
            // + 180) / 2 = 100. One pixel is allowed for rounding with odd widths.
            EXPECT_NEAR((minX + maxX + 1) / 2.0, 100.0, 1.0);
        }
    }
    // A text longer than its rectangle stays inside it.
    QImage img = whiteImage(200, 40);
    {
        Canvas cv(img);
        cv.setBackgroundColor(Qt::green);
        // The rectangle is 20 by 7 pixels, too narrow for the text and lower than a text line, so
        // clipping is tested in both directions.
        cv.drawText(QStringLiteral("a long long long text"), Rect{50, 5, 70, 12}, dt::kRight);
    }
    for (auto [x, y] : nonWhite(img)) {
        EXPECT_GE(x, 50);
        EXPECT_LT(x, 70);
        EXPECT_GE(y, 5);
        EXPECT_LT(y, 12);
    }
    // Without this the loop above would pass on an empty picture.
    EXPECT_FALSE(nonWhite(img).empty());
}

TEST_F(CanvasTest, TabStopsCountFromTheStartOfAnAlignedLine) {
    // A right-aligned or centred line with a tab keeps the width it was
    // measured with: its cell ends where the alignment puts it, and the text
    // after the tab is drawn at its end.
    for (unsigned align : {dt::kRight, dt::kCenter}) {
        QImage img = whiteImage(300, 30);
        int wa = 0, wb = 0, stop = 0;
        const Rect r{3, 2, 291, 28};
        {
            Canvas cv(img);
            cv.setBackgroundColor(Qt::green);
            wa = cv.textExtent("a").width();
            wb = cv.textExtent("W").width();
            stop = 4 * cv.averageCharWidth();
            cv.drawText(QStringLiteral("a\tW"), r, align | dt::kSingleLine | dt::kExpandTabs, 4);
        }
        const int w = stop + wb;
        // For a cell width w of 40, right alignment starts it at 291 - 40 = 251 and centring at 3
        // + (288 - 40) / 2 = 127.
        const int x = align == dt::kRight ? r.right - w : r.left + (r.width() - w) / 2;
        int minX = 1000, maxX = -1, inkMin = 1000;
        for (auto [px, py] : pixelsOf(img, Qt::green))
            minX = std::min(minX, px), maxX = std::max(maxX, px);
        // Ink is whatever is neither white nor background. Starting one pixel past the "a" leaves
        // that glyph out, so inkMin becomes the left edge of the "W".
        for (auto [px, py] : nonWhite(img))
            if (img.pixelColor(px, py) != QColor(Qt::green) && px >= x + wa + 1)
                inkMin = std::min(inkMin, px);
        EXPECT_EQ(minX, x) << align;
        EXPECT_EQ(maxX, x + w - 1) << align;
        // The "W" starts at the stop, one tab width from the line's start.
        EXPECT_GE(inkMin, x + stop - 1) << align;
        // The bounds leave room for the glyph's side bearing: one pixel before the stop, and less
        // than half a "W" after it.
        EXPECT_LT(inkMin, x + stop + wb / 2) << align;
    }
}

TEST_F(CanvasTest, PrefixUnderlinesTheNextCharacter) {
    QImage plain = whiteImage(100, 30), prefixed = whiteImage(100, 30);
    {
        Canvas cv(plain);
        cv.drawText(QStringLiteral("File"), Rect{0, 0, 100, 30}, dt::kSingleLine);
    }
    {
        Canvas cv(prefixed);
        cv.drawText(QStringLiteral("&File"), Rect{0, 0, 100, 30}, dt::kSingleLine);
    }
    PixelSet a = nonWhite(plain), b = nonWhite(prefixed);
    EXPECT_NE(a, b);
    int fWidth = 0;
    {
        // textExtent needs the font and not the area, so a one-pixel image is enough to measure
        // on.
        QImage tmp = whiteImage(1, 1);
        Canvas cv(tmp);
        fWidth = cv.textExtent("F").width();
    }
    // Everything the prefix adds lies under the "F".
    for (auto p : b)
        if (!a.count(p)) {
            EXPECT_LE(p.first, fWidth);
        }
}

TEST_F(CanvasTest, OtherDevicesGoThroughQPainterWithTheSameRules) {
    // A pixmap stands in for a printer page: no direct pixel access there.
    QPixmap pm(40, 30);
    pm.fill(Qt::white);
    {
        Canvas cv(static_cast<QPaintDevice&>(pm));
        EXPECT_EQ(cv.size(), QSize(40, 30));
        cv.moveTo(2, 3);
        cv.lineTo(6, 3);
        cv.setBrush(Brush::solid(Qt::green));
        cv.rectangle(10, 10, 14, 13);
        // The clip starts at row 20 and the fill covers rows 15 to 24, so just rows 20 to 24 turn
        // blue.
        cv.intersectClipRect(Rect{0, 20, 40, 30});
        cv.fillRect(Rect{0, 15, 40, 25}, Qt::blue);
        // On a device whose pixels cannot be read, pixel() answers with an invalid QColor; callers
        // must check for that before they use the colour.
        EXPECT_FALSE(cv.pixel(0, 0).isValid());
    }
    // The canvas is gone by now, so nothing is still painting on the pixmap when it is converted.
    const QImage img = pm.toImage();
    for (int x = 2; x < 6; ++x) EXPECT_EQ(img.pixelColor(x, 3), QColor(Qt::black)) << x;
    EXPECT_EQ(img.pixelColor(6, 3), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(11, 11), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(14, 12), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(5, 19), QColor(Qt::white));  // clipped away
    EXPECT_EQ(img.pixelColor(5, 20), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(5, 25), QColor(Qt::white));
}

TEST_F(CanvasTest, SystemColoursComeFromOnePlace) {
    // Window must match what a WindowSurface clears to, or areas filled by drawing code would
    // stand out. The button face follows the application palette, while the window text is plain
    // black.
    EXPECT_EQ(systemColor(SysColor::Window), WindowSurface::backgroundColor());
    EXPECT_EQ(systemColor(SysColor::ButtonFace), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(systemColor(SysColor::WindowText), QColor(Qt::black));
}

}  // namespace
