#include "data/FlightMemory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/Coordinates.h"
#include "data/Endian.h"
#include "data/Errors.h"
#include "data/FileIO.h"

namespace sky {

FlightListEntry ReadFlightListEntry(MemoryStream& s) {
  if (s.Position() > s.Size() || s.Size() - s.Position() < kFlightListEntrySize)
    throw StreamError("Flight list entry cut short");
  FlightListEntry e;
  e.StartTime = ReadU32LE(s);
  e.StartBlock = s.ReadByte();
  e.StartOffset = ReadU16BE(s);
  e.EndTime = ReadU32LE(s);
  e.EndBlock = s.ReadByte();
  e.EndOffset = ReadU16BE(s);
  return e;
}

std::size_t FlightByteCount(const TFlightListItem& item) {
  const int last = item.EndBlock < item.StartBlock ? item.EndBlock + 256 : item.EndBlock;
  long long count = 0;
  for (int i = item.StartBlock; i <= last; ++i) {
    const long long first = i == item.StartBlock ? item.StartOffset : 0;
    const long long end = i == last ? item.EndOffset + 1LL : kFlightBlockSize;
    count += end - first;
  }
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool KeepFlightBytes(MemoryStream& flight, const TFlightListItem& item) {
  const std::size_t count = FlightByteCount(item);
  if (flight.Size() < count) return false;
  flight.Resize(count);
  return true;
}

std::size_t FlightRecordSize(std::uint8_t header) {
  if (header == kFillerByte) return 1;
  switch ((header >> 4) & 3) {
    case 2:
      return 10;
    case 3:
      return 5;
    default:
      return 23;
  }
}

namespace {

// Keeps `target` when the stored float is no finite number, or one whose
// degrees do not fit the single precision the points are kept in.
bool TakeAngle(float stored, double& target) {
  if (!std::isfinite(stored) || std::fabs(RadToDeg(stored)) > std::numeric_limits<float>::max())
    return false;
  target = stored;
  return true;
}

}  // namespace

void ReadFlightRecord(MemoryStream& s, FlightRecord& r, bool& failed) {
  failed = false;
  if (s.Position() >= s.Size()) {
    failed = true;
    s.Seek(s.Size());
    return;
  }
  const std::uint8_t h = static_cast<std::uint8_t>(s.Bytes()[s.Position()]);
  if (FlightRecordSize(h) > s.Size() - s.Position()) {
    failed = true;
    s.Seek(s.Size());
    return;
  }
  s.ReadByte();
  if (h == kFillerByte) {
    r.Kind = kFillerKind;
    return;
  }
  r.Kind = static_cast<std::uint8_t>((h >> 4) & 3);
  r.Sats = static_cast<std::uint8_t>((h & 0x0E) + 3);
  r.Time = ReadU32LE(s);
  if (r.Kind == 0 || r.Kind == 1) {
    const float lat = ReadF32LE(s);
    const float lon = ReadF32LE(s);
    if (!TakeAngle(lat, r.Lat)) failed = true;
    if (!TakeAngle(lon, r.Lon)) failed = true;
    r.AltBaro = ReadI16BE(s);
    r.Vario = ReadI16BE(s) / 10.0;
    r.AirSpeed = s.ReadByte();
    r.GndSpeed = s.ReadByte();
    r.Track = ReadI16BE(s);
    r.AltGps = ReadI16BE(s);
  } else if (r.Kind == 2) {
    r.AltBaro = ReadI16BE(s);
    r.Vario = ReadI16BE(s) / 10.0;
    r.AirSpeed = s.ReadByte();
  }
}

void AddGPSPoint(TrackPointList& list, std::int32_t sats, DateTime utc, double lat, double lon,
                 std::string igcLat, std::string igcLon, std::int32_t altBaro, std::int32_t altGps,
                 double vario, std::uint8_t airSpeed, std::uint8_t gndSpeed, std::int16_t track) {
  TGPSPoint p;
  p.Sats = sats;
  p.UTC = utc;
  p.Lat = lat;
  p.Lon = lon;
  p.IgcLat = std::move(igcLat);
  p.IgcLon = std::move(igcLon);
  p.AltBaro = altBaro;
  p.AltGPS = altGps;
  p.Vario = vario;
  p.AirSpeed = airSpeed;
  p.GndSpeed = gndSpeed;
  p.Track = track;
  list.push_back(std::move(p));
}

namespace {

std::string Field(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// `width` bytes at the position; bytes missing at the image's end stay NUL.
std::string TrailerField(MemoryStream& s, std::size_t width) {
  std::string out(width, '\0');
  s.Read(out.data(), width);
  return out;
}

}  // namespace

std::string MakeFlightTrailer(std::string_view gliderType, std::string_view gliderId,
                              std::string_view model, std::string_view firmware,
                              std::string_view serial, std::string_view pilot) {
  return Field(gliderType, 6) + Field(gliderId, 6) + Field(model, 13) + Field(firmware, 4) +
         Field(serial, 5) + Field(pilot, 6);
}

void SaveFlightFile(const std::string& path, std::string_view image) {
  WriteFileAtomic(path, image);
}

FlightStats DecodeFlightImage(MemoryStream& image, TrackPointList& points, int& errorCount) {
  FlightStats st;
  points.clear();
  const std::size_t size = image.Size();
  const std::string& bytes = image.Bytes();

  // An image too short to hold even its first record is one failed read.
  if (size == 0 || (static_cast<std::uint8_t>(bytes[0]) != kFillerByte &&
                    FlightRecordSize(static_cast<std::uint8_t>(bytes[0])) > size))
    ++errorCount;

  // Records are read while the position is below size - 41. Filler bytes are
  // skipped one by one wherever a record would begin: they end every block,
  // and a flight may start anywhere inside a block, so block ends are found
  // by their fillers rather than by counting bytes from the image's start.
  const long long limit = static_cast<long long>(size) - 41;
  FlightRecord run;
  image.Seek(0);
  while (static_cast<long long>(image.Position()) < limit) {
    const std::size_t pos = image.Position();
    const auto h = static_cast<std::uint8_t>(bytes[pos]);
    if (h == kFillerByte) {
      image.Seek(pos + 1);
      continue;
    }
    bool failed = false;
    if (FlightRecordSize(h) > size - pos) {  // a record cut short: no point from it
      ++errorCount;
      image.Seek(size);
      break;
    }
    ReadFlightRecord(image, run, failed);
    if (failed) ++errorCount;

    st.MaxSats = std::max<std::int32_t>(st.MaxSats, run.Sats);
    st.MinSats = std::min<std::int32_t>(st.MinSats, run.Sats);
    st.MaxBaro = std::max<std::int32_t>(st.MaxBaro, run.AltBaro);
    st.MinBaro = std::min<std::int32_t>(st.MinBaro, run.AltBaro);
    st.MaxGps = std::max<std::int32_t>(st.MaxGps, run.AltGps);
    st.MinGps = std::min<std::int32_t>(st.MinGps, run.AltGps);
    st.MaxVario = std::max(st.MaxVario, static_cast<float>(run.Vario));
    st.MinVario = std::min(st.MinVario, static_cast<float>(run.Vario));
    st.MaxAirSpeed = std::max<std::int32_t>(st.MaxAirSpeed, run.AirSpeed);
    st.MaxGndSpeed = std::max<std::int32_t>(st.MaxGndSpeed, run.GndSpeed);
    st.AirSpeedSum += run.AirSpeed;
    st.GndSpeedSum += run.GndSpeed;

    // Positions are kept at the instrument's single precision.
    const double lat = static_cast<float>(RadToDeg(run.Lat));
    const double lon = static_cast<float>(RadToDeg(run.Lon));
    AddGPSPoint(points, run.Sats, DateTime::FromGpsSeconds(run.Time), lat, lon,
                FormatIgcCoord(kLatitude, lat), FormatIgcCoord(kLongitude, lon), run.AltBaro,
                run.AltGps, run.Vario, run.AirSpeed, run.GndSpeed, run.Track);
  }

  // The trailer is read where the records ended.
  st.GliderType = TrailerField(image, 6);
  st.GliderId = TrailerField(image, 6);
  st.Model = TrailerField(image, 13);
  st.FirmwareVersion = TrailerField(image, 4);
  st.SerialNumber = TrailerField(image, 5);
  st.Pilot = TrailerField(image, 6);

  if (points.size() < 2) {
    // No first and last point to measure: report an empty flight.
    FlightStats empty;
    empty.GliderType = std::move(st.GliderType);
    empty.GliderId = std::move(st.GliderId);
    empty.Model = std::move(st.Model);
    empty.FirmwareVersion = std::move(st.FirmwareVersion);
    empty.SerialNumber = std::move(st.SerialNumber);
    empty.Pilot = std::move(st.Pilot);
    return empty;
  }
  st.Empty = false;
  st.Start = points.front().UTC;
  st.End = points.back().UTC;
  st.PointCount = static_cast<std::int32_t>(points.size()) - 1;
  st.Duration = static_cast<float>(st.End - st.Start);
  return st;
}

}  // namespace sky
