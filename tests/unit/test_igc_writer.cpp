#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;

#include "data/Coordinates.h"
#include "data/EmbeddedResources.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/IgcSigner.h"
#include "formats/IgcWriter.h"
#include "tests/support/RunTool.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

using test::RunTool;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  EXPECT_EQ(from, text.size()) << "text does not end with CR LF";
  return lines;
}

TGPSPoint Point(DateTime utc, double lat, double lon, int baro, int gps, int sats, int gnd, int air,
                double vario) {
  TGPSPoint p;
  p.Sats = sats;
  p.UTC = utc;
  p.Lat = lat;
  p.Lon = lon;
  p.IgcLat = FormatIgcCoord(kLatitude, lat);
  p.IgcLon = FormatIgcCoord(kLongitude, lon);
  p.AltBaro = baro;
  p.AltGPS = gps;
  p.Vario = vario;
  p.AirSpeed = static_cast<std::uint8_t>(air);
  p.GndSpeed = static_cast<std::uint8_t>(gnd);
  return p;
}

// A climb and glide over the Alps: 600 points, one every 2 s, with negative
// GPS altitudes at the start, sinking and climbing varios, both hemispheres.
TrackPointList RealisticFlight(std::size_t count = 600) {
  TrackPointList points;
  const DateTime start = DateTime::FromParts(2015, 7, 21, 10, 5, 33);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i);
    points.push_back(Point(start + static_cast<std::int64_t>(2 * i), 45.9 + 0.001 * std::sin(t / 9),
                           (i < count / 2 ? 7.3 : -0.4) + 0.0007 * t, 40 + static_cast<int>(i) * 3,
                           -15 + static_cast<int>(i) * 3, 3 + 2 * static_cast<int>(i % 8),
                           static_cast<int>(i % 90), i % 3 ? 30 : 0,
                           std::round(40 * std::sin(t / 7)) / 10));
  }
  return points;
}

IgcHeader Header() {
  return IgcHeader{"Anna Rossi", "Ozone", "D12", "Vyr          ", "00123", "2.05"};
}

