/*
 * Builds flight images byte by byte in the instrument's layout and checks the flight-memory
 * readers against them: the 14-byte flight-list entry, a flight's byte count in a ring of 256
 * blocks of 4096 bytes, the single-record reader, and the whole-image decoder. Rec and Encode
 * write one record, PackBlocks lays records into blocks with 0xFF fillers, kTrailer adds the
 * 40-byte text trailer, and Decode runs DecodeFlightImage on the result. GpsTimes turns decoded
 * points back into instrument seconds for comparison with Range. CountingDecoderTimes is a
 * block-counter reference decoder for images that start on a block boundary.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/Coordinates.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/FlightMemory.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

// ---- Building flight images the way the instrument writes them -------------

struct Rec {
  // Field values of one record; Encode writes only those its kind holds, so kind 2 uses baro,
  // vario and air, and kind 3 none of them.
  std::uint8_t header = 0x00;
  std::uint32_t time = 0;
  float lat = 0, lon = 0;  // radians
  // Vario counts tenths: -200 decodes to -20.0.
  std::int16_t baro = 0, vario = 0;
  std::uint8_t air = 0, gnd = 0;
  std::int16_t track = 0, gps = 0;
};

// Least significant byte first, as the record time and float bit patterns are stored: 0x04030201
// gives 01 02 03 04.
void PutU32LE(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// High byte first through the unsigned bits, so -12 gives FF F4 and -200 gives FF 38.
void PutI16BE(std::string& out, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out += static_cast<char>(u >> 8);
  out += static_cast<char>(u & 0xFF);
}

// Header byte, little-endian time, then the body that header bits 4 and 5 select: 23 bytes for
// kinds 0 and 1, 10 for kind 2, 5 for kind 3. A 0xFF header would encode as kind 3 with a time, so
// fillers are added as raw 0xFF bytes instead.
std::string Encode(const Rec& r) {
  std::string out(1, static_cast<char>(r.header));
  PutU32LE(out, r.time);
  switch ((r.header >> 4) & 3) {
    case 0:
    case 1:
      PutU32LE(out, std::bit_cast<std::uint32_t>(r.lat));
      PutU32LE(out, std::bit_cast<std::uint32_t>(r.lon));
      PutI16BE(out, r.baro);
      PutI16BE(out, r.vario);
      out += static_cast<char>(r.air);
      out += static_cast<char>(r.gnd);
      PutI16BE(out, r.track);
      PutI16BE(out, r.gps);
      break;
    // Kind 2 has no position, ground speed, track or GPS altitude; the decoder repeats them from
    // the last full record.
    case 2:
      PutI16BE(out, r.baro);
      PutI16BE(out, r.vario);
      out += static_cast<char>(r.air);
      break;
    // Kind 3 is header and time only.
    default:
      break;
  }
  return out;
}

// Packs records into 4096-byte blocks from `startOffset` in the first block:
// a record that does not fit the rest of its block goes to the next one and
// the rest is filled with 0xFF. Returns the flight's bytes from its start.
std::string PackBlocks(const std::vector<Rec>& recs, std::size_t startOffset = 0) {
  std::string out;
  // Offset inside the current block; startOffset applies only to the first block, and the bytes
  // before it are not part of the result.
  std::size_t inBlock = startOffset;
  for (const Rec& r : recs) {
    const std::string bytes = Encode(r);
    // Strictly greater, so a record ending exactly at byte 4096 stays in its block and the next
    // starts the next block with no filler: from offset 4050, two 23-byte records end at 4096.
    if (inBlock + bytes.size() > 4096) {
      out.append(4096 - inBlock, '\xFF');
      inBlock = 0;
    }
    out += bytes;
    inBlock += bytes.size();
  }
  return out;
}

// 40 bytes: the fields padded with blanks or cut to 6, 6, 13, 4, 5 and 6 characters.
const std::string kTrailer =
    MakeFlightTrailer("ASTRA", "HB-123", "VYR KT", "1.23", "12345", "PILOT1");

// A full record whose fields all vary with t, so each decoded point differs; header 0x08 is kind 0
// with 11 satellites. Latitude rises and longitude falls 1e-5 degree per second, stored as float
// radians.
Rec Fix(std::uint32_t t, std::uint8_t header = 0x08) {
  Rec r;
  r.header = header;
  r.time = t;
  r.lat = static_cast<float>(DegToRad(45.8 + t * 1e-5));
  r.lon = static_cast<float>(DegToRad(8.9 - t * 1e-5));
  r.baro = static_cast<std::int16_t>(1000 + t % 50);
  r.vario = static_cast<std::int16_t>(static_cast<int>(t % 7) - 3);
  r.air = static_cast<std::uint8_t>(30 + t % 5);
  r.gnd = static_cast<std::uint8_t>(20 + t % 9);
  r.track = static_cast<std::int16_t>(t % 360);
  r.gps = static_cast<std::int16_t>(1010 + t % 40);
  return r;
}

// Kind-2 record; position and the other fields it lacks come from the last full record when
// decoded.
Rec Short(std::uint32_t t) {
  Rec r;
  r.header = 0x28;  // kind 2, 11 satellites
  r.time = t;
  r.baro = static_cast<std::int16_t>(900 + t % 30);
  r.vario = static_cast<std::int16_t>(t % 11);
  r.air = static_cast<std::uint8_t>(40 + t % 3);
  return r;
}

struct Decoded {
  FlightStats stats;
  TrackPointList points;
  int errors = 0;
};

// Decodes an in-memory image into statistics, points and an error count; tests comparing the whole
// point list fail if the pre-filled point survives.
Decoded Decode(const std::string& image) {
  MemoryStream s(image);
  Decoded d;
  d.points.push_back(TGPSPoint{});  // a previous flight's point: must be replaced
  d.stats = DecodeFlightImage(s, d.points, d.errors);
  return d;
}

// The GPS epoch, 1980-01-06 00:00:00, in seconds from the zero date-time
// 1899-12-30: 25569 days to 1970-01-01, then 10 years with the leap days of
// 1972 and 1976 (3652 days) and 5 more days, 29226 days of 86400 s.
constexpr std::int64_t kGpsEpochSeconds = 29226LL * 86400;

// The instrument's time of each point, counted back from its date-time.
std::vector<std::uint32_t> GpsTimes(const TrackPointList& points) {
  std::vector<std::uint32_t> out;
  // Subtracting the epoch undoes the decoder's conversion, so a record with time 1000 gives 1000
  // back.
  for (const auto& p : points)
    out.push_back(static_cast<std::uint32_t>(p.UTC.Seconds() - kGpsEpochSeconds));
  return out;
}

std::string Text(const DateTime& t) { return t.Format("yyyy-mm-dd hh:nn:ss"); }

// Range(1, 3) is 1, 2, 3.
std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t count) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 0; i < count; ++i) out.push_back(first + i);
  return out;
}

// ---- Flight list ----------------------------------------------------------

TEST(FlightList, ReadsEntriesWithTheirByteOrders) {
  const std::string bytes(
      "\x10\x27\x00\x00"  // start 10000, little-endian
      "\x05"              // start block
      "\x0F\xA0"          // start offset 4000, big-endian
      "\x20\x4E\x00\x00"  // end 20000
      "\xFF"              // end block 255
      "\x01\x02",         // end offset 258
      14);
  // Two copies check that each read consumes exactly 14 bytes and leaves the stream at the next
  // entry.
  MemoryStream s(bytes + bytes);
  for (int i = 0; i < 2; ++i) {
    const FlightListEntry e = ReadFlightListEntry(s);
    EXPECT_EQ(e.StartTime, 10000u);
    EXPECT_EQ(e.StartBlock, 5);
    EXPECT_EQ(e.StartOffset, 4000);
    EXPECT_EQ(e.EndTime, 20000u);
    EXPECT_EQ(e.EndBlock, 255);
    EXPECT_EQ(e.EndOffset, 258);
    // Both offsets, 4000 and 258, are below 4096.
    EXPECT_TRUE(e.OffsetsInBlock());
    const TFlightListItem item = e.Item();
    EXPECT_EQ(item.StartBlock, 5);
    EXPECT_EQ(item.StartOffset, 4000);
    EXPECT_EQ(item.EndBlock, 255);
    EXPECT_EQ(item.EndOffset, 258);
  }
  EXPECT_TRUE(s.AtEnd());
}

TEST(FlightList, ShortEntryIsAStreamErrorAndLeavesThePosition) {
  // One whole entry and 13 bytes of a second.
  MemoryStream s(std::string(14 + 13, '\x01'));
  ReadFlightListEntry(s);
  // The second read finds one byte too few and throws without consuming any of it, so the position
  // stays after the first entry.
  EXPECT_THROW(ReadFlightListEntry(s), StreamError);
  EXPECT_EQ(s.Position(), 14u);
}

TEST(FlightList, OffsetsOutsideABlockAreNoticed) {
  FlightListEntry e;
  // Each offset is pushed out on its own: 4096 at the end, then 0xFFFF at the start with a valid
  // end.
  e.EndOffset = 4096;
  EXPECT_FALSE(e.OffsetsInBlock());
  e.EndOffset = 4095;
  e.StartOffset = 0xFFFF;
  EXPECT_FALSE(e.OffsetsInBlock());
}

// ---- Flight bytes -----------------------------------------------------------

TEST(FlightBytes, CountRunsFromTheStartOffsetToTheEndOffsetAcrossBlocks) {
  struct Case {
    TFlightListItem item;
    std::size_t bytes;
  };
  // Counts include the end byte: 249/3312 to 251/2023 is 4096 - 3312 = 784, all of block 250, and
  // bytes 0 to 2023 of block 251. Block 255 wraps to block 0; an end before the start in one block
  // gives 0, not a wrap round the ring.
  const Case cases[] = {
      {{0, 0, 0, 4095}, 4096},                      // one whole block
      {{2, 1518, 2, 2667}, 1150},                   // inside one block, after another flight
      {{7, 100, 7, 100}, 1},                        // a single byte
      {{249, 3312, 251, 2023}, 784 + 4096 + 2024},  // starts inside a block
      {{250, 100, 3, 99}, 3996 + 8 * 4096 + 100},   // wraps from block 255 to block 0
      {{255, 4000, 0, 9}, 96 + 10},                 // wraps right after block 255
      {{0, 0, 255, 4095}, 256u * 4096},             // the whole ring
      {{5, 200, 5, 199}, 0},                        // ends before it starts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.item.StartBlock) << "/" << c.item.StartOffset << " to "
                                    << int(c.item.EndBlock) << "/" << c.item.EndOffset);
    EXPECT_EQ(FlightByteCount(c.item), c.bytes);
  }
}

TEST(FlightBytes, KeepsTheFirstBytesAndRefusesTooFew) {
  // Offsets 1518 to 2667 inclusive in block 2 make 1150 bytes.
  const TFlightListItem item{2, 1518, 2, 2667};  // 1150 bytes
  std::string ring;
  // The pattern changes with i, so any shortened or shifted result differs from the expected
  // prefix.
  for (int i = 0; i < 4096 - 1518; ++i) ring += static_cast<char>(i * 7 + 3);
  struct Case {
    std::size_t received;
    bool kept;
  };
  // Exactly the flight, the rest of the block after it (a byte count read),
  // one byte more; one byte too few, nothing at all.
  const Case cases[] = {{1150, true}, {4096 - 1518, true}, {1151, true}, {1149, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    // The stream holds what was received and sits at its end, as after a read.
    MemoryStream flight(ring.substr(0, c.received));
    flight.Seek(c.received);
    EXPECT_EQ(KeepFlightBytes(flight, item), c.kept);
    // With enough bytes the stream is cut to the flight's 1150; with too few it is left as
    // received.
    EXPECT_EQ(flight.Bytes(), c.kept ? ring.substr(0, 1150) : ring.substr(0, c.received));
  }
}

// ---- Record reader --------------------------------------------------------

TEST(FlightRecord, HeaderGivesKindAndSatellites) {
  struct Case {
    std::uint8_t header;
    std::uint8_t kind, sats;
    std::size_t size;
  };
  // Kind is header bits 4 and 5; these cases give satellites as (header & 0x0E) + 3: 0x1A gives
  // kind 1 and 10 + 3 = 13, 0x01 and 0x00 both give 3, and 0xCE matches 0x0E as the top bits are
  // ignored. 0xFE is an ordinary kind-3 header, unlike the filler 0xFF.
  const Case cases[] = {
      {0x34, 3, 7, 5},   {0x0E, 0, 17, 23}, {0x01, 0, 3, 23},  {0x00, 0, 3, 23},
      {0x1A, 1, 13, 23}, {0x20, 2, 3, 10},  {0xCE, 0, 17, 23}, {0xFE, 3, 17, 5},
  };
  for (const auto& c : cases) {
    Rec r;
    r.header = c.header;
    r.time = 1234;
    // Encode sizes the record from the same header bits, so the reader must consume exactly c.size
    // bytes.
    const std::string bytes = Encode(r);
    ASSERT_EQ(bytes.size(), c.size);
    EXPECT_EQ(FlightRecordSize(c.header), c.size);
    MemoryStream s(bytes);
    FlightRecord out;
    // Starts true so the reader must clear it on success.
    bool failed = true;
    ReadFlightRecord(s, out, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(out.Kind, c.kind) << int(c.header);
    EXPECT_EQ(out.Sats, c.sats) << int(c.header);
    EXPECT_EQ(out.Time, 1234u);
    EXPECT_EQ(s.Position(), c.size);
  }
}

TEST(FlightRecord, FieldsOfAFullRecord) {
  const std::string bytes(
      "\x0E"              // kind 0, 17 satellites
      "\x01\x02\x03\x04"  // time 0x04030201
      "\x00\x00\x80\x3F"  // latitude 1.0 rad
      "\x00\x00\x00\xBF"  // longitude -0.5 rad
      "\x04\xD2"          // baro 1234
      "\xFF\x38"          // vario -200 tenths = -20.0 m/s
      "\x23"              // air speed 35
      "\xC8"              // ground speed 200
      "\x01\x0E"          // track 270
      "\xFF\xF4",         // GPS altitude -12
      23);
  MemoryStream s(bytes);
  FlightRecord r;
  bool failed = true;
  ReadFlightRecord(s, r, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(r.Time, 0x04030201u);
  EXPECT_DOUBLE_EQ(r.Lat, 1.0);
  EXPECT_DOUBLE_EQ(r.Lon, -0.5);
  EXPECT_EQ(r.AltBaro, 1234);
  EXPECT_DOUBLE_EQ(r.Vario, -20.0);
  EXPECT_EQ(r.AirSpeed, 35);
  EXPECT_EQ(r.GndSpeed, 200);
  EXPECT_EQ(r.Track, 270);
  EXPECT_EQ(r.AltGps, -12);
}

TEST(FlightRecord, FillerChangesOnlyTheKind) {
  // A 0xFF header is one byte long; the 0x0E after it must stay unread.
  MemoryStream s(std::string("\xFF\x0E", 2));
  FlightRecord r;
  // Values from a previous record must survive a filler.
  r.Sats = 9;
  r.Time = 77;
  bool failed = true;
  ReadFlightRecord(s, r, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(r.Kind, kFillerKind);
  EXPECT_EQ(r.Sats, 9);
  EXPECT_EQ(r.Time, 77u);
  EXPECT_EQ(s.Position(), 1u);
}

TEST(FlightRecord, ShortRecordFailsWithoutReadingPastTheEnd) {
  // Cut to nothing, to the header, to header and time, and to one byte short of 23.
  const std::string full = Encode(Fix(5));
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{22}}) {
    MemoryStream s(full.substr(0, cut));
    FlightRecord r;
    r.Time = 99;
    // Starts false so the reader must set it.
    bool failed = false;
    ReadFlightRecord(s, r, failed);
    EXPECT_TRUE(failed) << cut;
    EXPECT_EQ(r.Time, 99u) << cut;  // nothing taken from a record cut short
    // The position ends at the end of the data, however little of the record was there.
    EXPECT_EQ(s.Position(), cut);
  }
}

TEST(FlightRecord, PositionThatIsNoNumberFailsButKeepsAlignment) {
  // NaN latitude and infinite longitude make a position that cannot be used.
  Rec bad = Fix(10);
  bad.lat = std::numeric_limits<float>::quiet_NaN();
  bad.lon = std::numeric_limits<float>::infinity();
  MemoryStream s(Encode(Fix(9)) + Encode(bad));
  FlightRecord r;
  bool failed = true;
  ReadFlightRecord(s, r, failed);
  ASSERT_FALSE(failed);
  const double lat = r.Lat, lon = r.Lon;
  ReadFlightRecord(s, r, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(r.Lat, lat);  // the previous position stands
  EXPECT_EQ(r.Lon, lon);
  EXPECT_EQ(r.Time, 10u);  // the rest of the record is read
  EXPECT_EQ(r.AltGps, bad.gps);
  // Two 23-byte records: the bad one is consumed whole, so the next record starts in line.
  EXPECT_EQ(s.Position(), 46u);
}

// ---- Decoder --------------------------------------------------------------

TEST(FlightDecoder, FullRecordBlocksFromBlockZero) {
  std::vector<Rec> recs;
  // 400 records over three blocks: 178, 178 and 44.
  for (std::uint32_t t = 0; t < 400; ++t) recs.push_back(Fix(1000 + t));
  const std::string flight = PackBlocks(recs);
  // 178 × 23 = 4094, leaving 2 bytes that PackBlocks fills with 0xFF.
  ASSERT_EQ(flight.substr(4094, 2), "\xFF\xFF");  // 178 records and 2 fillers per block
  const Decoded d = Decode(flight + kTrailer);
  EXPECT_EQ(d.errors, 0);
  EXPECT_EQ(GpsTimes(d.points), Range(1000, 400));  // no point from any filler byte
  // PointCount is one less than the number of points, here and in the other decoder tests with
  // points.
  EXPECT_EQ(d.stats.PointCount, 399);
  // 13 characters: the trailer pads the model field with blanks.
  EXPECT_EQ(d.stats.Model, "VYR KT       ");
}

TEST(FlightDecoder, ShortRecordBlocksFromBlockZero) {
  std::vector<Rec> recs = {Fix(500)};
  for (std::uint32_t t = 1; t < 900; ++t) recs.push_back(Short(500 + t));
  // Fix(500) re-headed as kind 2 encodes only a 10-byte body, so every record has the same length.
  recs[0].header = 0x20;  // the flight is all kind 2
  const std::string flight = PackBlocks(recs);
  // 409 × 10 = 4090.
  ASSERT_EQ(flight.substr(4090, 6), std::string(6, '\xFF'));  // 409 records and 6 fillers
  const Decoded d = Decode(flight + kTrailer);
  EXPECT_EQ(d.errors, 0);
  EXPECT_EQ(GpsTimes(d.points), Range(500, 900));
}

TEST(FlightDecoder, FlightStartingInsideABlock) {
  // Start offsets on and off the 23- and 10-byte grids of a block.
  for (std::size_t start : {std::size_t{23 * 100}, std::size_t{1000}, std::size_t{4093},
                            std::size_t{4095}, std::size_t{3}}) {
    std::vector<Rec> recs;
    for (std::uint32_t t = 0; t < 500; ++t)
      recs.push_back(t % 3 == 2 ? Short(t) : Fix(t, t % 2 ? 0x1C : 0x0C));
    // From 4093 or 4095 the first 23-byte record does not fit, so the image starts with 3 or 1
    // filler bytes before the next block.
    const std::string flight = PackBlocks(recs, start);
    const Decoded d = Decode(flight + kTrailer);
    EXPECT_EQ(d.errors, 0) << start;
    EXPECT_EQ(GpsTimes(d.points), Range(0, 500)) << start;
    EXPECT_EQ(d.stats.PointCount, 499) << start;
    EXPECT_EQ(d.stats.Pilot, "PILOT1") << start;
  }
}

TEST(FlightDecoder, ShortRecordsKeepThePositionOfTheLastFullRecord) {
  // Kind 2 first, then a full record, three kind-2 records, and a kind-3 record with 7 satellites.
  Rec first = Short(1);
  Rec fix = Fix(2);
  fix.gnd = 42;
  fix.track = 180;
  fix.gps = 1500;
  Rec end = Short(5);
  Rec kind3;
  kind3.header = 0x34;
  kind3.time = 6;
  const Decoded d = Decode(PackBlocks({first, fix, Short(3), Short(4), end, kind3}) + kTrailer);
  ASSERT_EQ(d.points.size(), 6u);
  // Before any full record there is no position, ground speed, track or GPS altitude.
  EXPECT_EQ(d.points[0].Lat, 0.0);
  EXPECT_EQ(d.points[0].Lon, 0.0);
  EXPECT_EQ(d.points[0].GndSpeed, 0);
  EXPECT_EQ(d.points[0].Track, 0);
  EXPECT_EQ(d.points[0].AltGPS, 0);
  EXPECT_EQ(d.points[0].IgcLat, "0000000N");
  EXPECT_EQ(d.points[0].IgcLon, "00000000E");
  EXPECT_EQ(d.points[0].AltBaro, first.baro);
  const float lat = static_cast<float>(RadToDeg(fix.lat));
  for (std::size_t i = 1; i < 6; ++i) {
    // Points hold single-precision degrees.
    EXPECT_EQ(d.points[i].Lat, lat) << i;
    EXPECT_EQ(d.points[i].GndSpeed, 42) << i;
    EXPECT_EQ(d.points[i].Track, 180) << i;
    EXPECT_EQ(d.points[i].AltGPS, 1500) << i;
    EXPECT_EQ(d.points[i].IgcLat, "4548001N") << i;  // 45.800022 degrees: 48.0013 minutes
  }
  EXPECT_EQ(d.points[4].AltBaro, end.baro);
  // Kind 3 carries only its time and satellites; the rest repeats.
  EXPECT_EQ(d.points[5].Sats, 7);
  EXPECT_EQ(d.points[5].AltBaro, end.baro);
  EXPECT_DOUBLE_EQ(d.points[5].Vario, end.vario / 10.0);
  EXPECT_EQ(d.points[5].AirSpeed, end.air);
  EXPECT_EQ(GpsTimes(d.points), Range(1, 6));
}

TEST(FlightDecoder, FirstByteFiller) {
  // Leading filler bytes are skipped without making points.
  const std::string flight = std::string(3, '\xFF') + PackBlocks({Fix(1), Fix(2), Short(3)});
  const Decoded d = Decode(flight + kTrailer);
  EXPECT_EQ(d.errors, 0);
  EXPECT_EQ(GpsTimes(d.points), Range(1, 3));
}

TEST(FlightDecoder, WellFormedImageReadsTheTrailerAtSizeMinus40) {
  // 69 bytes of records, then the 40-byte trailer.
  const Decoded d = Decode(PackBlocks({Fix(1), Fix(2), Fix(3)}) + kTrailer);
  EXPECT_EQ(d.stats.GliderType, "ASTRA ");
  EXPECT_EQ(d.stats.GliderId, "HB-123");
  EXPECT_EQ(d.stats.Model, "VYR KT       ");
  EXPECT_EQ(d.stats.FirmwareVersion, "1.23");
  EXPECT_EQ(d.stats.SerialNumber, "12345");
  EXPECT_EQ(d.stats.Pilot, "PILOT1");
}

TEST(FlightDecoder, RecordsOneByteShortReadTheTrailerOneByteEarly) {
  // The records stop at size - 41: the loop ends there and the trailer
  // starts one byte early.
  const Decoded d = Decode(PackBlocks({Fix(1), Fix(2)}) + "X" + kTrailer);
  EXPECT_EQ(d.points.size(), 2u);
  EXPECT_EQ(d.stats.GliderType, "XASTRA");
  EXPECT_EQ(d.stats.Pilot, "5PILOT");
}

TEST(FlightDecoder, ShortTrailerIsPaddedWithNul) {
  // 31 trailer bytes cover type, id, model and firmware (29 bytes) and 2 of the 5 serial bytes.
  const Decoded d = Decode(PackBlocks({Fix(1), Fix(2)}) + kTrailer.substr(0, 31));
  EXPECT_EQ(d.points.size(), 2u);
  EXPECT_EQ(d.stats.GliderType, "ASTRA ");
  EXPECT_EQ(d.stats.SerialNumber, std::string("12\0\0\0", 5));
  EXPECT_EQ(d.stats.Pilot, std::string(6, '\0'));
  EXPECT_EQ(d.errors, 0);
}

TEST(FlightDecoder, DurationIsTheWholeSpan) {
  const std::uint32_t t0 = 1'120'000'000;
  // The last fix is 25 h 7 s = 90007 s after the first; the middle fix does not affect the span.
  const Decoded d = Decode(PackBlocks({Fix(t0), Fix(t0 + 60), Fix(t0 + 25 * 3600 + 7)}) + kTrailer);
  EXPECT_FALSE(d.stats.Empty);
  EXPECT_EQ(d.stats.Duration, 25.0f * 3600 + 7);
  // 1,120,000,000 s = 12962 days + 83200 s (23:06:40) after 1980-01-06.
  EXPECT_EQ(Text(d.stats.Start), "2015-07-03 23:06:40");
  EXPECT_EQ(Text(d.stats.End), "2015-07-05 00:06:47");
}

TEST(FlightDecoder, FewerThanTwoPointsIsAnEmptyFlight) {
  struct Case {
    const char* name;
    std::string image;
    std::size_t points;
    int errors;
  };
  // Both images without a trailer count one error; a trailer alone or a single record gives no
  // error, but with fewer than two points the statistics stay as in a fresh FlightStats.
  const Case cases[] = {
      {"nothing at all", "", 0, 1},
      {"shorter than its first record", Encode(Fix(1)).substr(0, 10), 0, 1},
      {"trailer alone", kTrailer, 0, 0},
      {"fillers and trailer", std::string(5, '\xFF') + kTrailer, 0, 0},
      {"one record", Encode(Fix(7)) + kTrailer, 1, 0},
      {"one record after fillers", std::string(2, '\xFF') + Encode(Fix(7)) + kTrailer, 1, 0},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.image);
    // Default-built stats give the untouched minimum and maximum values to compare with.
    const FlightStats fresh;
    EXPECT_TRUE(d.stats.Empty) << c.name;
    EXPECT_EQ(d.points.size(), c.points) << c.name;
    EXPECT_EQ(d.errors, c.errors) << c.name;
    EXPECT_EQ(d.stats.PointCount, 0) << c.name;
    EXPECT_EQ(d.stats.MaxBaro, fresh.MaxBaro) << c.name;
    EXPECT_EQ(d.stats.MinSats, fresh.MinSats) << c.name;
    EXPECT_EQ(d.stats.AirSpeedSum, 0.0f) << c.name;
    EXPECT_EQ(d.stats.Duration, 0.0f) << c.name;
    EXPECT_EQ(d.stats.Start, DateTime()) << c.name;
  }
  // The trailer texts are still given.
  EXPECT_EQ(Decode(Encode(Fix(7)) + kTrailer).stats.Pilot, "PILOT1");
}

TEST(FlightDecoder, StatisticsOfASmallFlight) {
  // All full records share one position, so only the other fields drive the statistics.
  auto make = [](std::uint8_t header, std::uint32_t t, std::int16_t baro, std::int16_t vario,
                 std::uint8_t air, std::uint8_t gnd, std::int16_t gps) {
    Rec r;
    r.header = header;
    r.time = t;
    r.lat = 0.8f;
    r.lon = 0.15f;
    r.baro = baro;
    r.vario = vario;
    r.air = air;
    r.gnd = gnd;
    r.gps = gps;
    return r;
  };
  const std::uint32_t t0 = 1'121'000'000;
  std::vector<Rec> recs = {
      make(0x04, t0, 1200, 15, 30, 25, 1210),       // 7 sats
      make(0x0E, t0 + 10, 1350, 32, 41, 55, 1362),  // 17 sats
      make(0x00, t0 + 20, -20, -45, 12, 3, -8),     // 3 sats
  };
  Rec s = Short(t0 + 30);
  s.header = 0x26;  // kind 2, 9 sats
  s.baro = 1500;
  s.vario = 0;
  s.air = 60;
  recs.push_back(s);
  // From 4050 the first two 23-byte records end exactly at 4096, so the third starts the next
  // block with no filler.
  const Decoded d = Decode(PackBlocks(recs, 4050) + kTrailer);  // crosses a block end
  ASSERT_EQ(d.points.size(), 4u);
  EXPECT_EQ(d.errors, 0);
  const FlightStats& st = d.stats;
  EXPECT_FALSE(st.Empty);
  // Extremes include the kind-2 record: its baro 1500 and air speed 60 are the highest.
  EXPECT_EQ(st.MaxBaro, 1500);
  EXPECT_EQ(st.MinBaro, -20);
  EXPECT_EQ(st.MaxGps, 1362);
  EXPECT_EQ(st.MinGps, -8);  // the kind-2 record repeats -8
  EXPECT_EQ(st.MaxGndSpeed, 55);
  // Vario tenths 32 and -45 give 3.2 and -4.5.
  EXPECT_FLOAT_EQ(st.MaxVario, 3.2f);
  EXPECT_FLOAT_EQ(st.MinVario, -4.5f);
  EXPECT_EQ(st.MaxAirSpeed, 60);
  EXPECT_EQ(st.MaxSats, 17);
  EXPECT_EQ(st.MinSats, 3);
  // Four points give PointCount 3, while the sums add all four records.
  EXPECT_EQ(st.PointCount, 3);
  EXPECT_FLOAT_EQ(st.AirSpeedSum, 30 + 41 + 12 + 60);
  EXPECT_FLOAT_EQ(st.GndSpeedSum, 25 + 55 + 3 + 3);  // the kind-2 record repeats 3
  EXPECT_EQ(st.Duration, 30.0f);
  // 1,121,000,000 s = 12974 days + 46400 s (12:53:20) after 1980-01-06.
  EXPECT_EQ(Text(st.Start), "2015-07-15 12:53:20");
  EXPECT_EQ(Text(st.End), "2015-07-15 12:53:50");
  EXPECT_EQ(st.GliderType, "ASTRA ");
  EXPECT_EQ(st.GliderId, "HB-123");
  EXPECT_EQ(st.Model, "VYR KT       ");
  EXPECT_EQ(st.FirmwareVersion, "1.23");
  EXPECT_EQ(st.SerialNumber, "12345");
  EXPECT_EQ(st.Pilot, "PILOT1");
  // The points in degrees at single precision, with their IGC texts.
  const TGPSPoint& p = d.points[1];
  EXPECT_EQ(p.Lat, static_cast<float>(RadToDeg(0.8f)));
  EXPECT_EQ(p.Lon, static_cast<float>(RadToDeg(0.15f)));
  // IGC latitude is two-digit degrees then minutes in thousandths: 45.836624 gives 45 and 0.836624
  // × 60 = 50.197 minutes; longitude uses three-digit degrees, 008 and 35.662.
  EXPECT_EQ(p.IgcLat, "4550197N");   // 45.836624
  EXPECT_EQ(p.IgcLon, "00835662E");  // 8.594367
  EXPECT_EQ(p.Sats, 17);
  EXPECT_DOUBLE_EQ(p.Vario, 3.2);
  EXPECT_EQ(Text(p.UTC), "2015-07-15 12:53:30");
}

TEST(FlightDecoder, PositionThatIsNoNumberCountsOneError) {
  // No number, and numbers whose degrees lie beyond single precision.
  for (const float lat : {std::numeric_limits<float>::quiet_NaN(), 3e38f, -1e37f}) {
    // 3e38 rad is about 1.7e40 degrees and -1e37 rad about -5.7e38, both past the float range of
    // about 3.4e38.
    Rec bad = Fix(2);
    bad.lat = lat;
    const Decoded d = Decode(PackBlocks({Fix(1), bad, Fix(3)}) + kTrailer);
    // The bad record counts once and still yields a point, repeating the previous position.
    EXPECT_EQ(d.errors, 1) << lat;
    ASSERT_EQ(d.points.size(), 3u) << lat;
    EXPECT_EQ(d.points[1].Lat, d.points[0].Lat) << lat;
    EXPECT_EQ(d.points[1].IgcLat, d.points[0].IgcLat) << lat;
    EXPECT_EQ(GpsTimes(d.points), Range(1, 3)) << lat;
  }
}

// The decoding of the instrument's own layout (every flight from a block
// start) as the instrument's maker describes it: a byte counter from the
// image start finds the block ends. Filler bytes there make no point.
std::vector<std::uint32_t> CountingDecoderTimes(const std::string& image, bool shortRecords) {
  std::vector<std::uint32_t> times;
  std::size_t pos = 0, c = 0;
  // Records per block: 409 short ones fill 4090 bytes, 178 full ones 4094; the rest of the block
  // is filler.
  const std::size_t step = shortRecords ? 10 : 23, full = shortRecords ? 4090 : 4094;
  // Signed arithmetic keeps images under 41 bytes from wrapping the bound; reading stops once
  // fewer than 42 bytes remain.
  while (static_cast<long long>(pos) < static_cast<long long>(image.size()) - 41) {
    // Skips to the next block start only when the counter has filled a block and the filler bytes
    // are really there; the fixed step holds only while all records share one length.
    if (c == full && image.compare(pos, 4096 - full, std::string(4096 - full, '\xFF')) == 0) {
      pos += 4096 - full;
      c = 0;
    }
    MemoryStream s(image.substr(pos));
    FlightRecord r;
    bool failed;
    ReadFlightRecord(s, r, failed);
    // The record reader decides how far to move, so the position follows real record lengths.
    pos += s.Position();
    times.push_back(r.Time);
    c += step;
  }
  return times;
}

TEST(FlightDecoder, SameAsTheBlockCounterOnImagesFromABlockStart) {
  std::vector<Rec> full, shortOnes;
  // Kinds 1 and 0 alternate; both are 23 bytes, so the counter's fixed step holds.
  for (std::uint32_t t = 0; t < 1000; ++t) full.push_back(Fix(t, t % 2 ? 0x10 : 0x02));
  for (std::uint32_t t = 0; t < 1500; ++t) shortOnes.push_back(Short(t));
  for (bool isShort : {false, true}) {
    const std::string image = PackBlocks(isShort ? shortOnes : full) + kTrailer;
    EXPECT_EQ(GpsTimes(Decode(image).points), CountingDecoderTimes(image, isShort));
  }
}

TEST(FlightFile, TrailerFieldsArePaddedAndCut) {
  // Empty fields become 40 blanks.
  EXPECT_EQ(MakeFlightTrailer("", "", "", "", "", ""), std::string(40, ' '));
  const std::string t =
      MakeFlightTrailer("LONGTYPE", "ID", "VYR KT", "12345", "1234567", "PILOTNAME");
  ASSERT_EQ(t.size(), kFlightTrailerSize);
  // Each field is padded with blanks or cut to 6, 6, 13, 4, 5 and 6 characters: LONGTYPE becomes
  // LONGTY, 1234567 becomes 12345.
  EXPECT_EQ(t, "LONGTYID    VYR KT       123412345PILOTN");
}

TEST(FlightFile, SavedUnchangedAndReplaced) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/flight.kxf";
  // A NUL and a 0xFF byte inside check the file is written as raw bytes.
  const std::string image = PackBlocks({Fix(1), Fix(2)}) + std::string("\0\xFF", 2) + kTrailer;
  // A longer earlier file must be replaced whole, with no tail after the shorter image.
  SaveFlightFile(path, "old contents that are longer than the new ones, much longer indeed");
  SaveFlightFile(path, image);
  EXPECT_EQ(ReadWholeFile(path), image);
  // A missing directory is not created; the save throws FileError.
  EXPECT_THROW(SaveFlightFile(dir.Path() + "/missing/flight.kxf", image), FileError);
}

}  // namespace
}  // namespace sky
