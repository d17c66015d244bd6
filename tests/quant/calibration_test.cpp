// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration models: textbook worked examples with their published
// results, the statistics against plain formulas on many random series, and
// the degenerate inputs that must give a message instead of NaN.
#include "quant/calibration.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>

using namespace velmor;

namespace {

std::vector<CalibrationPoint> points(std::vector<double> x, std::vector<double> y) {
    std::vector<CalibrationPoint> out;
    for (std::size_t i = 0; i < x.size(); ++i) out.push_back({x[i], y[i]});
    return out;
}

Calibration fit(CalibrationModel model, const std::vector<CalibrationPoint>& p) {
    auto result = fitCalibration(model, p);
    if (auto* message = std::get_if<std::string>(&result)) ADD_FAILURE() << *message;
    return std::get<Calibration>(result);
}

// The fluorescence calibration of the standard chemometrics textbook
// (Miller & Miller, Statistics and Chemometrics for Analytical Chemistry):
// b = 1.93, a = 1.52, s(y/x) = 0.4329, s_b = 0.0409, s_a = 0.2950,
// r = 0.9989; y0 = 2.9, 13.5, 23.0 give x0 = 0.72, 6.21, 11.13 pg/mL with
// s(x0) = 0.26, 0.24, 0.26 and 95 % limits ±0.67, ±0.62, ±0.67 (t = 2.57).
TEST(CalibrationTextbook, FluorescenceStraightLine) {
    const auto p = points({0, 2, 4, 6, 8, 10, 12}, {2.1, 5.0, 9.0, 12.6, 17.3, 21.0, 24.7});
    const Calibration c = fit(CalibrationModel::linear, p);
    EXPECT_NEAR(c.b, 216.2 / 112, 1e-12);
    EXPECT_NEAR(c.a, 13.1 - 6 * 216.2 / 112, 1e-12);
    // The book works from a and b rounded to 1.52 and 1.93, so its last digits differ by <1e-4.
    EXPECT_NEAR(c.syx, 0.4329, 1e-4);
    EXPECT_NEAR(c.seB, 0.0409, 1e-4);
    EXPECT_NEAR(c.seA, 0.2950, 1e-4);
    EXPECT_NEAR(std::sqrt(c.rSquared), 0.9989, 5e-5);
    EXPECT_EQ(c.degreesOfFreedom, 5u);
    EXPECT_NEAR(c.t95, 2.5706, 5e-5);
    ASSERT_TRUE(c.lod && c.loq);
    EXPECT_NEAR(*c.lod, 3.3 * c.syx / c.b, 1e-15);
    EXPECT_NEAR(*c.loq, 10 * c.syx / c.b, 1e-15);
    const struct {
        double y0, x0, sx0;
    } book[] = {{2.9, 0.72, 0.26}, {13.5, 6.21, 0.24}, {23.0, 11.13, 0.26}};
    for (const auto& e : book) {
        const Prediction pr = predictConcentration(c, e.y0, 1);
        ASSERT_TRUE(pr.concentration && pr.low && pr.high) << pr.message;
        EXPECT_NEAR(*pr.concentration, e.x0, 0.005);
        const double half = (*pr.high - *pr.low) / 2;
        EXPECT_NEAR(half / c.t95, e.sx0, 0.005);
        EXPECT_NEAR(*pr.concentration - *pr.low, half, 1e-12);  // symmetric
    }
}

// Worked by hand: x = 1..4, y = 2.1, 3.9, 6.2, 7.8 through the origin:
// b = Σxy/Σx² = 59.7/30 = 1.99, SSres = 0.097, s² = 0.097/3, s_b = sqrt(s²/30).
// y0 = 5 (m = 2): x0 = 5/1.99, s(x0) = s/b·sqrt(1/2 + 25/(1.99²·30)), t(3) = 3.1824.
TEST(CalibrationTextbook, ThroughOriginByHand) {
    const Calibration c =
        fit(CalibrationModel::throughOrigin, points({1, 2, 3, 4}, {2.1, 3.9, 6.2, 7.8}));
    EXPECT_DOUBLE_EQ(c.a, 0.0);
    EXPECT_NEAR(c.b, 1.99, 1e-12);
    EXPECT_NEAR(c.syx, std::sqrt(0.097 / 3), 1e-12);
    EXPECT_NEAR(c.seB, std::sqrt(0.097 / 3 / 30), 1e-12);
    EXPECT_NEAR(c.t95, 3.18245, 1e-5);
    const Prediction pr = predictConcentration(c, 5.0, 2);
    const double s = std::sqrt(0.097 / 3);
    const double sx0 = s / 1.99 * std::sqrt(0.5 + 25 / (1.99 * 1.99 * 30));
    EXPECT_NEAR(*pr.concentration, 5 / 1.99, 1e-12);
    EXPECT_NEAR(*pr.high - *pr.concentration, c.t95 * sx0, 1e-12);
}

// The two no-intercept data sets of NIST's Statistical Reference Datasets
// (linear regression, NoInt1 and NoInt2) with their certified values. r²
// through the origin is the uncentred 1 − SSres/Σy²: the centred form gives
// −0.157 for NoInt1, a good line that it would call worse than the mean.
TEST(CalibrationTextbook, ThroughOriginCertifiedValues) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double b, seB, syx, r2;
    };
    std::vector<double> x1, y1;
    for (int k = 0; k <= 10; ++k) {
        x1.push_back(60 + k);
        y1.push_back(130 + k);
    }
    const Case cases[] = {
        {"NoInt1", x1, y1, 2.07438016528926, 1.65289256198347e-02, 3.56753034006338,
         0.999365492298663},
        {"NoInt2",
         {4, 5, 6},
         {3, 4, 4},
         0.727272727272727,
         4.20827318078432e-02,
         0.369274472937998,
         0.993348115299335},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Calibration cal = fit(CalibrationModel::throughOrigin, points(c.x, c.y));
        EXPECT_EQ(cal.degreesOfFreedom, c.x.size() - 1);
        EXPECT_NEAR(cal.b, c.b, 1e-13);
        EXPECT_NEAR(cal.seB, c.seB, 1e-14);
        EXPECT_NEAR(cal.syx, c.syx, 1e-13);
        EXPECT_NEAR(cal.rSquared, c.r2, 1e-14);
    }
}