// A throwaway key pair, made for the test run: PKCS #8 encrypted private key
// and the public key, both as PEM files in the sandbox.
class IgcWriterTest : public ::testing::Test {
 protected:
  static constexpr const char* kPassphrase = "t3stPa55";

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "skybench-igc-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    EVP_PKEY* pkey = EVP_RSA_gen(512);
    ASSERT_NE(pkey, nullptr);
    BIO* priv = BIO_new(BIO_s_mem());
    BIO* pub = BIO_new(BIO_s_mem());
    ASSERT_EQ(PEM_write_bio_PrivateKey(priv, pkey, EVP_aes_256_cbc(), nullptr, 0, nullptr,
                                       const_cast<char*>(kPassphrase)),
              1);
    ASSERT_EQ(PEM_write_bio_PUBKEY(pub, pkey), 1);
    key_.pemText = BioText(priv);
    key_.passphrase = kPassphrase;
    publicPem_ = BioText(pub);
    BIO_free(priv);
    BIO_free(pub);
    EVP_PKEY_free(pkey);
    WriteFileAtomic(Path("key.pem"), key_.pemText);
    WriteFileAtomic(Path("pub.pem"), publicPem_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Checks the G records of an IGC text with the openssl tool: the SHA-1 of
  // everything before them, and the signature bytes put back in order.
  bool VerifiedByOpenssl(const std::string& igc, const std::string& publicKeyPath) {
    const std::size_t g = igc.find("\r\nG");
    if (g == std::string::npos) return false;
    const std::string signedText = igc.substr(0, g + 2);
    std::string hex;
    for (const std::string& line : Lines(igc.substr(g + 2))) {
      EXPECT_EQ(line.size(), 33u);
      EXPECT_EQ(line[0], 'G');
      hex += line.substr(1);
    }
    EXPECT_EQ(hex.size(), 128u);
    std::string signature;
    for (std::size_t i = hex.size(); i >= 2; i -= 2)
      signature += static_cast<char>(std::stoi(hex.substr(i - 2, 2), nullptr, 16));
    WriteFileAtomic(Path("signed.txt"), signedText);
    WriteFileAtomic(Path("sig.bin"), signature);
    if (RunTool(
            {"openssl", "dgst", "-sha1", "-binary", "-out", Path("digest.bin"), Path("signed.txt")},
            Path("dgst.log")) != 0)
      return false;
    return RunTool(
               {"openssl", "pkeyutl", "-verify", "-pubin", "-inkey", publicKeyPath, "-pkeyopt",
                "rsa_padding_mode:pkcs1", "-in", Path("digest.bin"), "-sigfile", Path("sig.bin")},
               Path("verify.log")) == 0;
  }

  fs::path dir_;
  IgcSigningKey key_;
  std::string publicPem_;
};

TEST(IgcBRecord, GoldenRecord) {
  const TGPSPoint p =
      Point(DateTime::FromParts(2015, 7, 21, 12, 34, 56), 45.5, 8.25, 1234, -12, 7, 35, 0, -1.5);
  EXPECT_EQ(IgcBRecord(p), "B1234564530000N00815000EA01234-001207035000-015");
  EXPECT_EQ(IgcBRecord(p).size(), 47u);
}

TEST(IgcBRecord, FieldFormats) {
  struct Case {
    int baro, gps, sats, gnd, air;
    double vario;
    const char* tail;  // bytes 26-47, blanks between the fields
  };
  const Case cases[] = {
      {0, 0, 3, 0, 0, 0.04, "00000 00000 03 000 000 +000"},  // rounded after x 10
      {0, 0, 3, 0, 0, 0.06, "00000 00000 03 000 000 +001"},
      {0, 0, 3, 0, 0, -0.04, "00000 00000 03 000 000 +000"},  // zero takes the plus form
      {0, 0, 3, 0, 0, -0.06, "00000 00000 03 000 000 -001"},
      {-1, -999, 17, 255, 99, 12.3, "-0001 -0999 17 255 099 +123"},
      {4810, 4795, 9, 120, 45, -20.0, "04810 04795 09 120 045 -200"},
  };
  for (const Case& c : cases) {
    TGPSPoint p = Point(DateTime::FromParts(2020, 1, 2, 3, 4, 5), 1, 1, c.baro, c.gps, c.sats,
                        c.gnd, c.air, c.vario);
    std::string tail = c.tail;
    std::erase(tail, ' ');
    EXPECT_EQ(IgcBRecord(p).substr(25), tail) << c.vario;
  }
  // Filling never cuts: a wider value lengthens the record.
  TGPSPoint wide = Point(DateTime::FromParts(2020, 1, 2), 1, 1, 123456, -12345, 7, 0, 0, 0);
  EXPECT_EQ(IgcBRecord(wide).substr(25, 12), "123456-12345");
}

TEST_F(IgcWriterTest, HeaderAndLogbookLinesAreExact) {
  const TrackPointList points = RealisticFlight(5);
  const std::string igc =
      BuildSignedIgc(points, Header(), key_, DateTime::FromParts(2016, 2, 29, 23, 59, 58));
  const std::vector<std::string> lines = Lines(igc);
  const std::vector<std::string> header = {
      "AXKX000Kestrix Vyr           s/n:00123",
      "HFDTE210715",
      "HFFXA100",
      "HFPLTPILOTINCHARGE:Anna Rossi",
      "HFCM2CREW2:",
      "HFGTYGLIDERTYPE:Ozone",
      "HFGIDGLIDERID:D12",
      "HFDTM100DATUM:WGS-1984",
      "HFRFWFIRMWAREVERSION:2.05",
      "HFRHWHARDWAREVERSION:Kestrix series T",
      "HFGPS:KESTRIX,series T,20,10000",
      "HFPRSPRESSALTSENSOR:KESTRIX,series T,10000",
      "HFFTYFRTYPE:Kestrix Vyr          ",
      "I043637SIU3840GSP4143IAS4447VAR",
  };
  ASSERT_EQ(lines.size(), header.size() + 5 + 2 + 4);
  for (std::size_t i = 0; i < header.size(); ++i) EXPECT_EQ(lines[i], header[i]);
  // The five fixes of RealisticFlight(5), worked out from its formulas: 2 s
  // apart from 10:05:33; latitude 45.9 + 0.001 sin(i / 9), whose minutes
  // (0.9 x 60) come to 53.99999... in double precision and are truncated;
  // longitude 7.3 + 0.0007 i, then -0.4 + 0.0007 i from the middle on;
  // altitudes 40 + 3i and -15 + 3i; 3 + 2i satellites; ground speed i; air
  // speed 0 or 30; vario round(40 sin(i / 7)) / 10.
  const std::vector<std::string> fixes = {
      "B1005334553999N00717999EA00040-001503000000+000",
      "B1005354554006N00718041EA00043-001205001030+006",
      "B1005374554013N00023916WA00046-000907002030+011",
      "B1005394554019N00023874WA00049-000609003000+017",
      "B1005414554025N00023832WA00052-000311004030+022",
  };
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[14 + i], fixes[i]) << i;
  EXPECT_EQ(lines[19], "LXKX SkyBench Ver.:  2.1.1 Mac OSx");
  EXPECT_EQ(lines[20], "LXKX Downloaded 2016-02-29 23:59:58");
  for (std::size_t i = 21; i < 25; ++i) EXPECT_EQ(lines[i].size(), 33u);
}

