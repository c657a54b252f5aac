#pragma once
// Arcs of OpenAir shapes turned into polygon points: DA (radius and two
// bearings) and DB (two points), around the arc centre set by V X=, in the
// direction set by V D= (+1 clockwise, -1 counter-clockwise).
#include <string_view>
#include <vector>

#include "data/AirSpace.h"

namespace sky {

// Nautical miles to metres, as OpenAir radii are given.
inline constexpr double kMetresPerNauticalMile = 1851.96;

// DA "radius, start, end": the radius in nautical miles, the start and end
// bearings in degrees, split at "," only (blanks around each number are
// allowed). The sweep from start to end in the direction is taken modulo
// 360 (a sweep of exactly 360 is a full circle). Appends a point every 5
// degrees from the start while more than 7.5 degrees of the sweep remain,
// then the point at the end bearing. False when fewer than three words are
// given; throws ConversionError for a word that is no number and for a
// radius or sweep that is no finite number.
bool AddArcByAngles(std::string_view argument, std::vector<TSUAPoint>& points,
                    const TSUAPoint& centre, int direction);

// DB "point, point": appends the first point, a point every 5 degrees of
// bearing from it while more than 7.5 degrees remain, at the distance of the
// second point from the centre, then the second point itself. False when
// the argument holds no "," or a point does not parse; throws
// ConversionError as ParseOpenAirCoordinate does.
bool AddArcBetweenPoints(std::string_view argument, std::vector<TSUAPoint>& points,
                         const TSUAPoint& centre, int direction);

// Appends a copy of the first point when the last one differs from it.
void ClosePolygon(std::vector<TSUAPoint>& points);

}  // namespace sky