// A curve that the data follow exactly: the coefficients come back, the
// residuals and s(y/x) are 0, the interval has zero width and the sample is
// found on the rising branch even though the parabola has a second root.
TEST(CalibrationTextbook, QuadraticExactCurve) {
    std::vector<double> x{0, 1, 2, 3, 4, 5}, y;
    for (double v : x) y.push_back(1 + 2 * v - 0.1 * v * v);
    const Calibration c = fit(CalibrationModel::quadratic, points(x, y));
    EXPECT_NEAR(c.a, 1, 1e-12);
    EXPECT_NEAR(c.b, 2, 1e-12);
    EXPECT_NEAR(c.c, -0.1, 1e-12);
    EXPECT_NEAR(c.syx, 0, 1e-12);
    EXPECT_FALSE(c.lod);
    const Prediction pr = predictConcentration(c, 1 + 2 * 2.5 - 0.1 * 6.25, 3);
    EXPECT_NEAR(*pr.concentration, 2.5, 1e-12);  // not the root near 17.5
    EXPECT_NEAR(*pr.high - *pr.low, 0, 1e-9);
    // Above the top of the parabola (y = 11 at x = 10): no real root.
    const Prediction out = predictConcentration(c, 12.0, 1);
    EXPECT_FALSE(out.concentration);
    EXPECT_NE(out.message.find("outside the calibration curve"), std::string::npos);
}

