// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/calibration.h"

#include <gsl/gsl_cdf.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_fit.h>
#include <gsl/gsl_multifit.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "quant/csv_text.h"

namespace velmor {

namespace {

// GSL's default handler aborts the program; every call here checks its
// status and its results instead.
void quietGsl() {
    static const bool off = [] {
        gsl_set_error_handler_off();
        return true;
    }();
    (void)off;
}

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

double weightExponent(CalibrationModel model) {
    return model == CalibrationModel::weightedInverseX2 ? 2.0 : 1.0;
}

bool isWeighted(CalibrationModel model) {
    return model == CalibrationModel::weightedInverseX ||
           model == CalibrationModel::weightedInverseX2;
}

struct GslMatrix {
    gsl_matrix* m;
    GslMatrix(std::size_t r, std::size_t c) : m(gsl_matrix_alloc(r, c)) {}
    ~GslMatrix() { gsl_matrix_free(m); }
};
struct GslVector {
    gsl_vector* v;
    explicit GslVector(std::size_t n) : v(gsl_vector_alloc(n)) {}
    ~GslVector() { gsl_vector_free(v); }
};

}  // namespace

std::string_view modelName(CalibrationModel model) {
    switch (model) {
        case CalibrationModel::linear:
            return "linear";
        case CalibrationModel::throughOrigin:
            return "origin";
        case CalibrationModel::weightedInverseX:
            return "weighted-1/x";
        case CalibrationModel::weightedInverseX2:
            return "weighted-1/x2";
        case CalibrationModel::quadratic:
            return "quadratic";
    }
    return "linear";
}

std::optional<CalibrationModel> parseModel(std::string_view text) {
    for (auto model : {CalibrationModel::linear, CalibrationModel::throughOrigin,
                       CalibrationModel::weightedInverseX, CalibrationModel::weightedInverseX2,
                       CalibrationModel::quadratic}) {
        if (text == modelName(model)) return model;
    }
    return std::nullopt;
}

std::size_t parameterCount(CalibrationModel model) {
    switch (model) {
        case CalibrationModel::throughOrigin:
            return 1;
        case CalibrationModel::quadratic:
            return 3;
        default:
            return 2;
    }
}

bool isLinearModel(CalibrationModel model) { return model != CalibrationModel::quadratic; }

std::optional<double> Calibration::weight(double x) const {
    if (!isWeighted(model)) return 1.0;
    if (!(x > 0)) return std::nullopt;
    return weightScale / std::pow(x, weightExponent(model));
}

std::variant<Calibration, std::string> fitCalibration(CalibrationModel model,
                                                      std::span<const CalibrationPoint> standards) {
    quietGsl();
    const std::size_t n = standards.size();
    const std::size_t p = parameterCount(model);
    if (n < p + 1) {
        return "the " + std::string(modelName(model)) + " calibration needs at least " +
               std::to_string(p + 1) + " standard injections, the table gives " + std::to_string(n);
    }
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = standards[i].x;
        y[i] = standards[i].y;
        if (!finite({x[i], y[i]})) return std::string("a standard has no finite value");
    }
    const std::set<double> levels(x.begin(), x.end());
    if (levels.size() < 2 && model != CalibrationModel::throughOrigin) {
        return "all standards have the same concentration (" + shortestNumber(x[0]) +
               "): no curve can be fitted";
    }
    if (model == CalibrationModel::throughOrigin && *levels.rbegin() == 0 && *levels.begin() == 0) {
        return std::string("all standards have concentration 0: no line through the origin");
    }
    if (model == CalibrationModel::quadratic && levels.size() < 3) {
        return std::string("the quadratic calibration needs standards at 3 or more concentrations");
    }
    if (std::all_of(y.begin(), y.end(), [&](double v) { return v == y[0]; })) {
        return "all standards gave the same response (" + shortestNumber(y[0]) +
               "): the response does not change with the concentration";
    }

    Calibration cal;
    cal.model = model;
    cal.n = n;
    cal.p = p;
    cal.degreesOfFreedom = n - p;
    cal.xMin = *levels.begin();
    cal.xMax = *levels.rbegin();

