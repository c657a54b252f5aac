#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zip.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/FlightMemory.h"
#include "formats/KmzLogbook.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FlightFixtures.h"
#include "tests/support/RunTool.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

using test::RunTool;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The colour texts of the segment placemarks of one quantity folder.
std::vector<std::string> FolderColors(const std::string& kml, const std::string& folder) {
  const std::size_t start = kml.find("<Folder>\n<name>" + folder + "</name>\n");
  EXPECT_NE(start, std::string::npos) << folder;
  const std::size_t end = kml.find("</Folder>", start);
  std::vector<std::string> colors;
  const std::string tag = "<color>";
  for (std::size_t at = kml.find(tag, start); at < end; at = kml.find(tag, at + 1))
    colors.push_back(kml.substr(at + tag.size(), 8));
  return colors;
}

std::string Between(const std::string& kml, const std::string& from, const std::string& to) {
  const std::size_t a = kml.find(from);
  if (a == std::string::npos) return "<missing>";
  const std::size_t b = kml.find(to, a + from.size());
  return kml.substr(a + from.size(), b - a - from.size());
}

TGPSPoint Point(int second, double lat, double lon, int gps, int baro, double vario, int gnd,
                int air, int track = 0) {
  TGPSPoint p;
  p.UTC = DateTime::FromParts(2015, 7, 21, 10, 5, 0) + second;
  p.Lat = lat;
  p.Lon = lon;
  p.AltGPS = gps;
  p.AltBaro = baro;
  p.Vario = vario;
  p.GndSpeed = static_cast<std::uint8_t>(gnd);
  p.AirSpeed = static_cast<std::uint8_t>(air);
  p.Track = static_cast<std::int16_t>(track);
  return p;
}

KmzTexts Texts() {
  return {"Model: Vyr          ",
          "Version: 2.05",
          "Start: 2015-07-21 10:05:00",
          "Stop: 2015-07-21 10:05:04",
          "Duration: 00:00:04",
          "Max baro: 1040",
          "Min baro: 1000",
          "Max GPS: 1050",
          "Min GPS: 1010",
          "Max IAS: 40",
          "AVG Air speed: 25.00",
          "Max speed: 40",
          "AVG Gnd speed: 25.00",
          "Max vario: 04.00",
          "Min vario: 00.00"};
}

// Five points whose first four values run 0, 1/3, 2/3, 1 of each range.
TrackPointList FivePoints() {
  return {Point(0, 45.5, 8.25, 1010, 1000, 0, 10, 10, 90),
          Point(1, 45.501, 8.251, 1020, 1010, 1, 20, 20, 91),
          Point(2, 45.502, 8.252, 1030, 1020, 2, 30, 30, 92),
          Point(3, 45.503, 8.253, 1040, 1030, 3, 40, 40, 93),
          Point(4, 45.504, 8.254, 1050, 1040, 4, 50, 50, 94)};
}

class KmzLogbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "skybench-kmz-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The archive's entries, read with libzip; the text of "flight.kml" in kml.
  std::vector<std::string> Entries(const std::string& archive, std::string& kml) {
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(za, nullptr) << "libzip error " << error;
    if (!za) return {};
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
      zip_stat_t st;
      zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
      names.push_back(st.name);
      EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
      EXPECT_NE(f, nullptr);
      if (!f) continue;
      std::string data(st.size, '\0');
      EXPECT_EQ(zip_fread(f, data.data(), data.size()), static_cast<zip_int64_t>(st.size));
      zip_fclose(f);
      if (names.back() == "flight.kml") kml = data;
    }
    zip_close(za);
    return names;
  }

  fs::path dir_;
};

// Where two documents first differ, line by line; empty when they are equal.
std::string FirstDifference(const std::string& got, const std::string& want) {
  if (got == want) return {};
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i < std::min(got.size(), want.size()) && got[i] == want[i]; ++i)
    if (got[i] == '\n') ++line, start = i + 1;
  const auto lineAt = [start](const std::string& text) {
    return start >= text.size() ? std::string("<end>")
                                : text.substr(start, text.find('\n', start) - start);
  };
  return "line " + std::to_string(line) + ": got \"" + lineAt(got) + "\", want \"" + lineAt(want) +
         "\" (sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) + ")";
}

// The SHA-256 of text as lower-case hexadecimal, fed in pieces.
class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
  ~Sha256() { EVP_MD_CTX_free(ctx_); }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Add(const char* data, std::size_t size) { EVP_DigestUpdate(ctx_, data, size); }
  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx_, digest, &size);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) hex += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
    return hex;
  }

 private:
  EVP_MD_CTX* ctx_;
};

// The entry "flight.kml" of an archive, read a piece at a time: its length,
// its SHA-256 and, when keep is set, its text.
struct ArchivedDocument {
  bool found = false;
  std::uint64_t length = 0;
  std::string sha256, text;
};

