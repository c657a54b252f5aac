/*
 * Computes the points of a circle of given radius around a centre for KML rings. The centre
 * becomes the rotation axis and a start point on the centre's parallel becomes the vector to turn.
 * Each turned vector is then converted back to degrees.
 */
#include "formats/KmlCircleRing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sky {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kRingSphereRadius = 6378100.0;  // metres
}  // namespace

Vector3 LatLonToVector(double lon, double lat) {
  const double colat = kPi / 2 - lat;
  return {std::cos(lon) * std::sin(colat), std::sin(lon) * std::sin(colat), std::cos(colat)};
}

Vector3 RotateAboutAxis(const Vector3& k, const Vector3& v, double angle) {
  const double d = v.x * k.x + v.y * k.y + v.z * k.z;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {(v.x - k.x * d) * c + k.x * d + (k.y * v.z - k.z * v.y) * s,
          (v.y - k.y * d) * c + k.y * d + (k.z * v.x - k.x * v.z) * s,
          (v.z - k.z * d) * c + k.z * d + (k.x * v.y - k.y * v.x) * s};
}

TKMLPoint KmlPointFromVector(const Vector3& w) {
  double lambda = w.x == 0 ? kPi / 2 : std::atan(w.y / w.x);
  const double phi = kPi / 2 - std::acos(std::clamp(w.z, -1.0, 1.0));
  if (w.x < 0) lambda = w.y > 0 ? lambda + kPi : lambda - kPi;
  return {phi * 180 / kPi, lambda * 180 / kPi};
}

void AddKmlCircle(std::vector<TKMLPoint>& points, int n, double lon, double lat, double radius,
                  double start) {
  if (n < 1) n = 1;
  const double a0 = start * kPi / 180;
  // Longitude offset in radians whose arc along the centre's parallel is radius metres, so the
  // start point lies radius metres east of the centre.
  const double dLon = radius / (std::cos(lat * kPi / 180) * kRingSphereRadius);
  const Vector3 axis = LatLonToVector(lon * kPi / 180, lat * kPi / 180);
  const Vector3 v = LatLonToVector(lon * kPi / 180 + dLon, lat * kPi / 180);
  // Taken before appending so that the closing copy repeats this ring's first point, even when
  // points already held others; with n = 4 this appends 5 turned points and then the copy.
  const std::size_t first = points.size();
  for (int i = 0; i <= n; ++i)
    points.push_back(KmlPointFromVector(RotateAboutAxis(axis, v, (2 * kPi / n) * i + a0)));
  points.push_back(points[first]);
}

}  // namespace sky