TEST_F(IgcWriterTest, EmptyTextsAndControlCharactersKeepOneRecordPerLine) {
  IgcHeader header{"", "", "", "Vyr\0\0"s, "1\r\n2", "2.05"};
  const std::vector<std::string> lines =
      Lines(BuildSignedIgc(RealisticFlight(2), header, key_, DateTime::FromParts(2020, 1, 1)));
  EXPECT_EQ(lines[0], "AXKX000Kestrix Vyr   s/n:1  2");
  EXPECT_EQ(lines[3], "HFPLTPILOTINCHARGE:");
  EXPECT_EQ(lines[5], "HFGTYGLIDERTYPE:");
  EXPECT_EQ(lines[6], "HFGIDGLIDERID:");
  EXPECT_EQ(lines.size(), 14u + 2 + 2 + 4);
}

TEST_F(IgcWriterTest, EveryPointIsOneRecordOf47Characters) {
  const TrackPointList points = RealisticFlight();
  const std::vector<std::string> lines =
      Lines(BuildSignedIgc(points, Header(), key_, DateTime::FromParts(2020, 1, 1)));
  std::size_t records = 0;
  for (const std::string& line : lines) {
    if (line[0] != 'B') continue;
    EXPECT_EQ(line.size(), 47u) << line;
    ++records;
  }
  EXPECT_EQ(records, points.size());
}

TEST_F(IgcWriterTest, SignatureVerifiesWithThePublicKey) {
  SaveIgcFlight(Path("flight.igc"), RealisticFlight(), Header(), key_);
  const std::string igc = ReadWholeFile(Path("flight.igc"));
  EXPECT_TRUE(VerifiedByOpenssl(igc, Path("pub.pem")));

  // A changed fix no longer verifies: the check can fail.
  std::string tampered = igc;
  tampered[tampered.find("\r\nB") + 10] ^= 1;
  EXPECT_FALSE(VerifiedByOpenssl(tampered, Path("pub.pem")));
}

TEST_F(IgcWriterTest, SavingTwiceDiffersInTheDownloadTimeAndSignature) {
  const TrackPointList points = RealisticFlight(50);
  const std::string a = BuildSignedIgc(points, Header(), key_, DateTime::FromParts(2020, 1, 1));
  const std::string b = BuildSignedIgc(points, Header(), key_, DateTime::FromParts(2020, 1, 2));
  const std::size_t la = a.find("LXKX Downloaded"), lb = b.find("LXKX Downloaded");
  ASSERT_EQ(la, lb);
  EXPECT_EQ(a.substr(0, la), b.substr(0, lb));
  EXPECT_NE(a.substr(a.find("\r\nG")), b.substr(b.find("\r\nG")));
}

