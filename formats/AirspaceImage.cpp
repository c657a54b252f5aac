/*
 * Encodes a selection of airspaces into one byte image and decodes such an image back into a list.
 * The image holds a header with the version, the extent box of the selection and the count. Then
 * comes one 32-bit record offset per airspace, then each record: kAirspaceRecordSize fixed bytes,
 * 8 bytes of metre offsets per point, and 8 bytes of float coordinates per point. Encoding
 * computes the whole size first, so it can refuse images whose offsets would not fit 32 bits.
 * Decoding checks every record's span against the bytes and against the other spans before reading
 * any field, and turns every bad value into the damaged-file error.
 */
#include "formats/AirspaceImage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/Coordinates.h"
#include "data/Endian.h"
#include "data/Errors.h"
#include "data/MemoryStream.h"
#include "data/ShownText.h"
#include "data/SphereGeometry.h"

namespace sky {

namespace {

// Rounded half to even; the low 32 bits of the result. A value that is no
// finite number gives 0.
std::uint32_t LowBits32(double value) {
  if (!std::isfinite(value)) return 0;
  // fmod of the rounded value keeps its low 32 bits, and a negative remainder is wrapped: -1
  // becomes 4294967295.
  double r = std::fmod(std::nearbyint(value), 4294967296.0);
  if (r < 0) r += 4294967296.0;
  return static_cast<std::uint32_t>(r);
}

// Metres from one point to another, as the image stores them.
std::uint32_t Metres(double lat1, double lon1, double lat2, double lon2) {
  // Distance is in kilometres, so 1.5 becomes 1500 metres.
  return LowBits32(1000 * Distance(kKilometres, lat1, lon1, lat2, lon2));
}

void WriteLimit(MemoryStream& s, const TSUAAltitude& limit) {
  WriteU16LE(s, static_cast<std::uint16_t>(limit.Alt));
  WriteU16LE(s, static_cast<std::uint16_t>(limit.FL));
  WriteU16LE(s, static_cast<std::uint16_t>(limit.AGL));
  s.WriteByte(limit.Ref);
}

TSUAAltitude ReadLimit(MemoryStream& s) {
  TSUAAltitude limit;
  limit.Alt = ReadU16LE(s);
  limit.FL = ReadU16LE(s);
  // AGL is read as signed while the other two are unsigned, so a stored 65535 returns here as -1.
  limit.AGL = ReadI16LE(s);
  limit.Ref = s.ReadByte();
  return limit;
}

void WriteRecord(MemoryStream& s, const TAirSpace& a) {
  WriteF32LE(s, static_cast<float>(a.MaxLat));
  WriteF32LE(s, static_cast<float>(a.MaxLon));
  WriteF32LE(s, static_cast<float>(a.MinLat));
  WriteF32LE(s, static_cast<float>(a.MinLon));
  WriteU32LE(s, LowBits32(a.Radius));
  // The two points lie at Radius from the centre, due west and due north. Their distances are
  // measured from the box's corner at (MaxLat, MinLon).
  const TSUAPoint west = DestinationPoint(a.CenterLat, a.CenterLon, 270, a.Radius);
  const TSUAPoint north = DestinationPoint(a.CenterLat, a.CenterLon, 0, a.Radius);
  WriteU32LE(s, Metres(a.MaxLat, a.MinLon, west.Lat, west.Lon));
  WriteU32LE(s, Metres(a.MaxLat, a.MinLon, north.Lat, north.Lon));
  WriteF32LE(s, static_cast<float>(a.CenterLat));
  WriteF32LE(s, static_cast<float>(a.CenterLon));
  WriteU16LE(s, static_cast<std::uint16_t>(a.ClassCode));
  s.Write(AirspaceImageName(a.Name));
  WriteLimit(s, a.Lower);
  WriteLimit(s, a.Upper);
  WriteU16LE(s, static_cast<std::uint16_t>(a.Points.size()));
  // For each point, first the distance east along the top edge of the box, then south along its
  // west edge. This gives 8 bytes, and the float pairs below add 8 more, matching the 16 per point
  // in the size.
  for (const TSUAPoint& p : a.Points) {
    WriteU32LE(s, Metres(a.MaxLat, a.MinLon, a.MaxLat, p.Lon));
    WriteU32LE(s, Metres(a.MaxLat, a.MinLon, p.Lat, a.MinLon));
  }
  for (const TSUAPoint& p : a.Points) {
    WriteF32LE(s, static_cast<float>(p.Lat));
    WriteF32LE(s, static_cast<float>(p.Lon));
  }
}

[[noreturn]] void Damaged() { throw FileError(std::string(kAirspaceDamagedMessage)); }

// Rejects NaN and infinite floats as a damaged image.
double Finite(float value) {
  if (!std::isfinite(value)) Damaged();
  return value;
}

}  // namespace

AirspaceBox AirspaceExtent(const AirSpaceList& list, const AirSpaceSelection& selection) {
  // Each bound starts past the valid range on the wrong side, so the first airspace sets all four.
  // With an empty selection these starting values are what gets written.
  AirspaceBox box{-181, 181, -91, 91};
  for (const std::uint16_t entry : selection) {
    // at throws std::out_of_range for an entry past the list. Encoding calls it on every entry
    // before writing, which lets the later loops use list[entry].
    const TAirSpace& a = list.at(entry);
    if (a.MaxLat > box.MaxLat) box.MaxLat = a.MaxLat;
    if (a.MaxLon > box.MaxLon) box.MaxLon = a.MaxLon;
    if (a.MinLat < box.MinLat) box.MinLat = a.MinLat;
    if (a.MinLon < box.MinLon) box.MinLon = a.MinLon;
  }
  return box;
}

std::string AirspaceImageName(std::string_view name) {
  // Cut to kAirspaceNameSize, a-z raised to upper case, then padded with blanks.
  std::string out(name.substr(0, kAirspaceNameSize));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  out.resize(kAirspaceNameSize, ' ');
  return out;
}

std::string EncodeAirspaceImage(const AirSpaceList& list, const AirSpaceSelection& selection) {
  if (selection.size() > kMaxSelectionSize) throw FileError(std::string(kSelectionTooLargeMessage));
  std::size_t size = kAirspaceHeaderSize + 4 * selection.size();
  for (const std::uint16_t entry : selection) {
    const TAirSpace& a = list.at(entry);
    if (a.Points.size() > kMaxAirspacePoints)
      throw FileError("Air space " + Excerpt(a.Name) + " has more than 65535 points.");
    size += kAirspaceRecordSize + 16 * a.Points.size();
  }
  // Record offsets are stored as 32-bit values, so the whole image must fit that range.
  if (size > UINT32_MAX) throw FileError("The air spaces image would exceed 4 GB.");

  MemoryStream s;
  s.Resize(size);  // every byte is written below; reserves the whole image at once
  WriteU16LE(s, kAirspaceImageVersion);
  const AirspaceBox box = AirspaceExtent(list, selection);
  WriteF32LE(s, static_cast<float>(box.MaxLat));
  WriteF32LE(s, static_cast<float>(box.MaxLon));
  WriteF32LE(s, static_cast<float>(box.MinLat));
  WriteF32LE(s, static_cast<float>(box.MinLon));
  WriteU16LE(s, static_cast<std::uint16_t>(selection.size()));
  // The first record follows the offset table, and each later record starts after the previous
  // one's points. With 3 points, the next record starts kAirspaceRecordSize + 48 bytes later.
  std::size_t offset = kAirspaceHeaderSize + 4 * selection.size();
  for (const std::uint16_t entry : selection) {
    WriteU32LE(s, static_cast<std::uint32_t>(offset));
    offset += kAirspaceRecordSize + 16 * list[entry].Points.size();
  }
  for (const std::uint16_t entry : selection) WriteRecord(s, list[entry]);
  return s.Bytes();
}

namespace {

AirSpaceList DecodeRecords(std::string_view bytes) {
  // The version is checked before the header length, so a short image of another version still
  // gets the version message.
  if (bytes.size() < 2) Damaged();
  MemoryStream s{std::string(bytes)};
  if (ReadU16LE(s) != kAirspaceImageVersion) throw FileError(std::string(kAirspaceVersionMessage));
  if (bytes.size() < kAirspaceHeaderSize) Damaged();
  // The airspace count sits after the version and the four box floats.
  s.Seek(18);
  const std::size_t count = ReadU16LE(s);
  const std::size_t tableEnd = kAirspaceHeaderSize + 4 * count;
  if (tableEnd > bytes.size()) Damaged();

  // Each record's span, checked against the bytes and against the others
  // before anything is read from it.
  struct Span {
    std::size_t start, end;
  };
  std::vector<Span> spans(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t start = ReadU32LE(s);
    // Written as a subtraction so the check cannot overflow. The start must lie past the table,
    // with room for a record's fixed bytes.
    if (start < tableEnd || start > bytes.size() || bytes.size() - start < kAirspaceRecordSize)
      Damaged();
    // The record's point count sits at offset 92.
    s.Seek(start + 92);
    const std::size_t points = ReadU16LE(s);
    const std::size_t end = start + kAirspaceRecordSize + 16 * points;
    if (end > bytes.size()) Damaged();
    spans[i] = {start, end};
    // Returns to the next entry of the offset table.
    s.Seek(kAirspaceHeaderSize + 4 * (i + 1));
  }
  std::vector<Span> sorted = spans;
  std::sort(sorted.begin(), sorted.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].start < sorted[i - 1].end) Damaged();

