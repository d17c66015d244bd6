// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/page_layout.h"

#include <cmath>

#include "core/number_text.h"

namespace velmor {

namespace {

// Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4). The result is held within +-2^29
// before it narrows to int, which leaves room to add it to an ordinary page coordinate without
// overflow.
int nearest(double v) {
    const std::int64_t r = roundHalfEven(v);
    constexpr std::int64_t kLimit = 1 << 29;
    return int(r < -kLimit ? -kLimit : r > kLimit ? kLimit : r);
}

// Whether lo..hi (in either order) spans zero: min x max < 0.
bool spansZero(const AxisRange& a) { return a.min * a.max < 0.0; }

// nearest(origin + k x step) for the smallest k >= 1 that lies beyond `edge`.
int firstBeyond(int origin, double step, int edge) {
    // A zero, negative or NaN step fails this test, so the caller falls back to the plain frame
    // edge.
    if (!(step > 0.0)) return edge;
    // The comparison below is strict: origin 900, step 50 and edge 1000 pass over 950 and 1000 and
    // answer 1050. The bound ends the search when the step is tiny against the distance.
    for (int k = 1; k <= 100000; ++k) {
        const int v = nearest(origin + k * step);
        if (v > edge) return v;
    }
    return edge;
}

}  // namespace

// The graph fills the lower half, so ten steps of H/20 cover its height and ten of W/10 its width.
PageFrame pageFrame(const Rect& page, const AxisRange& time, const AxisRange& current) {
    const int L = page.left, T = page.top, R = page.right, B = page.bottom;
    const int W = R - L, H = B - T;
    const int tickX = W / 160, tickY = H / 240;
    const double stepX = W / 10.0, stepY = H / 20.0;

    PageFrame f;
    f.frame = page;
    auto line = [&](int x0, int y0, int x1, int y1) { f.lines.push_back({x0, y0, x1, y1}); };

    const int y1 = T + H / 12;
    line(L, y1, R, y1);
    const int yM = (T + B) / 2;
    line(R, yM, L, yM);

    int yBase = B;
    if (spansZero(current)) {
        f.currentZeroLine = true;
        // current.min is negative here, so adding the term moves up from the bottom: for -1..3 and
        // H = 2400 it is -300, a quarter of the graph's 1200 rows.
        f.y0 = B + nearest(current.min * 0.5 * H / (current.max - current.min));
        line(L, f.y0, R, f.y0);
        // Counting back from a base one step or less past the edge makes a tick fall on the zero
        // line. With y0 = 2100, stepY = 120 and B = 2400 the base is 2460, and the ticks run 2340,
        // 2220, 2100 and on upwards.
        yBase = firstBeyond(f.y0, stepY, B);
    }
    int xBase = R;
    if (spansZero(time)) {
        f.timeZeroLine = true;
        f.x0 = L - nearest(time.min * W / (time.max - time.min));
        line(f.x0, B, f.x0, (B + T) / 2);
        xBase = firstBeyond(f.x0, stepX, R);
    }

    // k x step is rounded as a whole, so errors do not add up: at a step of 160.5 the second tick
    // is 321 back, not 2 x 160.
    auto xk = [&](int k) { return xBase - nearest(k * stepX); };
    auto yk = [&](int k) { return yBase - nearest(k * stepY); };
    for (int k = 1; k <= 10; ++k) line(xk(k), yM, xk(k), yM + tickY);
    for (int k = 10; k >= 1; --k) line(xk(k), B, xk(k), B - tickY);
    if (f.currentZeroLine)
        for (int k = 1; k <= 10; ++k) line(xk(k), f.y0 - tickY, xk(k), f.y0 + tickY);
    for (int k = 1; k <= 10; ++k) line(L, yk(k), L + tickX, yk(k));
    for (int k = 10; k >= 1; --k) line(R, yk(k), R - tickX, yk(k));
    if (f.timeZeroLine)
        for (int k = 1; k <= 10; ++k) line(f.x0 - tickX, yk(k), f.x0 + tickX, yk(k));
    return f;
}

Rect pageTitleBand(const Rect& page) {
    // The same integer division as the title rule in pageFrame, so band and rule meet on one row.
    return Rect{page.left, page.top, page.right, page.top + page.height() / 12};
}

Rect pageGraphArea(const Rect& page) {
    return Rect{page.left, (page.top + page.bottom) / 2, page.right, page.bottom};
}

int pageHeaderX(const Rect& page) { return page.left + page.width() / 30; }

int pageHeaderTop(const Rect& page, int k) {
    const double lineH = page.height() / 46.0;
    return page.top + nearest(lineH * (k + 5));
}

// An axis with min equal to max gives scales that are not finite; add() then finds no finite point
// and emits nothing.
PageCurvePath::PageCurvePath(const Rect& page, const AxisRange& time, const AxisRange& current,
                             double currentShift)
    : left_(page.left),
      bottom_(page.bottom),
      sx_(page.width() / (time.max - time.min)),
      sy_(page.height() * 0.5 / (current.max - current.min)),
      timeMin_(time.min),
      currentMin_(current.min),
      shift_(currentShift) {
    const Rect area = pageGraphArea(page);
    constexpr double kGrow = 4.0;
    boxLeft_ = area.left - kGrow;
    boxTop_ = area.top - kGrow;
    boxRight_ = area.right + kGrow;
    boxBottom_ = area.bottom + kGrow;
}

bool PageCurvePath::inside(Point p) const {
    return p.x >= boxLeft_ && p.x <= boxRight_ && p.y >= boxTop_ && p.y <= boxBottom_;
}

// Samples must come in curve order, since the state carries over: penAtPrevious_ tells whether the
// emitted path ends at previous_, and so whether a new move is needed.
void PageCurvePath::add(double time, double storedCurrent, std::vector<PagePathStep>& out) {
    // x := L + nearest(sx (t - tmin)), y := B - nearest(sy (i + shift - imin)):
    // the offset is rounded before it is added, since a half goes to the even
    // neighbour and L + 31.5 rounds differently from 31.5 when L is odd.
    // nearbyint rounds a half to even and keeps far-out values in range.
    const Point p{left_ + std::nearbyint(sx_ * (time - timeMin_)),
                  bottom_ - std::nearbyint(sy_ * (storedCurrent + shift_ - currentMin_))};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        havePrevious_ = penAtPrevious_ = false;
        return;
    }
    const bool pIn = inside(p);
    if (!havePrevious_) {
        // A first sample outside the box emits nothing, but is still remembered as the start of
        // the next line.
        if (pIn) out.push_back({true, nearest(p.x), nearest(p.y)});
        penAtPrevious_ = pIn;
    } else if (pIn && inside(previous_)) {
        if (!penAtPrevious_) out.push_back({true, nearest(previous_.x), nearest(previous_.y)});
        out.push_back({false, nearest(p.x), nearest(p.y)});
        penAtPrevious_ = true;
    } else {
        // Cut the line previous..p to the box (Liang-Barsky).
        const double dx = p.x - previous_.x, dy = p.y - previous_.y;
        double t0 = 0.0, t1 = 1.0;
        bool visible = true;
        // t0 is where the line enters the box and t1 where it leaves. From x = 0 to 200 with
        // boxLeft_ = 96, q = -200 and r = -96 give t0 = 0.48, which is x = 96.
        auto clip = [&](double q, double r) {  // q t <= r
            if (q == 0.0) {
                if (r < 0.0) visible = false;
            } else {
                const double t = r / q;
                if (q < 0.0) {
                    if (t > t1)
                        visible = false;
                    else if (t > t0)
                        t0 = t;
                } else {
                    if (t < t0)
                        visible = false;
                    else if (t < t1)
                        t1 = t;
                }
            }
        };
        clip(-dx, previous_.x - boxLeft_);
        clip(dx, boxRight_ - previous_.x);
        clip(-dy, previous_.y - boxTop_);
        clip(dy, boxBottom_ - previous_.y);
        const bool penWasThere = penAtPrevious_;
        penAtPrevious_ = false;
        if (visible) {
            const Point a{previous_.x + t0 * dx, previous_.y + t0 * dy};
            // An end inside the box is taken as it is, free of the rounding in previous + t1 x d.
            const Point b = pIn ? p : Point{previous_.x + t1 * dx, previous_.y + t1 * dy};
            if (!(t0 == 0.0 && penWasThere)) out.push_back({true, nearest(a.x), nearest(a.y)});
            out.push_back({false, nearest(b.x), nearest(b.y)});
            // After a cut at the far end the pen stands on the box edge, not at p, so a line
            // coming back in starts with its own move.
            penAtPrevious_ = pIn;
        }
    }
    previous_ = p;
    havePrevious_ = true;
}

}  // namespace velmor