    // Weights normalised to a sum of n, so s(y/x) keeps the response's unit.
    std::vector<double> w(n, 1.0);
    if (isWeighted(model)) {
        if (cal.xMin <= 0) {
            return std::string(model == CalibrationModel::weightedInverseX ? "weights 1/x"
                                                                           : "weights 1/x²") +
                   " need every standard concentration above 0";
        }
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += 1 / std::pow(x[i], weightExponent(model));
        cal.weightScale = double(n) / sum;
        for (std::size_t i = 0; i < n; ++i) w[i] = *cal.weight(x[i]);
    }

    double chisq = 0;
    int status = GSL_SUCCESS;
    switch (model) {
        case CalibrationModel::linear: {
            double c00, c01, c11;
            status = gsl_fit_linear(x.data(), 1, y.data(), 1, n, &cal.a, &cal.b, &c00, &c01, &c11,
                                    &chisq);
            cal.cov = {{{c00, c01, 0}, {c01, c11, 0}, {0, 0, 0}}};  // already scaled
            break;
        }
        case CalibrationModel::throughOrigin: {
            double c11;
            status = gsl_fit_mul(x.data(), 1, y.data(), 1, n, &cal.b, &c11, &chisq);
            cal.cov = {{{0, 0, 0}, {0, c11, 0}, {0, 0, 0}}};  // already scaled
            break;
        }
        case CalibrationModel::weightedInverseX:
        case CalibrationModel::weightedInverseX2: {
            double c00, c01, c11;
            status = gsl_fit_wlinear(x.data(), 1, w.data(), 1, y.data(), 1, n, &cal.a, &cal.b, &c00,
                                     &c01, &c11, &chisq);
            // GSL takes the weights as 1/σ²; relative weights scale by the
            // weighted residual variance.
            const double s2 = chisq / double(n - p);
            cal.cov = {{{c00 * s2, c01 * s2, 0}, {c01 * s2, c11 * s2, 0}, {0, 0, 0}}};
            break;
        }
        case CalibrationModel::quadratic: {
            GslMatrix design(n, 3), covariance(3, 3);
            GslVector observed(n), coefficients(3);
            for (std::size_t i = 0; i < n; ++i) {
                gsl_matrix_set(design.m, i, 0, 1.0);
                gsl_matrix_set(design.m, i, 1, x[i]);
                gsl_matrix_set(design.m, i, 2, x[i] * x[i]);
                gsl_vector_set(observed.v, i, y[i]);
            }
            std::unique_ptr<gsl_multifit_linear_workspace, decltype(&gsl_multifit_linear_free)>
                work(gsl_multifit_linear_alloc(n, 3), &gsl_multifit_linear_free);
            status = gsl_multifit_linear(design.m, observed.v, coefficients.v, covariance.m, &chisq,
                                         work.get());
            cal.a = gsl_vector_get(coefficients.v, 0);
            cal.b = gsl_vector_get(coefficients.v, 1);
            cal.c = gsl_vector_get(coefficients.v, 2);
            // gsl_multifit_linear gives (XᵀX)⁻¹ scaled by chisq/(n − p).
            for (std::size_t r = 0; r < 3; ++r) {
                for (std::size_t k = 0; k < 3; ++k)
                    cal.cov[r][k] = gsl_matrix_get(covariance.m, r, k);
            }
            break;
        }
    }
    if (status != GSL_SUCCESS || !finite({cal.a, cal.b, cal.c, chisq})) {
        return "the calibration could not be computed (" + std::string(gsl_strerror(status)) + ")";
    }
    if (isLinearModel(model) && cal.b == 0) {
        return std::string(
            "the fitted slope is 0: the response does not change with the "
            "concentration");
    }

    cal.syx = std::sqrt(chisq / double(n - p));
    cal.seA = std::sqrt(std::max(0.0, cal.cov[0][0]));
    cal.seB = std::sqrt(std::max(0.0, cal.cov[1][1]));
    cal.seC = std::sqrt(std::max(0.0, cal.cov[2][2]));