  AirSpaceList list;
  list.reserve(count);
  // Records are read in table order, not byte order, so the list keeps the order of the offset
  // table.
  for (const Span& span : spans) {
    s.Seek(span.start);
    TAirSpace a;
    a.MaxLat = Finite(ReadF32LE(s));
    a.MaxLon = Finite(ReadF32LE(s));
    a.MinLat = Finite(ReadF32LE(s));
    a.MinLon = Finite(ReadF32LE(s));
    a.Radius = ReadU32LE(s);
    s.Seek(span.start + 28);  // the west and north distances are not kept
    a.CenterLat = Finite(ReadF32LE(s));
    a.CenterLon = Finite(ReadF32LE(s));
    a.ClassCode = ReadU16LE(s);
    a.Name = s.ReadBytes(kAirspaceNameSize);
    a.Lower = ReadLimit(s);
    a.Upper = ReadLimit(s);
    const std::size_t points = ReadU16LE(s);
    // The metre offsets are skipped; only the float coordinates of the points are read.
    s.Seek(span.start + kAirspaceRecordSize + 8 * points);  // past the point offsets
    a.Points.resize(points);
    for (TSUAPoint& p : a.Points) {
      p.Lat = Finite(ReadF32LE(s));
      p.Lon = Finite(ReadF32LE(s));
    }
    list.push_back(std::move(a));
  }
  return list;
}

}  // namespace

AirSpaceList DecodeAirspaceImage(std::string_view bytes) {
  try {
    return DecodeRecords(bytes);
  } catch (const StreamError&) {
    Damaged();  // every read is checked before; this only guards against a slip
  }
}

}  // namespace sky
