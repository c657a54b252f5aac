#include "data/PolarFit.h"

#include <cmath>
#include <utility>

#include "data/NumberFormat.h"

namespace sky {
namespace {

// The largest coefficient the glide ratio is computed for: beyond it 4·A·C
// would no longer be an exact integer.
constexpr long long kLargestCoefficient = 1000000000;

// A coefficient of the row: |value · scale| truncated toward zero, or nothing
// when it has more than four digits.
std::optional<long long> FourDigits(double value, double scale) {
  const double scaled = std::fabs(value * scale);
  if (!(scaled < 10000.0)) return std::nullopt;
  return static_cast<long long>(scaled);
}

// x (finite, not negative) rounded to four significant digits, written with
// exactly two decimals (a half rounded up). Works on the decimal digits, so
// 7.2749 becomes 7.275 and then 7.28, whatever the binary value of 7.275 is.
std::string FourSignificantTwoDecimals(double x) {
  const ScientificDigits parts = ToScientificDigits(x, 4);  // "7273", 0
  const std::string& digits = parts.digits;
  const int point = parts.exponent + 1;  // digits before the decimal point

  std::string whole, fraction;
  if (point <= 0) {
    whole = "0";
    fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= static_cast<int>(digits.size())) {
    whole = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    whole = digits.substr(0, static_cast<std::size_t>(point));
    fraction = digits.substr(static_cast<std::size_t>(point));
  }
  const bool roundUp = fraction.size() > 2 && fraction[2] >= '5';
  fraction.resize(2, '0');
  std::string number = whole + fraction;
  if (roundUp) {
    std::size_t i = number.size();
    while (i > 0) {
      --i;
      if (number[i] != '9') {
        ++number[i];
        break;
      }
      number[i] = '0';
      if (i == 0) number.insert(number.begin(), '1');
    }
  }
  return number.substr(0, number.size() - 2) + "." + number.substr(number.size() - 2);
}

}  // namespace

PolarFit PCalc(const std::array<PolarPoint, 3>& points) {
  PolarFit fit;
  if (!(points[0].SpeedKmh < points[1].SpeedKmh && points[1].SpeedKmh < points[2].SpeedKmh)) {
    fit.Status = PolarFitStatus::SpeedsNotIncreasing;
    return fit;
  }

  // Horizontal speed and sink in decimetres per second (V · 25/9 turns km/h
  // into dm/s).
  std::array<double, 3> x{}, y{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double airspeed = static_cast<double>(points[i].SpeedKmh) * 25.0 / 9.0;
    const double sink = 10.0 * points[i].SinkMs;
    if (!(std::fabs(sink) < airspeed)) {
      fit.Status = PolarFitStatus::SinkNotBelowSpeed;
      return fit;
    }
    x[i] = std::sqrt(airspeed * airspeed - sink * sink);
    y[i] = sink;
  }

  // The parabola of the sink y through the three points. The normal
  // equations of the least-squares parabola have the determinant
  // ((x1 − x2)(x1 − x3)(x2 − x3))² for three points, so it is zero exactly
  // when two horizontal speeds are equal. Newton's divided differences give
  // the same parabola without the cancellation of Cramer's rule.
  if (x[0] == x[1] || x[0] == x[2] || x[1] == x[2]) {
    fit.Status = PolarFitStatus::ZeroDeterminant;
    return fit;
  }
  const double slope01 = (y[1] - y[0]) / (x[1] - x[0]);
  const double slope12 = (y[2] - y[1]) / (x[2] - x[1]);
  const double sinkA = (slope12 - slope01) / (x[2] - x[0]);
  const double sinkB = slope01 - sinkA * (x[0] + x[1]);
  const double sinkC = y[0] - x[0] * (sinkA * x[0] + sinkB);

  // The sink becomes a negative vertical speed, always: a sink curve that is
  // open downwards (the highest sink between the points) does not pass for a
  // polar by keeping its signs, which would have the glider climb at the
  // speeds that were measured.
  const double a = -sinkA, b = -sinkB, c = -sinkC;
  if (!(a <= 0 && b >= 0 && c <= 0)) {
    fit.Status = PolarFitStatus::WrongSigns;
    return fit;
  }

  const std::optional<long long> A = FourDigits(a, 100000.0);
  const std::optional<long long> B = FourDigits(b, 1000.0);
  const std::optional<long long> C = FourDigits(c, 10.0);
  if (!A || !B || !C) {
    fit.Status = PolarFitStatus::TooManyDigits;
    return fit;
  }
  if (*A == 0 || *C == 0) {
    fit.Status = PolarFitStatus::ZeroCoefficient;
    return fit;
  }
  fit.Status = PolarFitStatus::Fitted;
  fit.Values = {*A, *B, *C};
  return fit;
}

std::optional<double> GlideRatio(const PolarCoefficients& polar) {
  for (long long v : {polar.A, polar.B, polar.C})
    if (v > kLargestCoefficient || v < -kLargestCoefficient) return std::nullopt;
  // a·c = A·C / 10⁶, so 2·√(a·c) − b = (2·√(A·C) − B) / 1000, which is zero
  // exactly when 4·A·C = B²; in floating point it might come out a little off
  // zero and give a huge ratio.
  if (4 * polar.A * polar.C == polar.B * polar.B) return std::nullopt;
  const double denominator =
      (2.0 * std::sqrt(static_cast<double>(polar.A * polar.C)) - static_cast<double>(polar.B)) /
      1000.0;
  const double ratio = std::fabs(1.0 / denominator);
  if (!std::isfinite(ratio)) return std::nullopt;
  return ratio;
}

std::optional<std::string> GlideRatioText(const PolarCoefficients& polar) {
  const std::optional<double> ratio = GlideRatio(polar);
  if (!ratio) return std::nullopt;
  return "L/D = " + FourSignificantTwoDecimals(*ratio);
}

}  // namespace sky