    double sumW = 0, meanY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sumW += w[i];
        meanY += w[i] * y[i];
    }
    meanY /= sumW;
    // A line through the origin is compared with the zero line, not with the
    // mean: its r² is the uncentred 1 − SSres/Σy² (as the certified values of
    // the reference data sets give it); the models with an intercept are
    // centred on the (weighted) mean.
    const double centre = model == CalibrationModel::throughOrigin ? 0.0 : meanY;
    double ssRes = 0, ssTot = 0;
    cal.fitted.resize(n);
    cal.residuals.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        cal.fitted[i] = cal.curve(x[i]);
        cal.residuals[i] = y[i] - cal.fitted[i];
        ssRes += w[i] * cal.residuals[i] * cal.residuals[i];
        ssTot += w[i] * (y[i] - centre) * (y[i] - centre);
    }
    cal.rSquared = 1 - ssRes / ssTot;
    cal.t95 = gsl_cdf_tdist_Pinv(0.975, double(n - p));
    if (isLinearModel(model)) {
        cal.lod = 3.3 * cal.syx / std::abs(cal.b);
        cal.loq = 10 * cal.syx / std::abs(cal.b);
    }
    if (!finite({cal.syx, cal.seA, cal.seB, cal.seC, cal.rSquared, cal.t95})) {
        return std::string("the calibration could not be computed (the numbers are out of range)");
    }
    return cal;
}

namespace {

// The root of a + b·x + c·x² = y0 on the standards' side of the vertex.
std::variant<double, std::string> invertCurve(const Calibration& cal, double y0) {
    if (cal.c == 0) return (y0 - cal.a) / cal.b;
    const double disc = cal.b * cal.b - 4 * cal.c * (cal.a - y0);
    if (disc < 0) {
        return "the response " + shortestNumber(y0) +
               " lies outside the calibration curve "
               "(the quadratic never reaches it)";
    }
    const double q = -0.5 * (cal.b + std::copysign(std::sqrt(disc), cal.b));
    const double r1 = q / cal.c;
    const double r2 = q != 0 ? (cal.a - y0) / q : r1;
    const double vertex = -cal.b / (2 * cal.c);
    const double middle = (cal.xMin + cal.xMax) / 2;
    const bool rightBranch = middle >= vertex;
    const bool r1Right = r1 >= vertex;
    return r1Right == rightBranch ? r1 : r2;
}

}  // namespace

Prediction predictConcentration(const Calibration& cal, double y0, std::size_t m) {
    Prediction result;
    if (m == 0 || !std::isfinite(y0)) {
        result.message = "no response to predict from";
        return result;
    }
    auto root = invertCurve(cal, y0);
    if (auto* message = std::get_if<std::string>(&root)) {
        result.message = *message;
        return result;
    }
    const double x0 = std::get<double>(root);
    const double slope = cal.slope(x0);
    if (!std::isfinite(x0) || slope == 0) {
        result.message = "the response " + shortestNumber(y0) +
                         " lies at the top of the calibration curve, where it has no slope";
        return result;
    }
    result.concentration = x0;
    const auto w0 = cal.weight(x0);
    if (!w0) {
        result.message =
            "the concentration is not above 0, where the weights of the model are "
            "not defined: no confidence interval";
        return result;
    }
    const std::array<double, 3> g{1.0, x0, x0 * x0};
    double fitVariance = 0;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t k = 0; k < 3; ++k) fitVariance += g[r] * cal.cov[r][k] * g[k];
    }
    const double variance = cal.syx * cal.syx / (double(m) * *w0) + std::max(0.0, fitVariance);
    const double sx0 = std::sqrt(variance) / std::abs(slope);
    if (!std::isfinite(sx0)) {
        result.message = "the confidence interval could not be computed";
        return result;
    }
    result.low = x0 - cal.t95 * sx0;
    result.high = x0 + cal.t95 * sx0;
    return result;
}

}  // namespace velmor
