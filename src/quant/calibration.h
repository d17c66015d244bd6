// SPDX-License-Identifier: GPL-3.0-or-later
// Calibration curves fitted to the standards (GNU GSL) and the inverse
// prediction of a sample's concentration with its 95 % confidence interval.
//
// Every model is written y = a + b·x + c·x² (c only for the quadratic, a = 0
// through the origin). The covariance of the coefficients is scaled by the
// residual variance s(y/x)², so it is the one the standard errors, the
// intervals and the delta formula below use. For the linear models the
// interval is the textbook inverse-prediction one:
//   s(x0) = s(y/x)/|b| · sqrt(1/(m·w0) + 1/n + (y0 − ȳ)² / (b² · Sxx))
// (w0 = 1 and no weights for the unweighted line; through the origin the
// 1/n term and the centring go). The quadratic uses the same formula in its
// general form, s(x0)² = (s²/(m·w0) + gᵀ·Cov·g) / f'(x0)², g = (1, x0, x0²).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmor {

enum class CalibrationModel {
    linear,
    throughOrigin,
    weightedInverseX,
    weightedInverseX2,
    quadratic
};

// "linear", "origin", "weighted-1/x", "weighted-1/x2", "quadratic".
std::string_view modelName(CalibrationModel model);
std::optional<CalibrationModel> parseModel(std::string_view text);
// The number of coefficients p (1, 2 or 3).
std::size_t parameterCount(CalibrationModel model);
// A straight line (LOD and LOQ are given for these).
bool isLinearModel(CalibrationModel model);

struct CalibrationPoint {
    double x = 0.0;  // concentration
    double y = 0.0;  // response
};

struct Calibration {
    CalibrationModel model = CalibrationModel::linear;
    std::size_t n = 0;                 // standard injections
    std::size_t p = 0;                 // coefficients
    std::size_t degreesOfFreedom = 0;  // n − p
    double a = 0.0, b = 0.0, c = 0.0;
    double seA = 0.0, seB = 0.0, seC = 0.0;      // 0 for a coefficient the model does not have
    std::array<std::array<double, 3>, 3> cov{};  // of (a, b, c), scaled by s(y/x)²
    // 1 − SSres/SStot, both weighted for the weighted models; SStot is Σ(y − ȳ)²
    // for the models with an intercept and Σy² through the origin (uncentred).
    double rSquared = 0.0;
    double syx = 0.0;  // residual standard deviation (weighted for the weighted models)
    double t95 = 0.0;  // Student's t, two-sided 95 %, n − p degrees of freedom
    std::optional<double> lod, loq;  // 3.3·s(y/x)/|b| and 10·s(y/x)/|b| (linear models)
    std::vector<double> fitted;      // per standard injection, in the order given
    std::vector<double> residuals;   // response − fitted
    double weightScale = 1.0;        // the normalised weight of x is scale / x (1/x) or scale / x²
    double xMin = 0.0, xMax = 0.0;

    double curve(double x) const { return a + b * x + c * x * x; }
    double slope(double x) const { return b + 2 * c * x; }
    // The normalised weight of concentration x (1 for unweighted models);
    // nullopt where a weighted model has none (x <= 0).
    std::optional<double> weight(double x) const;
};

// The fitted curve, or a message saying why there is none.
std::variant<Calibration, std::string> fitCalibration(CalibrationModel model,
                                                      std::span<const CalibrationPoint> standards);

struct Prediction {
    std::optional<double> concentration;
    std::optional<double> low, high;  // the 95 % confidence interval
    std::string message;              // why a value is missing (empty when all are there)
};

// The concentration of a sample whose m injections gave the mean response y0.
Prediction predictConcentration(const Calibration& calibration, double meanResponse,
                                std::size_t replicates);

}  // namespace velmor
