/*
 * Builds the expected airspace upload image by writing the list's airspaces as Python literals,
 * appending a Python packer and running it through PythonOutput. The C++ side only prints data:
 * the distances, rounding and layout all come from the script. The hex it prints is returned with
 * trailing line ends removed.
 */
#include "tests/support/PythonAirspaceImage.h"

#include "tests/support/NumberText.h"
#include "tests/support/PythonNumbers.h"

namespace sky::test {

namespace {

// Writes two upper-case hex digits per byte. The name travels as bytes.fromhex, so quotes,
// backslashes or non-ASCII bytes need no escaping in the Python source.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// 17 significant digits, so Python reads the same double that the C++ side holds.
std::string Num(double v) { return test::RoundTripText(v); }

}  // namespace

std::string PythonAirspaceImage(const AirSpaceList& list, const AirSpaceSelection& selection) {
  std::string data = "A = [\n";
  for (const TAirSpace& a : list) {
    std::string pts;
    for (const TSUAPoint& p : a.Points) pts += "(" + Num(p.Lat) + ", " + Num(p.Lon) + "),";
    // Each airspace becomes one dict in A at its position in the list, which is the index the
    // selection's entries refer to.
    data += "dict(cls=" + std::to_string(a.ClassCode) + ", name=bytes.fromhex('" + Hex(a.Name) +
            "'), lo=(" + std::to_string(a.Lower.Alt) + ", " + std::to_string(a.Lower.FL) + ", " +
            std::to_string(a.Lower.AGL) + ", " + std::to_string(a.Lower.Ref) + "), hi=(" +
            std::to_string(a.Upper.Alt) + ", " + std::to_string(a.Upper.FL) + ", " +
            std::to_string(a.Upper.AGL) + ", " + std::to_string(a.Upper.Ref) +
            "), clat=" + Num(a.CenterLat) + ", clon=" + Num(a.CenterLon) + ", r=" + Num(a.Radius) +
            ", maxlon=" + Num(a.MaxLon) + ", minlon=" + Num(a.MinLon) +
            ", maxlat=" + Num(a.MaxLat) + ", minlat=" + Num(a.MinLat) + ", pts=[" + pts + "]),\n";
  }
  data += "]\nsel = [";
  for (const std::uint16_t i : selection) data += std::to_string(i) + ",";
  data += "]\n";
  // With little-endian packing, each record holds 38 bytes of header, 40 of name, 7 per limit and
  // 2 for the point count, 94 in all, then 16 per point; three points give 142 bytes. Altitudes
  // are reduced modulo 65536 and distances modulo 2**32 so that negative or large values still
  // pack. The offset table starts after the 20-byte header and holds 4 bytes per record. The box
  // starts outside every valid latitude and longitude, so the first selected airspace sets it.
  const std::string script = data + R"(
import math, struct
def km(lat1, lon1, lat2, lon2):
    if lat1 == lat2 and lon1 == lon2:
        return 0.0
    r = math.radians
    c = math.sin(r(lat1)) * math.sin(r(lat2)) + math.cos(r(lat1)) * math.cos(r(lat2)) * math.cos(r(lon1 - lon2))
    c = max(-1.0, min(1.0, c))
    return math.degrees(math.acos(c)) * 60 * 1.1515 * 1.609344
def m(lat1, lon1, lat2, lon2):
    return round(1000 * km(lat1, lon1, lat2, lon2)) % 2 ** 32
def dest(lat, lon, brg, d):
    p1, l1, t, dd = math.radians(lat), math.radians(lon), math.radians(brg), d / 6371000.0
    p2 = math.asin(math.sin(p1) * math.cos(dd) + math.cos(p1) * math.sin(dd) * math.cos(t))
    x = math.cos(dd) - math.sin(p1) * math.sin(p2)
    y = math.sin(t) * math.sin(dd) * math.cos(p1)
    l2 = l1 if math.cos(p1) == 0 else math.fmod(l1 + math.atan2(y, x) + math.pi, 2 * math.pi) - math.pi
    return math.degrees(p2), math.degrees(l2)
def limit(l):
    return struct.pack('<HHhB', l[0] % 65536, l[1] % 65536, l[2], l[3])
def record(a):
    w = dest(a['clat'], a['clon'], 270, a['r'])
    n = dest(a['clat'], a['clon'], 0, a['r'])
    name = a['name'][:40].upper()  # bytes: a-z only
    out = struct.pack('<4fIII2fH', a['maxlat'], a['maxlon'], a['minlat'], a['minlon'],
                      round(a['r']) % 2 ** 32,
                      m(a['maxlat'], a['minlon'], w[0], w[1]), m(a['maxlat'], a['minlon'], n[0], n[1]),
                      a['clat'], a['clon'], a['cls'])
    out += name.ljust(40, b' ') + limit(a['lo']) + limit(a['hi']) + struct.pack('<H', len(a['pts']))
    for p in a['pts']:
        out += struct.pack('<II', m(a['maxlat'], a['minlon'], a['maxlat'], p[1]),
                           m(a['maxlat'], a['minlon'], p[0], a['minlon']))
    for p in a['pts']:
        out += struct.pack('<ff', p[0], p[1])
    return out
recs = [record(A[i]) for i in sel]
box = [-91.0, -181.0, 91.0, 181.0]
for i in sel:
    box = [max(box[0], A[i]['maxlat']), max(box[1], A[i]['maxlon']),
           min(box[2], A[i]['minlat']), min(box[3], A[i]['minlon'])]
head = struct.pack('<H4fH', 2, *box, len(sel))
offs, at = b'', 20 + 4 * len(sel)
for r in recs:
    offs += struct.pack('<I', at)
    at += len(r)
print((head + offs + b''.join(recs)).hex().upper())
)";
  std::string out = PythonOutput(script);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace sky::test