ArchivedDocument ReadArchivedDocument(const std::string& archive, bool keep) {
  ArchivedDocument doc;
  int error = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!za) return doc;
  zip_file_t* f = zip_fopen(za, "flight.kml", 0);
  if (f) {
    Sha256 sha;
    std::vector<char> buffer(1 << 20);
    zip_int64_t got;
    while ((got = zip_fread(f, buffer.data(), buffer.size())) > 0) {
      sha.Add(buffer.data(), static_cast<std::size_t>(got));
      if (keep) doc.text.append(buffer.data(), static_cast<std::size_t>(got));
      doc.length += static_cast<std::uint64_t>(got);
    }
    doc.found = got == 0;
    doc.sha256 = sha.Hex();
    zip_fclose(f);
  }
  zip_close(za);
  return doc;
}

// Documents of a few flights, written before the logbook was streamed into
// its archive, and kept to prove that the bytes never change: the small ones
// whole in tests/golden/kmz, the big ones as their length and SHA-256.
TEST_F(KmzLogbookTest, DocumentsStayByteForByteAsRecorded) {
  struct Golden {
    const char* flight;  // a flight file of the fuzz seeds, or "full ring" or "awkward"
    const char* file;    // the recorded document in tests/golden/kmz, or nullptr
    std::uint64_t length;
    const char* sha256;
  };
  const Golden goldens[] = {
      {"small", "small.kml", 21401, nullptr},
      {"short_trailer", "short_trailer.kml", 10051, nullptr},
      {"awkward", "awkward.kml", 17609, nullptr},
      // A flight that starts inside a block.
      {"two_blocks_mid_start", nullptr, 460710,
       "d7d496a1dbef540879a29da435d79d49c1fcc3bef438131125af9814db3792ff"},
      // 10-byte records over two blocks.
      {"short_records_two_blocks", nullptr, 983751,
       "2a44b209302144ba07b3753481e6d53dbdf9af4cd643e436bd18ebd85f5b26bf"},
      // The whole flight memory: 45,568 points.
      {"full ring", nullptr, 129681673,
       "6132843c8c5dec15a1c762402bdba27268777a6b4772a315a6f94a78687b601a"},
  };
  const std::string source = SKYBENCH_SOURCE_DIR;
  for (const Golden& g : goldens) {
    SCOPED_TRACE(g.flight);
    const std::string name = g.flight;
    KmzTexts texts;
    float duration = 0;
    std::int32_t points = 0;
    TrackPointList track;
    if (name == "awkward") {
      texts = test::AwkwardTexts();
      duration = 7;
      points = 3;
      track = test::AwkwardTrack();
    } else {
      MemoryStream image(name == "full ring"
                             ? test::FullRingFlightImage()
                             : ReadWholeFile(source + "/fuzz/seeds/flight_image/" + name + ".kxf"));
      int errors = 0;
      const FlightStats stats = DecodeFlightImage(image, track, errors);
      ASSERT_EQ(errors, 0);
      texts = test::LogbookTexts(stats);
      duration = stats.Duration;
      points = stats.PointCount;
    }
    const std::string want = g.file ? ReadWholeFile(source + "/tests/golden/kmz/" + g.file) : "";
    if (g.file) {
      ASSERT_EQ(want.size(), g.length);
    }

    ASSERT_TRUE(SaveKmzFlight(Path("golden.kmz"), texts, duration, points, track));
    const ArchivedDocument doc = ReadArchivedDocument(Path("golden.kmz"), g.file != nullptr);
    ASSERT_TRUE(doc.found);
    EXPECT_EQ(doc.length, g.length);
    if (g.file) {
      EXPECT_EQ(FirstDifference(doc.text, want), "");
    } else {
      EXPECT_EQ(doc.sha256, g.sha256);
    }

    // The document on its own, as the archive holds it (not for the full
    // ring, whose 130 MB are checked above).
    if (name != "full ring") {
      const std::string kml = BuildFlightKml(texts, duration, points, track);
      if (g.file) {
        EXPECT_EQ(FirstDifference(kml, want), "");
      } else {
        Sha256 sha;
        sha.Add(kml.data(), kml.size());
        EXPECT_EQ(kml.size(), g.length);
        EXPECT_EQ(sha.Hex(), g.sha256);
      }
    }
  }
}

TEST(KmzColors, RangeEdges) {
  struct Case {
    double value, low, high;
    const char* color;
  };
  const Case cases[] = {
      {0, 0, 100, "FF610061"},    // violet, 380 nm
      {50, 0, 100, "FF00FFFF"},   // yellow, 580 nm
      {75, 0, 100, "FF0000FF"},   // red, 680 nm
      {100, 0, 100, "FF000061"},  // dark red, 780 nm
      {-3, -3, -3, "FF000000"},   // a single value: black
      {-1.5, -3, 0, "FF00FFFF"},  // negative ranges (vario)
  };
  for (const Case& c : cases) EXPECT_EQ(RangeColor(c.value, c.low, c.high), c.color) << c.value;
  EXPECT_EQ(KmlColor(0, 245, 0), "FF00F500");
  EXPECT_EQ(KmlColor(0xAB, 0x0C, 0xD0), "FFAB0CD0");
}