TEST(CalibrationDegenerate, GivesMessagesNotNaN) {
    struct Case {
        const char* what;
        CalibrationModel model;
        std::vector<CalibrationPoint> points;
        const char* part;
    };
    const Case cases[] = {
        {"too few for a line", CalibrationModel::linear, points({1, 2}, {1, 2}), "at least 3"},
        {"too few for a parabola", CalibrationModel::quadratic, points({1, 2, 3}, {1, 2, 4}),
         "at least 4"},
        {"one concentration", CalibrationModel::linear, points({2, 2, 2}, {1, 2, 3}),
         "same concentration"},
        {"two concentrations for a parabola", CalibrationModel::quadratic,
         points({1, 1, 2, 2}, {1, 1.1, 2, 2.1}), "3 or more concentrations"},
        {"all at zero through origin", CalibrationModel::throughOrigin, points({0, 0}, {1, 2}),
         "concentration 0"},
        {"zero slope", CalibrationModel::linear, points({1, 2, 3, 4}, {1, 2, 2, 1}), "slope is 0"},
        {"equal responses", CalibrationModel::quadratic, points({1, 2, 3, 4}, {5, 5, 5, 5}),
         "same response"},
        {"weight at zero", CalibrationModel::weightedInverseX, points({0, 1, 2}, {0, 1, 2}),
         "above 0"},
        {"weight 1/x² at zero", CalibrationModel::weightedInverseX2, points({0, 1, 2}, {0, 1, 2}),
         "above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = fitCalibration(c.model, c.points);
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_NE(std::get<std::string>(result).find(c.part), std::string::npos)
            << std::get<std::string>(result);
    }
    // A weighted line and a sample below zero: a concentration, no interval, a message.
    const Calibration c = fit(CalibrationModel::weightedInverseX, points({1, 2, 3}, {1, 2.1, 2.9}));
    const Prediction pr = predictConcentration(c, -5, 1);
    EXPECT_TRUE(pr.concentration);
    EXPECT_FALSE(pr.low);
    EXPECT_FALSE(pr.message.empty());
}

// ---- The independent implementation: the closed formulas of the books ----

struct Reference {
    double a = 0, b = 0, c = 0, seA = 0, seB = 0, seC = 0, syx = 0, r2 = 0;
    // s(x0) of a sample with mean response y0 and m replicates
    std::function<double(double, std::size_t)> sx0;
    std::function<double(double)> x0;
};

Reference referenceLine(const std::vector<double>& x, const std::vector<double>& y,
                        const std::vector<double>& wIn) {
    const std::size_t n = x.size();
    double sw = 0;
    for (double w : wIn) sw += w;
    std::vector<double> w;  // normalised to Σw = n
    for (double v : wIn) w.push_back(v * double(n) / sw);
    double xm = 0, ym = 0;
    for (std::size_t i = 0; i < n; ++i)
        xm += w[i] * x[i] / double(n), ym += w[i] * y[i] / double(n);
    double sxx = 0, sxy = 0, syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxx += w[i] * (x[i] - xm) * (x[i] - xm);
        sxy += w[i] * (x[i] - xm) * (y[i] - ym);
        syy += w[i] * (y[i] - ym) * (y[i] - ym);
    }
    Reference r;
    r.b = sxy / sxx;
    r.a = ym - r.b * xm;
    double ss = 0, swx2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ss += w[i] * std::pow(y[i] - r.a - r.b * x[i], 2);
        swx2 += w[i] * x[i] * x[i];
    }
    r.syx = std::sqrt(ss / double(n - 2));
    r.seB = r.syx / std::sqrt(sxx);
    r.seA = r.syx * std::sqrt(swx2 / (double(n) * sxx));
    r.r2 = 1 - ss / syy;
    const Reference copy = r;
    r.x0 = [copy](double y0) { return (y0 - copy.a) / copy.b; };
    r.sx0 = [=](double y0, std::size_t m) {
        return copy.syx / std::abs(copy.b) *
               std::sqrt(1.0 / double(m) + 1.0 / double(n) +
                         std::pow(y0 - ym, 2) / (copy.b * copy.b * sxx));
    };
    return r;
}