TEST_F(IgcWriterTest, GpsbabelReadsEveryFix) {
  const TrackPointList points = RealisticFlight();
  SaveIgcFlight(Path("flight.igc"), points, Header(), key_);
  const long rows = test::GpsbabelTrackPoints("igc", Path("flight.igc"), dir_.string());
  ASSERT_GE(rows, 0) << ReadWholeFile(Path("gpsbabel.log"));
  // gpsbabel makes two tracks of the fixes: pressure and GNSS altitude.
  EXPECT_EQ(rows, 2 * static_cast<long>(points.size()));
}

TEST_F(IgcWriterTest, FlightWithoutPointsIsRefusedAndNothingWritten) {
  try {
    SaveIgcFlight(Path("empty.igc"), {}, Header(), key_);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "The flight has no points to export.");
  }
  EXPECT_FALSE(FileExists(Path("empty.igc")));
}

TEST_F(IgcWriterTest, WrongPassphraseGivesAnErrorWithoutThePassphrase) {
  const std::string wrong = "Wr0ngSecret";
  try {
    LoadIgcSigningKey(Path("key.pem"), wrong);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()).find(wrong), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("passphrase is wrong"), std::string::npos) << e.what();
  }
  // The previous file survives a failed save.
  WriteFileAtomic(Path("flight.igc"), "old");
  IgcSigningKey bad = key_;
  bad.passphrase = wrong;
  try {
    SaveIgcFlight(Path("flight.igc"), RealisticFlight(3), Header(), bad);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()).find(wrong), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadWholeFile(Path("flight.igc")), "old");
}

TEST_F(IgcWriterTest, KeyFilesThatCannotSign) {
  EXPECT_THROW(LoadIgcSigningKey(Path("missing.pem"), kPassphrase), FileError);
  EXPECT_THROW(LoadIgcSigningKey(Path("pub.pem"), kPassphrase), FileError);
  WriteFileAtomic(Path("junk.pem"), "-----BEGIN ENCRYPTED PRIVATE KEY-----\nAAAA\n");
  EXPECT_THROW(LoadIgcSigningKey(Path("junk.pem"), kPassphrase), FileError);
  WriteFileAtomic(Path("huge.pem"), key_.pemText + std::string(1 << 20, '\n'));
  EXPECT_THROW(LoadIgcSigningKey(Path("huge.pem"), kPassphrase), FileError);
  const IgcSigningKey loaded = LoadIgcSigningKey(Path("key.pem"), kPassphrase);
  EXPECT_EQ(SignIgcText("x", loaded).size(), 64u);
}

TEST_F(IgcWriterTest, BuiltInKeyLoadsAndSigns) {
  const IgcSigningKey key = DefaultIgcSigningKey();
  EXPECT_EQ(key.passphrase, kDefaultIgcKeyPassphrase);
  EXPECT_NE(key.pemText.find("ENCRYPTED PRIVATE KEY"), std::string::npos);
  EXPECT_NO_THROW(CheckIgcSigningKey(key));
  const std::string_view pub = EmbeddedResource(kIgcPublicKeyResource);
  ASSERT_FALSE(pub.empty());
  WriteFileAtomic(Path("builtin.pub.pem"), pub);
  const std::string igc =
      BuildSignedIgc(RealisticFlight(20), Header(), key, DateTime::FromParts(2021, 6, 1, 9));
  EXPECT_TRUE(VerifiedByOpenssl(igc, Path("builtin.pub.pem")));
  // The built-in key does not verify against the throwaway one's public key.
  EXPECT_FALSE(VerifiedByOpenssl(igc, Path("pub.pem")));
}

TEST(IgcSecurityRecords, LeastSignificantByteFirst) {
  std::vector<std::uint8_t> signature(64);
  for (std::size_t i = 0; i < signature.size(); ++i) signature[i] = static_cast<std::uint8_t>(i);
  const std::string records = IgcSecurityRecords(signature);
  ASSERT_EQ(records.size(), 4u * 35);
  EXPECT_EQ(records.substr(0, 35), "G3F3E3D3C3B3A39383736353433323130\r\n");
  EXPECT_EQ(records.substr(105, 35), "G0F0E0D0C0B0A09080706050403020100\r\n");
}

}  // namespace
}  // namespace sky
