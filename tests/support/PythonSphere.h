#pragma once
// Positions on a sphere of 6371000 m written out in Python, for checking the
// airspace shapes with test::PythonNumbers: dest(lat, lon, bearing, metres)
// gives the point reached (the longitude by the truncating remainder),
// dist_brg(lat1, lon1, lat2, lon2) the haversine distance and the initial
// bearing (0 to 360), db_arc(clat, clon, lat1, lon1, lat2, lon2, k) the
// points of an arc between two points around a centre (the first point,
// steps of 5 degrees of bearing while more than 7.5 remain, at the second
// point's distance, then the second point), and show(points) prints points.
#include <string>

namespace sky::test {

inline const std::string kPythonSphere = R"(
import sys, math
R = 6371000.0
def dest(lat, lon, brg, d):
    p1, l1, t, dd = math.radians(lat), math.radians(lon), math.radians(brg), d / R
    p2 = math.asin(math.sin(p1) * math.cos(dd) + math.cos(p1) * math.sin(dd) * math.cos(t))
    x = math.cos(dd) - math.sin(p1) * math.sin(p2)
    y = math.sin(t) * math.sin(dd) * math.cos(p1)
    l2 = l1 if math.cos(p1) == 0 else math.fmod(l1 + math.atan2(y, x) + math.pi, 2 * math.pi) - math.pi
    return math.degrees(p2), math.degrees(l2)
def dist_brg(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    dl = math.radians(lon2 - lon1)
    a = math.sin((p2 - p1) / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    d = 2 * R * math.asin(math.sqrt(min(1.0, a)))
    b = math.degrees(math.atan2(math.sin(dl) * math.cos(p2),
                                math.cos(p1) * math.sin(p2) - math.sin(p1) * math.cos(p2) * math.cos(dl)))
    return d, b % 360.0
def db_arc(clat, clon, lat1, lon1, lat2, lon2, k):
    d1, b = dist_brg(clat, clon, lat1, lon1)
    d, b2 = dist_brg(clat, clon, lat2, lon2)
    sweep = (b2 - b) if k > 0 else (b - b2)
    if sweep < 0:
        sweep += 360
    pts = [(lat1, lon1)]
    while sweep > 7.5:
        b = (b + 5 * k) % 360.0
        sweep -= 5
        pts.append(dest(clat, clon, b, d))
    pts.append((lat2, lon2))
    return pts
def show(points):
    for p in points:
        print('%.12f %.12f' % p)
)";

}  // namespace sky::test