// The weighted form with the weight of the sample's own concentration.
double weightedSx0(const Reference& r, const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<double>& wIn, double power, double y0, std::size_t m) {
    const std::size_t n = x.size();
    double sw = 0;
    for (double w : wIn) sw += w;
    std::vector<double> w;
    for (double v : wIn) w.push_back(v * double(n) / sw);
    double xm = 0, ym = 0, swx2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        xm += w[i] * x[i] / double(n);
        ym += w[i] * y[i] / double(n);
        swx2 += w[i] * x[i] * x[i];
    }
    const double x0 = r.x0(y0);
    const double w0 = std::pow(x0, -power) * double(n) / sw;
    return r.syx / std::abs(r.b) *
           std::sqrt(1 / (w0 * double(m)) + 1.0 / double(n) +
                     std::pow(y0 - ym, 2) / (r.b * r.b * (swx2 - double(n) * xm * xm)));
}

// The quadratic by its normal equations, solved by Cramer's rule.
Reference referenceQuadratic(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = x.size();
    std::array<std::array<double, 3>, 3> m{};
    std::array<double, 3> v{};
    for (std::size_t i = 0; i < n; ++i) {
        const double g[3] = {1, x[i], x[i] * x[i]};
        for (int r = 0; r < 3; ++r) {
            v[r] += g[r] * y[i];
            for (int k = 0; k < 3; ++k) m[r][k] += g[r] * g[k];
        }
    }
    auto det = [](const std::array<std::array<double, 3>, 3>& a) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    std::array<double, 3> coef{};
    for (int k = 0; k < 3; ++k) {
        auto mk = m;
        for (int r = 0; r < 3; ++r) mk[r][k] = v[r];
        coef[k] = det(mk) / d;
    }
    std::array<std::array<double, 3>, 3> inv{};  // adjugate / det
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            const int r1 = (k + 1) % 3, r2 = (k + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][k] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / d;
        }
    }
    Reference r;
    r.a = coef[0], r.b = coef[1], r.c = coef[2];
    double ss = 0, ym = 0;
    for (double v2 : y) ym += v2 / double(n);
    double st = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ss += std::pow(y[i] - r.a - r.b * x[i] - r.c * x[i] * x[i], 2);
        st += std::pow(y[i] - ym, 2);
    }
    const double s2 = ss / double(n - 3);
    r.syx = std::sqrt(s2);
    r.seA = std::sqrt(s2 * inv[0][0]);
    r.seB = std::sqrt(s2 * inv[1][1]);
    r.seC = std::sqrt(s2 * inv[2][2]);
    r.r2 = 1 - ss / st;
    r.sx0 = [=](double x0, std::size_t mm) {
        const double g[3] = {1, x0, x0 * x0};
        double q = 0;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) q += g[a] * inv[a][b] * g[b];
        return std::sqrt(s2 / double(mm) + s2 * q) / std::abs(coef[1] + 2 * coef[2] * x0);
    };
    return r;
}

void expectClose(double got, double want, const char* what) {
    EXPECT_NEAR(got, want, 1e-8 * std::max(1.0, std::abs(want))) << what;
}

// The coefficients, their standard errors, s(y/x) and r² (c and its error
// are 0 on both sides for a straight line).
void expectSameFit(const Calibration& cal, const Reference& ref) {
    expectClose(cal.a, ref.a, "a");
    expectClose(cal.b, ref.b, "b");
    expectClose(cal.c, ref.c, "c");
    expectClose(cal.seA, ref.seA, "se a");
    expectClose(cal.seB, ref.seB, "se b");
    expectClose(cal.seC, ref.seC, "se c");
    expectClose(cal.syx, ref.syx, "s(y/x)");
    expectClose(cal.rSquared, ref.r2, "r2");
}