// The colour text of a value, one case (at least) per band of the rainbow:
// fraction f = (value - min) / (max - min), wavelength w = 380 + 400 f (the
// fractions are sixteenths, so w is exact), the channels and the intensity
// factor F by band, and each channel byte 255 × (channel × F)^0.8 rounded.
// Worked out by hand from that formula; the text is FF, blue, green, red.
TEST(KmzColors, GoldenValuesAcrossTheSpectrum) {
  struct Case {
    double value, low, high;
    const char* color;
  };
  const Case cases[] = {
      // f 0, w 380: red (440-380)/60 = 1, blue 1, F 0.3 + 0.7×0/40 = 0.3;
      // 255 × 0.3^0.8 = 255 × 0.38168 = 97.33 -> 97 (61).
      {1000, 1000, 1800, "FF610061"},
      // f 0.0625, w 405: red 35/60 = 0.58333, blue 1, F 0.3 + 0.7×25/40 = 0.7375;
      // red 255 × 0.430208^0.8 = 255 × 0.50926 = 129.86 -> 130 (82),
      // blue 255 × 0.7375^0.8 = 255 × 0.78381 = 199.87 -> 200 (C8).
      {-3.5, -4, 4, "FFC80082"},
      // f 0.125, w 430: red 10/60 = 0.16667, blue 1, F 1;
      // red 255 × 0.16667^0.8 = 255 × 0.23849 = 60.82 -> 61 (3D), blue 255 (FF).
      {20, 0, 160, "FFFF003D"},
      // f 0.1875, w 455: green (455-440)/50 = 0.3, blue 1, F 1;
      // green 255 × 0.3^0.8 = 97.33 -> 97 (61).
      {1150, 1000, 1800, "FFFF6100"},
      // f 0.25, w 480: green 40/50 = 0.8, blue 1;
      // green 255 × 0.8^0.8 = 255 × 0.83651 = 213.31 -> 213 (D5).
      {10, 0, 40, "FFFFD500"},
      // f 0.3125, w 505: green 1, blue (510-505)/20 = 0.25;
      // blue 255 × 0.25^0.8 = 255 × 0.32988 = 84.12 -> 84 (54).
      {20, 0, 64, "FF54FF00"},
      // f 0.375, w 530: red (530-510)/70 = 0.28571, green 1;
      // red 255 × 0.28571^0.8 = 255 × 0.36707 = 93.60 -> 94 (5E).
      {-1, -4, 4, "FF00FF5E"},
      // f 0.5, w 580: red 1, green (645-580)/65 = 1: yellow.
      {0, -4, 4, "FF00FFFF"},
      // f 0.5625, w 605: red 1, green 40/65 = 0.61538;
      // green 255 × 0.61538^0.8 = 255 × 0.67814 = 172.92 -> 173 (AD).
      {1450, 1000, 1800, "FF00ADFF"},
      // f 0.625, w 630: red 1, green 15/65 = 0.23077;
      // green 255 × 0.23077^0.8 = 255 × 0.30942 = 78.90 -> 79 (4F).
      {40, 0, 64, "FF004FFF"},
      // f 0.75, w 680: red 1, F 1.
      {60, 0, 80, "FF0000FF"},
      // f 0.8125, w 705: red 1, F 0.3 + 0.7×75/80 = 0.95625;
      // 255 × 0.95625^0.8 = 255 × 0.96484 = 246.04 -> 246 (F6).
      {2.5, -4, 4, "FF0000F6"},
      // f 0.875, w 730: F 0.3 + 0.7×50/80 = 0.7375; 255 × 0.78381 = 199.87 -> 200 (C8).
      {56, 0, 64, "FF0000C8"},
      // f 0.9375, w 755: F 0.3 + 0.7×25/80 = 0.51875;
      // 255 × 0.51875^0.8 = 255 × 0.59152 = 150.84 -> 151 (97).
      {1750, 1000, 1800, "FF000097"},
      // f 1, w 780: F 0.3; 97.33 -> 97 (61).
      {4, -4, 4, "FF000061"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RangeColor(c.value, c.low, c.high), c.color)
        << c.value << " in " << c.low << " .. " << c.high;
}

// The band is chosen by the whole nanometre k (w with its fraction cut off)
// while the formulas take the real w: a wavelength just below a band's end
// stays in that band.
TEST(KmzColors, BandsAreChosenByTheWholeNanometre) {
  struct Case {
    double wavelength;
    const char* color;
  };
  const Case cases[] = {
      // k 419: red (440-419.5)/60 = 0.34167, blue 1, F 0.3 + 0.7×39.5/40 = 0.99125;
      // red 255 × 0.338677^0.8 = 255 × 0.42056 = 107.24 -> 107 (6B),
      // blue 255 × 0.99125^0.8 = 255 × 0.99299 = 253.21 -> 253 (FD).
      {419.5, "FFFD006B"},
      // k 439: red 0.5/60 = 0.008333, blue 1, F 1;
      // red 255 × 0.008333^0.8 = 255 × 0.02171 = 5.54 -> 6 (06).
      {439.5, "FFFF0006"},
      // k 489: green 49.75/50 = 0.995, blue 1; 255 × 0.995^0.8 = 253.98 -> 254 (FE).
      {489.75, "FFFFFE00"},
      // k 509: green 1, blue 0.5/20 = 0.025; 255 × 0.025^0.8 = 255 × 0.05228 = 13.33 -> 13 (0D).
      {509.5, "FF0DFF00"},
      // k 579: red 69.5/70 = 0.99286, green 1; 255 × 0.99428 = 253.54 -> 254 (FE).
      {579.5, "FF00FFFE"},
      // k 644: red 1, green 0.5/65 = 0.0076923; 255 × 0.02036 = 5.19 -> 5 (05).
      {644.5, "FF0005FF"},
      // k 700: F is still 1 (0.3 + 0.7×79.5/80 would give 254).
      {700.5, "FF0000FF"},
      // k 780: red 1, F 0.3 + 0.7×(780-780.5)/80 = 0.295625;
      // 255 × 0.295625^0.8 = 255 × 0.37722 = 96.19 -> 96 (60).
      {780.5, "FF000060"},
  };
  for (const Case& c : cases) {
    std::uint8_t r = 0, g = 0, b = 0;
    WavelengthToRGB(r, g, b, c.wavelength);
    EXPECT_EQ(KmlColor(b, g, r), c.color) << c.wavelength << " nm";
  }
}

TEST(KmzColors, SpectrumOutsideTheVisibleRangeIsBlack) {
  for (double w : {0.0, 379.9, 781.0, 1000.0}) {
    std::uint8_t r = 1, g = 1, b = 1;
    WavelengthToRGB(r, g, b, w);
    EXPECT_EQ(KmlColor(b, g, r), "FF000000") << w;
  }
  // Fractions beyond the range are held at its ends.
  std::uint8_t r = 0, g = 0, b = 0;
  ValueToRGB(r, g, b, -0.5);
  EXPECT_EQ(KmlColor(b, g, r), "FF610061");
  ValueToRGB(r, g, b, 1.5);
  EXPECT_EQ(KmlColor(b, g, r), "FF000061");
  EXPECT_EQ(SpectrumChannel(0, 1), 0);
  EXPECT_EQ(SpectrumChannel(1, 1), 255);
  EXPECT_EQ(SpectrumChannel(1, 0.3), 97);
}

TEST(KmzDocument, SegmentsAreColouredByTheirFirstPoint) {
  const std::string kml = BuildFlightKml(Texts(), 4, 4, FivePoints());
  // Point 4 ends the last segment only: its values take no part in the ranges,
  // so the segments go violet, 1/3, 2/3, dark red.
  for (const char* folder :
       {"Ground speed", "Air speed", "GPS Altitude", "Barometric Altitude", "Vario"}) {
    const std::vector<std::string> colors = FolderColors(kml, folder);
    ASSERT_EQ(colors.size(), 4u) << folder;
    EXPECT_EQ(colors.front(), "FF610061") << folder;
    EXPECT_EQ(colors.back(), "FF000061") << folder;
  }
  // The baro folder draws the barometric altitude, the others the GPS one.
  EXPECT_NE(kml.find("<coordinates>\n8.25,45.5,1000 8.251,45.501,1010\n</coordinates>"),
            std::string::npos);
  EXPECT_NE(kml.find("<coordinates>\n8.25,45.5,1010 8.251,45.501,1020\n</coordinates>"),
            std::string::npos);
  EXPECT_NE(kml.find("<name>2015-07-21 10:05:01 1020 m 1 m/s 20 km/h</name>"), std::string::npos);
}

TEST(KmzDocument, AirSpeedWithZeroIsPlainGreen) {
  TrackPointList points = FivePoints();
  points[2].AirSpeed = 0;
  const std::vector<std::string> colors =
      FolderColors(BuildFlightKml(Texts(), 4, 4, points), "Air speed");
  ASSERT_EQ(colors.size(), 4u);
  for (const std::string& c : colors) EXPECT_EQ(c, "FF00F500");
}

TEST(KmzDocument, TwoPointsDrawOneBlackSegmentPerFolder) {
  const TrackPointList points = {Point(0, 45.5, 8.25, 1010, 1000, 1.5, 20, 0),
                                 Point(60, 45.6, 8.35, 1100, 1090, 2.5, 30, 5)};
  const std::string kml = BuildFlightKml(Texts(), 60, 1, points);
  for (const char* folder : {"Ground speed", "GPS Altitude", "Barometric Altitude", "Vario"})
    EXPECT_EQ(FolderColors(kml, folder), std::vector<std::string>{"FF000000"}) << folder;
  EXPECT_EQ(FolderColors(kml, "Air speed"), std::vector<std::string>{"FF00F500"});
  EXPECT_EQ(Count(kml, "<gx:FlyTo>"), 1u);
  EXPECT_EQ(Between(kml, "<gx:duration>", "</gx:duration>"), "60.00");
  EXPECT_EQ(Between(kml, "<name>Air shadow</name>", "</Placemark>"),
            "\n<visibility>0</visibility>\n<styleUrl>#AirShadow</styleUrl>\n<LineString>\n"
            "<altitudeMode>absolute</altitudeMode>\n<tessellate>1</tessellate>\n"
            "<extrude>1</extrude>\n<coordinates>\n8.25,45.5,1010 8.35,45.6,1100 \n"
            "</coordinates>\n</LineString>\n");
  EXPECT_EQ(Between(kml, "<name>Ground shadow</name>", "<coordinates>"),
            "\n<visibility>1</visibility>\n<styleUrl>#GroundShadow</styleUrl>\n<LineString>\n"
            "<altitudeMode>clampToGround</altitudeMode>\n<tessellate>1</tessellate>\n"
            "<extrude>0</extrude>\n");
}

// The whole document of a two-point flight, line by line.
TEST(KmzDocument, TwoPointDocumentLineByLine) {
  const TrackPointList points = {Point(0, 45.5, 8.25, 1010, 1000, 1.5, 20, 0, 270),
                                 Point(60, 45.6, 8.35, 1100, 1090, 2.5, 30, 5, 275)};
  std::vector<std::string> want = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
      "xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
      "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">",
      "<Document>",
      "<name><![CDATA[ Kestrix Model: Vyr           version: Version: 2.05 SkyBench extended "
      "logbook ]]></name>",
      "<open>1</open>",
      "<description>",
      "<p>Kestrix SkyBench</p>",
      "<![CDATA[",
      "<hr/>",
      "<table border=\"0\" padding=\"2\" width=\"700\">",
      "<tr>",
      "<td bgcolor=\"#DDDDDD\">Date:</td>",
      "<td><b><font color=\"blue\">Start: 2015-07-21 10:05:00</font></b></td>",
      "</tr>",
      "</table>"};
  for (const char* label : {"Pilot:", "Glider type:", "Glider ID:"}) {
    want.insert(want.end(),
                {"<table border=\"0\" padding=\"2\" width=\"700\">", "<tr>",
                 std::string("<td bgcolor=\"#DDDDDD\">") + label + "</td>", "</tr>", "</table>"});
  }
  want.insert(want.end(),
              {"<hr/>", "<table border=\"0\" padding=\"2\" width=\"700\">", "<tr>",
               "<td bgcolor=\"#DDDDDD\">Points:</td>", "<td><b>1</b></td>", "</tr>", "</table>"});
  const auto table = [&](std::vector<std::vector<std::string>> rows) {
    want.insert(want.end(), {"<hr/>", "<table border=\"0\" padding=\"4\" width=\"700\">"});
    for (const auto& row : rows) {
      want.push_back("<tr>");
      for (std::size_t i = 0; i < row.size(); i += 2) {
        if (row[i].empty()) {
          want.insert(want.end(), {"<td></td>", "<td></td>"});
          continue;
        }
        want.push_back("<td bgcolor=\"#DDDDDD\">" + row[i] + "</td>");
        want.push_back("<td><b>" + row[i + 1] + "</b></td>");
      }
      want.push_back("</tr>");
    }
    want.push_back("</table>");
  };
  table({{"Start time:", "Start: 2015-07-21 10:05:00", "End time:", "Stop: 2015-07-21 10:05:04"},
         {"Duration:", "Duration: 00:00:04", "", ""}});
  table({{"Max barograph height:", "Max baro: 1040 m", "Min barograph height:", "Min baro: 1000 m"},
         {"Max GPS height:", "Max GPS: 1050 m", "Min GPS height:", "Min GPS: 1010 m"}});
  table({{"Max. air speed:", "Max IAS: 40 km/h", "Average air speed:", "AVG Air speed: 25.00 km/h"},
         {"Max. ground speed:", "Max speed: 40 km/h",
          "Average ground speed:", "AVG Gnd speed: 25.00 km/h"}});
  table({{"Max. vario:", "Max vario: 04.00 m/s", "Min. vario:", "Min vario: 00.00 m/s"}});
  want.insert(want.end(), {"<br>", "<br>", "]]>", "</description>"});
  for (const auto& [id, color, width] :
       {std::tuple<std::string, std::string, std::string>{"FlightStyle", "FF0000FF", "2"},
        {"GroundShadow", "FFFFFFFF", "1"},
        {"RiseStyle", "FF00FF00", "1"},
        {"AirShadow", "00000000", "1"}}) {
    want.insert(want.end(),
                {"<Style id=\"" + id + "\">", "<LineStyle>", "<color>" + color + "</color>",
                 "<width>" + width + "</width>", "</LineStyle>"});
    if (id == "AirShadow")
      want.insert(want.end(), {"<PolyStyle>", "<color>3F000000</color>", "</PolyStyle>"});
    want.push_back("</Style>");
  }
  want.insert(
      want.end(),
      {"<Style id=\"hideChildrens\">", "<ListStyle>",
       "<listItemType>checkHideChildren</listItemType>", "</ListStyle>", "</Style>",
       "<Style id=\"radioButton\">", "<ListStyle>", "<listItemType>radioFolder</listItemType>",
       "</ListStyle>", "</Style>", "<Folder>", "<name>Flight</name>", "<open>0</open>", "<Folder>",
       "<name>Views</name>", "<styleUrl>#radioButton</styleUrl>", "<open>1</open>"});
  // One segment per folder: a single value is black, air speed 0 plain green.
  for (const auto& [folder, color, alt] :
       {std::tuple<std::string, std::string, std::string>{"Ground speed", "FF000000",
                                                          "1010 8.35,45.6,1100"},
        {"Air speed", "FF00F500", "1010 8.35,45.6,1100"},
        {"GPS Altitude", "FF000000", "1010 8.35,45.6,1100"},
        {"Barometric Altitude", "FF000000", "1000 8.35,45.6,1090"},
        {"Vario", "FF000000", "1010 8.35,45.6,1100"}}) {
    want.insert(want.end(), {"<Folder>",
                             "<name>" + folder + "</name>",
                             "<visibility>1</visibility>",
                             "<Placemark>",
                             "<name>2015-07-21 10:05:00 1010 m 1.5 m/s 20 km/h</name>",
                             "<visibility>1</visibility>",
                             "<Style>",
                             "<ListStyle>",
                             "<listItemType>radioFolder</listItemType>",
                             "</ListStyle>",
                             "<LineStyle>",
                             "<color>" + color + "</color>",
                             "<width>2</width>",
                             "</LineStyle>",
                             "</Style>",
                             "<LineString>",
                             "<altitudeMode>absolute</altitudeMode>",
                             "<tessellate>1</tessellate>",
                             "<extrude>0</extrude>",
                             "<coordinates>",
                             "8.25,45.5," + alt,
                             "</coordinates>",
                             "</LineString>",
                             "</Placemark>",
                             "<styleUrl>#hideChildrens</styleUrl>",
                             "</Folder>"});
  }
  want.push_back("</Folder>");
  for (bool air : {true, false}) {
    want.insert(
        want.end(),
        {"<Placemark>", air ? "<name>Air shadow</name>" : "<name>Ground shadow</name>",
         air ? "<visibility>0</visibility>" : "<visibility>1</visibility>",
         air ? "<styleUrl>#AirShadow</styleUrl>" : "<styleUrl>#GroundShadow</styleUrl>",
         "<LineString>",
         air ? "<altitudeMode>absolute</altitudeMode>"
             : "<altitudeMode>clampToGround</altitudeMode>",
         "<tessellate>1</tessellate>", air ? "<extrude>1</extrude>" : "<extrude>0</extrude>",
         "<coordinates>", "8.25,45.5,1010 8.35,45.6,1100 ", "</coordinates>", "</LineString>",
         "</Placemark>"});
  }
  want.insert(want.end(), {"</Folder>",
                           "<gx:Tour>",
                           "<name>3D fligth replay (double click to start)</name>",
                           "<gx:Playlist>",
                           "<gx:FlyTo>",
                           "<gx:duration>60.00</gx:duration>",
                           "<gx:flyToMode>smooth</gx:flyToMode>",
                           "<Camera>",
                           "<longitude>8.25</longitude>",
                           "<latitude>45.5</latitude>",
                           "<altitude>1010</altitude>",
                           "<heading>270</heading>",
                           "<tilt>90</tilt>",
                           "<roll>0</roll>",
                           "<altitudeMode>absolute</altitudeMode>",
                           "</Camera>",
                           "</gx:FlyTo>",
                           "</gx:Playlist>",
                           "</gx:Tour>",
                           "</Document>",
                           "</kml>"});

  std::vector<std::string> got;
  std::istringstream in(BuildFlightKml(Texts(), 60, 1, points));
  for (std::string line; std::getline(in, line);) got.push_back(line);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

TEST(KmzDocument, OnePointGivesEmptyFoldersShadowsAndTour) {
  const std::string kml =
      BuildFlightKml(Texts(), 0, 0, {Point(0, 45.5, 8.25, 1010, 1000, 0, 10, 10)});
  EXPECT_EQ(Count(kml, "<Placemark>"), 2u);  // the two shadows
  EXPECT_EQ(Count(kml, "<Folder>"), 7u);
  EXPECT_NE(kml.find("<Folder>\n<name>Vario</name>\n<visibility>1</visibility>\n"
                     "<styleUrl>#hideChildrens</styleUrl>\n</Folder>\n</Folder>\n"),
            std::string::npos);
  EXPECT_EQ(Count(kml, "<coordinates>\n</coordinates>"), 2u);
  EXPECT_NE(kml.find("<gx:Playlist>\n</gx:Playlist>\n</gx:Tour>\n</Document>\n</kml>\n"),
            std::string::npos);
  EXPECT_EQ(kml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
  EXPECT_NE(kml.find("<name><![CDATA[ Kestrix Model: Vyr           version: Version: 2.05 "
                     "SkyBench extended logbook ]]></name>\n<open>1</open>\n<description>\n"
                     "<p>Kestrix SkyBench</p>\n<![CDATA[\n<hr/>\n"),
            std::string::npos);
}

TEST(KmzDocument, SummaryCellsCarryTheLabelTextsAndUnits) {
  const std::string kml = BuildFlightKml(Texts(), 4, 4, FivePoints());
  for (const char* cell :
       {"<td bgcolor=\"#DDDDDD\">Date:</td>\n<td><b><font color=\"blue\">Start: 2015-07-21 "
        "10:05:00</font></b></td>\n</tr>",
        "<td bgcolor=\"#DDDDDD\">Points:</td>\n<td><b>4</b></td>",
        "<td bgcolor=\"#DDDDDD\">Duration:</td>\n<td><b>Duration: 00:00:04</b></td>\n<td></td>\n"
        "<td></td>\n</tr>",
        "<td bgcolor=\"#DDDDDD\">Min GPS height:</td>\n<td><b>Min GPS: 1010 m</b></td>",
        "<td bgcolor=\"#DDDDDD\">Average ground speed:</td>\n<td><b>AVG Gnd speed: 25.00 "
        "km/h</b></td>",
        "<td bgcolor=\"#DDDDDD\">Min. vario:</td>\n<td><b>Min vario: 00.00 m/s</b></td>\n</tr>\n"
        "</table>\n<br>\n<br>\n]]>\n</description>"})
    EXPECT_NE(kml.find(cell), std::string::npos) << cell;
  EXPECT_EQ(Count(kml, "<table border=\"0\" padding=\"2\" width=\"700\">"), 5u);
  EXPECT_EQ(Count(kml, "<table border=\"0\" padding=\"4\" width=\"700\">"), 4u);
}

TEST(KmzDocument, TourStepIsTheDurationPerPoint) {
  const std::string kml = BuildFlightKml(Texts(), 100, 3, FivePoints());
  EXPECT_EQ(Count(kml, "<gx:duration>33.33</gx:duration>"), 4u);
  EXPECT_NE(kml.find("<Camera>\n<longitude>8.253</longitude>\n<latitude>45.503</latitude>\n"
                     "<altitude>1040</altitude>\n<heading>93</heading>\n<tilt>90</tilt>\n"),
            std::string::npos);
  // A point count of 0 has no step time to divide out.
  EXPECT_EQ(Count(BuildFlightKml(Texts(), 100, 0, FivePoints()), "<gx:duration>0.00</"), 4u);
}

TEST(KmzDocument, NumbersNeverUseExponents) {
  TrackPointList points = FivePoints();
  points[0].Lat = 1e-9;
  points[0].Lon = -2.5e-7;
  points[1].Lat = -89.99999999999;
  points[1].Lon = 179.123456789012345;
  points[2].Vario = 1e-12;
  const std::string kml = BuildFlightKml(Texts(), 4, 4, points);
  EXPECT_FALSE(std::regex_search(kml, std::regex("[0-9.][eE][-+]?[0-9]"))) << "exponent found";
  EXPECT_NE(kml.find("-0.00000025,0.000000001,"), std::string::npos);
}

TEST(KmzDocument, InstrumentTextsCannotBreakTheDocument) {
  KmzTexts texts = Texts();
  texts[kKmzModel] = "Vyr]]><x>\x01\xFF";
  texts[kKmzFirmwareVersion] = std::string("2\0\0\0", 4);
  texts[kKmzMaxBaro] = "<script>&\"'</script>]]>";
  texts[kKmzMinVario] = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xED\xA0\x80 \xEF\xBF\xBF \xC3";
  const std::string kml = BuildFlightKml(texts, 4, 4, FivePoints());
  EXPECT_NE(kml.find("<name><![CDATA[ Kestrix Vyr]]]]><![CDATA[><x> \xEF\xBF\xBD version: 2    "
                     "SkyBench extended logbook ]]></name>"),
            std::string::npos);
  EXPECT_NE(kml.find("<td><b>&lt;script&gt;&amp;&quot;&#39;&lt;/script&gt;]]&gt; m</b></td>"),
            std::string::npos);
  // Valid UTF-8 stays; a surrogate, U+FFFF and a cut sequence are replaced.
  EXPECT_NE(kml.find("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
                     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD m/s"),
            std::string::npos);
  EXPECT_EQ(kml.find('\0'), std::string::npos);
}

TEST_F(KmzLogbookTest, ArchiveHoldsOnlyTheDocument) {
  const TrackPointList points = FivePoints();
  ASSERT_TRUE(SaveKmzFlight(Path("flight.kmz"), Texts(), 4, 4, points));
  std::string kml;
  EXPECT_EQ(Entries(Path("flight.kmz"), kml), std::vector<std::string>{"flight.kml"});
  EXPECT_EQ(kml, BuildFlightKml(Texts(), 4, 4, points));
  // Nothing else is left in the folder: no "~temp.kml", no temporary archive.
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir_)) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"flight.kmz"});
}

