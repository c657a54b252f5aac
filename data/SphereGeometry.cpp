/*
 * Spherical trigonometry on a sphere of radius kSphereRadius: projecting a point along a bearing,
 * haversine distance with initial bearing, and bearing normalisation. Callers pass and receive
 * degrees; each function converts to radians inside. DestinationPoint wraps longitude with
 * FloatMod, and DistanceAndBearing hands its bearing to NormalizeAngle.
 */
#include "data/SphereGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/TextHelpers.h"

namespace sky {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kToRad = kPi / 180.0;
constexpr double kToDeg = 180.0 / kPi;
}  // namespace

TSUAPoint DestinationPoint(double lat, double lon, double bearing, double distance) {
  const double phi1 = lat * kToRad;
  const double lambda1 = lon * kToRad;
  const double theta = bearing * kToRad;
  // The distance as an angle in radians at the sphere's centre.
  const double delta = distance / kSphereRadius;
  const double phi2 = std::asin(std::sin(delta) * std::cos(phi1) * std::cos(theta) +
                                std::cos(delta) * std::sin(phi1));
  double lambda2 = lambda1;
  // At a pole cos(phi1) is 0 and longitude has no meaning, so the start longitude is kept.
  if (std::cos(phi1) != 0.0) {
    // Shifts by pi, wraps by 2 pi and shifts back: a raw longitude of 190 degrees becomes 370,
    // then 10, then -170.
    lambda2 = FloatMod(lambda1 +
                           std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                                      std::cos(delta) - std::sin(phi1) * std::sin(phi2)) +
                           kPi,
                       2 * kPi) -
              kPi;
  }
  return {phi2 * kToDeg, lambda2 * kToDeg};
}

DistanceBearing DistanceAndBearing(double lat1, double lon1, double lat2, double lon2) {
  const double phi1 = lat1 * kToRad;
  const double phi2 = lat2 * kToRad;
  const double dPhi = phi2 - phi1;
  const double dLambda = (lon2 - lon1) * kToRad;
  const double s1 = std::sin(dPhi / 2);
  const double s2 = std::sin(dLambda / 2);
  double a = s1 * s1 + std::cos(phi2) * std::cos(phi1) * s2 * s2;
  // Rounding can push a a hair outside 0..1, where sqrt(1 - a) would give NaN.
  a = std::clamp(a, 0.0, 1.0);
  DistanceBearing out;
  out.Distance = std::atan2(std::sqrt(a), std::sqrt(1 - a)) * (2 * kSphereRadius);
  const double y = std::sin(dLambda) * std::cos(phi2);
  const double x =
      std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
  // For coincident points atan2(0, 0) carries no direction, so the bearing is fixed at 0.
  out.Bearing = (x == 0.0 && y == 0.0) ? 0.0 : NormalizeAngle(std::atan2(y, x) * kToDeg);
  return out;
}

double NormalizeAngle(double angle) {
  if (!std::isfinite(angle)) return angle;
  if (angle >= 0.0 && angle < 360.0) return angle;
  double r = std::fmod(angle, 360.0);  // exact, with the sign of angle
  if (r < 0.0) r += 360.0;
  if (r >= 360.0) r -= 360.0;  // a tiny negative remainder rounds up to 360
  return r;
}

}  // namespace sky