TEST(CalibrationRandom, AgreesWithPlainFormulas) {
    std::mt19937_64 rng(20261224);
    std::uniform_int_distribution<int> levels(3, 8), reps(1, 4), sampleReps(1, 5);
    std::uniform_real_distribution<double> slope(0.2, 50), intercept(-5, 5), conc(0.1, 100),
        curvature(-0.002, 0.002), rel(0.001, 0.05);
    const CalibrationModel models[] = {CalibrationModel::linear, CalibrationModel::weightedInverseX,
                                       CalibrationModel::weightedInverseX2,
                                       CalibrationModel::quadratic};
    for (int series = 0; series < 400; ++series) {
        const CalibrationModel model = models[series % 4];
        SCOPED_TRACE("series " + std::to_string(series) + " " + std::string(modelName(model)));
        const double a = intercept(rng), b = slope(rng), c2 = curvature(rng) * b;
        std::vector<double> x, y;
        const int k = levels(rng), r = reps(rng);
        for (int l = 0; l < k; ++l) {
            const double xl = conc(rng);
            for (int j = 0; j < r; ++j) {
                const double yt =
                    a + b * xl + (model == CalibrationModel::quadratic ? c2 * xl * xl : 0);
                std::normal_distribution<double> noise(0, rel(rng) * std::abs(yt) + 1e-3);
                x.push_back(xl);
                y.push_back(yt + noise(rng));
            }
        }
        if (x.size() < 4) continue;
        auto result = fitCalibration(model, points(x, y));
        ASSERT_TRUE(std::holds_alternative<Calibration>(result)) << std::get<std::string>(result);
        const Calibration& cal = std::get<Calibration>(result);
        const std::size_t m = std::size_t(sampleReps(rng));
        const double y0 = cal.curve(x[x.size() / 2]) * 1.01;
        const Prediction pr = predictConcentration(cal, y0, m);
        ASSERT_TRUE(pr.concentration && pr.low && pr.high) << pr.message;
        const double halfWidth = (*pr.high - *pr.low) / 2;
        if (model == CalibrationModel::quadratic) {
            const Reference ref = referenceQuadratic(x, y);
            expectSameFit(cal, ref);
            expectClose(cal.curve(*pr.concentration), y0, "x0 on the curve");
            expectClose(halfWidth / cal.t95, ref.sx0(*pr.concentration, m), "s(x0)");
            continue;
        }
        std::vector<double> w(x.size(), 1.0);
        const double power = model == CalibrationModel::weightedInverseX2 ? 2 : 1;
        if (model != CalibrationModel::linear)
            for (std::size_t i = 0; i < x.size(); ++i) w[i] = std::pow(x[i], -power);
        const Reference ref = referenceLine(x, y, w);
        expectSameFit(cal, ref);
        expectClose(*pr.concentration, ref.x0(y0), "x0");
        const double sx0 = model == CalibrationModel::linear
                               ? ref.sx0(y0, m)
                               : weightedSx0(ref, x, y, w, power, y0, m);
        expectClose(halfWidth / cal.t95, sx0, "s(x0)");
        for (std::size_t i = 0; i < x.size(); ++i)
            expectClose(cal.residuals[i], y[i] - ref.a - ref.b * x[i], "residual");
        expectClose(*cal.lod, 3.3 * ref.syx / std::abs(ref.b), "LOD");
    }
}

TEST(CalibrationRandom, StudentTQuantilesOfTheTables) {
    // Two-sided 95 % values of the printed t tables.
    const struct {
        std::size_t df;
        double t;
    } table[] = {{1, 12.706}, {2, 4.303}, {5, 2.571}, {10, 2.228}, {30, 2.042}, {120, 1.980}};
    for (const auto& e : table) {
        std::vector<CalibrationPoint> p;
        for (std::size_t i = 0; i < e.df + 2; ++i)
            p.push_back({double(i), double(i) + (i % 2) * 0.1});
        const Calibration c = fit(CalibrationModel::linear, p);
        EXPECT_EQ(c.degreesOfFreedom, e.df);
        EXPECT_NEAR(c.t95, e.t, 5e-4) << e.df;
    }
}

}  // namespace