TEST_F(KmzLogbookTest, IndependentReadersAcceptTheDocument) {
  TrackPointList points;
  for (int i = 0; i < 200; ++i)
    points.push_back(Point(i, 45.5 + i * 1e-4, 8.25 - i * 2e-4, 1000 + i, 990 + i,
                           std::sin(i / 5.0) * 3, i % 60, i % 7 ? 25 : 0, i % 360));
  KmzTexts texts = Texts();
  texts[kKmzModel] = "Vyr]]>\xFE";
  texts[kKmzMaxBaro] = "<b>&";
  ASSERT_TRUE(SaveKmzFlight(Path("flight.kmz"), texts, 199, 199, points));
  std::string kml;
  Entries(Path("flight.kmz"), kml);
  WriteFileAtomic(Path("flight.kml"), kml);
  EXPECT_EQ(RunTool({"xmllint", "--noout", Path("flight.kml")}, Path("xmllint.log")), 0)
      << ReadWholeFile(Path("xmllint.log"));
  const long rows = test::GpsbabelTrackPoints("kml", Path("flight.kml"), dir_.string());
  ASSERT_GE(rows, 0) << ReadWholeFile(Path("gpsbabel.log"));
  // Five folders of one two-point line per segment, and two shadows that hold
  // both ends of every segment.
  EXPECT_EQ(rows, 14 * static_cast<long>(points.size() - 1));
}

