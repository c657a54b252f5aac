#pragma once
// The glider polar held by the instrument's rows P1, P2 and P3: with x the
// horizontal and w the vertical speed (upwards positive), both in decimetres
// per second, w = a·x² + b·x + c, stored as three four-digit numbers A, B, C
// with a = −A/100000, b = B/1000 and c = −C/10 ("0905.1599.0833" is
// w = −0.00905·x² + 1.599·x − 83.3).
//
// The fit through three measured points (airspeed, sink rate) and the best
// glide ratio of a polar.
#include <array>
#include <optional>
#include <string>

namespace sky {

struct PolarCoefficients {
  long long A = 0;
  long long B = 0;
  long long C = 0;

  bool operator==(const PolarCoefficients&) const = default;
};

// One measured point: airspeed in whole km/h, sink rate in m/s (positive
// downwards).
struct PolarPoint {
  long long SpeedKmh = 0;
  double SinkMs = 0;
};

// What became of a fit. Every outcome but Fitted and SpeedsNotIncreasing is
// a refusal, announced with kPolarFitRefused.
enum class PolarFitStatus {
  Fitted,
  SpeedsNotIncreasing,  // not V1 < V2 < V3: nothing computed, nothing said
  SinkNotBelowSpeed,    // a sink of at least its airspeed: no horizontal speed
  ZeroDeterminant,      // no single parabola through the points
  WrongSigns,           // not a ≤ 0, b ≥ 0, c ≤ 0 for w = −sink (or no number)
  ZeroCoefficient,      // A or C of 0: the glide ratio would divide by zero
  TooManyDigits,        // a coefficient of 10000 or more: not four digits
};

struct PolarFit {
  PolarFitStatus Status = PolarFitStatus::SpeedsNotIncreasing;
  PolarCoefficients Values;  // only with Fitted

  bool Refused() const {
    return Status != PolarFitStatus::Fitted && Status != PolarFitStatus::SpeedsNotIncreasing;
  }
};

inline constexpr const char* kPolarFitRefused = "Speed and/or sink values submitted are not valid!";

// The parabola through three points (speeds strictly increasing), with the
// sink turned into a negative vertical speed, as A, B and C truncated toward
// zero. Refuses every input for which that answer is not a polar the row can
// hold: see PolarFitStatus.
PolarFit PCalc(const std::array<PolarPoint, 3>& points);

// The best glide ratio |1 / (2·√(a·c) − b)|; nullopt when the denominator is
// zero or the ratio no finite number (A·C negative, for instance).
std::optional<double> GlideRatio(const PolarCoefficients& polar);

// "L/D = " and the glide ratio rounded to four significant digits and written
// with two decimals ("L/D = 10.30", "L/D = 111.10"); nullopt when GlideRatio
// gives none.
std::optional<std::string> GlideRatioText(const PolarCoefficients& polar);

}  // namespace sky
