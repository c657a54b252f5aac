#include "formats/OpenAirArcs.h"

#include <cmath>
#include <string>

#include "data/Errors.h"
#include "data/SphereGeometry.h"
#include "data/TextHelpers.h"
#include "formats/OpenAirCoordinate.h"

namespace sky {

namespace {

constexpr double kStep = 5.0;
constexpr double kLastStep = 7.5;

// The sweep from a bearing to another in the direction. One turn too many
// or too few is taken off or added once, as arcs have always been read (a
// sweep of 360 is a full circle, one of -360 no arc at all); a sweep beyond
// that is taken modulo 360 in the same sense, so that it never asks for
// more than one turn of points.
double ArcSweep(double from, double to, int direction) {
  double sweep = direction < 0 ? from - to : to - from;
  if (!std::isfinite(sweep)) throw ConversionError("The arc's sweep is no finite number");
  if (sweep > 720) {
    sweep = std::fmod(sweep, 360.0);
    if (sweep == 0) sweep = 360;
  } else if (sweep > 360) {
    sweep -= 360;
  } else if (sweep < -360) {
    sweep = std::fmod(sweep, 360.0) + 360;  // -360 < fmod <= 0
    if (sweep >= 360) sweep = 0;
  } else if (sweep < 0) {
    sweep += 360;
  }
  return sweep;
}

}  // namespace

bool AddArcByAngles(std::string_view argument, std::vector<TSUAPoint>& points,
                    const TSUAPoint& centre, int direction) {
  std::string_view words[3];
  std::size_t count = 0;
  for (std::size_t at = 0; count < 3;) {
    const std::size_t comma = argument.find(',', at);
    words[count++] = argument.substr(at, comma == std::string_view::npos ? comma : comma - at);
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  if (count < 3) return false;
  const double radius = ParseNumber(words[0]) * kMetresPerNauticalMile;
  const double start = ParseNumber(words[1]);
  const double end = ParseNumber(words[2]);
  if (!std::isfinite(radius)) throw ConversionError("The arc's radius is no finite number");
  double sweep = ArcSweep(start, end, direction);
  double angle = start;
  while (sweep > kLastStep) {
    angle = NormalizeAngle(angle);
    points.push_back(DestinationPoint(centre.Lat, centre.Lon, angle, radius));
    angle += kStep * direction;
    sweep -= kStep;
  }
  points.push_back(DestinationPoint(centre.Lat, centre.Lon, NormalizeAngle(end), radius));
  return true;
}

bool AddArcBetweenPoints(std::string_view argument, std::vector<TSUAPoint>& points,
                         const TSUAPoint& centre, int direction) {
  const std::size_t comma = argument.find(',');
  if (comma == std::string_view::npos) return false;
  const auto first = ParseOpenAirCoordinate(argument.substr(0, comma));
  if (!first) return false;
  const auto second = ParseOpenAirCoordinate(argument.substr(comma + 1));
  if (!second) return false;
  double bearing = DistanceAndBearing(centre.Lat, centre.Lon, first->Lat, first->Lon).Bearing;
  const DistanceBearing to = DistanceAndBearing(centre.Lat, centre.Lon, second->Lat, second->Lon);
  points.push_back(*first);
  double sweep = ArcSweep(bearing, to.Bearing, direction);
  while (sweep > kLastStep) {
    bearing = NormalizeAngle(bearing + kStep * direction);
    sweep -= kStep;
    points.push_back(DestinationPoint(centre.Lat, centre.Lon, bearing, to.Distance));
  }
  points.push_back(*second);
  return true;
}

void ClosePolygon(std::vector<TSUAPoint>& points) {
  if (!points.empty() && points.back() != points.front()) points.push_back(points.front());
}

}  // namespace sky