// A disk that fills up while the archive is written: the save fails, the
// previous archive stays as it was and no temporary file is left.
TEST_F(KmzLogbookTest, ASaveThatFailsPartWayKeepsThePreviousArchive) {
  MemoryStream image(ReadWholeFile(std::string(SKYBENCH_SOURCE_DIR) +
                                   "/fuzz/seeds/flight_image/short_records_two_blocks.kxf"));
  TrackPointList track;
  int errors = 0;
  const FlightStats stats = DecodeFlightImage(image, track, errors);
  const KmzTexts texts = test::LogbookTexts(stats);
  WriteFileAtomic(Path("flight.kmz"), "previous");
  {
    test::FileSizeLimit limit(16 * 1024);
    try {
      SaveKmzFlight(Path("flight.kmz"), texts, stats.Duration, stats.PointCount, track);
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(Path("flight.kmz")), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ReadWholeFile(Path("flight.kmz")), "previous");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  // With room again the same flight is saved.
  ASSERT_TRUE(SaveKmzFlight(Path("flight.kmz"), texts, stats.Duration, stats.PointCount, track));
  std::string kml;
  EXPECT_EQ(Entries(Path("flight.kmz"), kml), std::vector<std::string>{"flight.kml"});
  EXPECT_EQ(kml.size(), 983751u);
}

TEST_F(KmzLogbookTest, TooFewPointsWriteNothing) {
  EXPECT_FALSE(SaveKmzFlight(Path("none.kmz"), Texts(), 0, 0, {}));
  EXPECT_FALSE(SaveKmzFlight(Path("one.kmz"), Texts(), 0, 0, {Point(0, 45, 8, 0, 0, 0, 0, 0)}));
  WriteFileAtomic(Path("old.kmz"), "previous");
  EXPECT_FALSE(SaveKmzFlight(Path("old.kmz"), Texts(), 0, 0, {}));
  EXPECT_EQ(ReadWholeFile(Path("old.kmz")), "previous");
  EXPECT_FALSE(FileExists(Path("none.kmz")));
  EXPECT_FALSE(FileExists(Path("one.kmz")));
}

TEST_F(KmzLogbookTest, TargetIsReplacedWhole) {
  WriteFileAtomic(Path("flight.kmz"), std::string(100000, 'x'));
  ASSERT_TRUE(SaveKmzFlight(Path("flight.kmz"), Texts(), 4, 4, FivePoints()));
  std::string kml;
  EXPECT_EQ(Entries(Path("flight.kmz"), kml).size(), 1u);
  EXPECT_EQ(ReadWholeFile(Path("flight.kmz")).find("xxxx"), std::string::npos);
  // A folder that does not exist: an error, and no file appears anywhere.
  EXPECT_THROW(SaveKmzFlight(Path("missing/flight.kmz"), Texts(), 4, 4, FivePoints()), FileError);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace sky
