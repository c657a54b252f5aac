/*
 * Tests the configuration file format: the image bytes followed by the 16-byte MD5 digest of the
 * image's upper-case hex text. A fixture gives each test a private temporary directory and removes
 * it afterwards. Expected digests come from the openssl command, so the format is checked against
 * an outside implementation. The tests cover saving and loading, corrupted bytes, short files and
 * images, a seed file written elsewhere, and decoding a saved image.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "data/ConfigImageCodec.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/MapConfigEditor.h"
#include "data/MemoryMap.h"
#include "formats/ConfigFile.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// ExpectRefused requires every refusal to carry exactly this message.
const char* const kCorrupted = "Error on configuration file load. Configuration file corrupted";

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer is passed writable and
    // afterwards taken as the directory path.
    std::string tmpl = (fs::temp_directory_path() / "skybench-kxc-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// The image's upper- or lower-case hexadecimal text, written here on its own.
std::string HexText(const std::string& bytes, bool upper) {
  std::string out;
  char pair[3];
  for (unsigned char b : bytes) {
    // Two hex digits per byte; pair also holds the terminator.
    std::snprintf(pair, sizeof pair, upper ? "%02X" : "%02x", b);
    out += pair;
  }
  return out;
}

// Raw MD5 of a text by the openssl command, independent of our code.
std::string OpensslMd5(const fs::path& dir, const std::string& text) {
  const fs::path in = dir / "digest-input";
  WriteFileAtomic(in.string(), text);
  // The text goes through a file redirected into openssl, and -binary makes the output the 16 raw
  // digest bytes; if popen fails, an empty string is returned.
  const std::string cmd = "openssl dgst -md5 -binary < '" + in.string() + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[64];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Passes only when parsing throws FileError with the corrupted-file message; acceptance adds a
// failure, and any other exception escapes the helper.
void ExpectRefused(const std::string& fileBytes, const std::string& what) {
  try {
    ParseConfigFile(fileBytes);
    ADD_FAILURE() << what << ": accepted";
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), kCorrupted) << what;
  }
}

TEST_F(ConfigFileTest, SaveThenLoadGivesTheImage) {
  const MemoryStream image(RandomBytes(ConfigReadLength, 1));
  const std::string path = Path("CF-test.kxc");
  SaveConfigFile(path, image);
  // The 16 extra bytes are the digest.
  EXPECT_EQ(fs::file_size(path), ConfigReadLength + 16);
  EXPECT_EQ(LoadConfigFile(path), image.Bytes());

  // Saving again replaces the file.
  const MemoryStream other(RandomBytes(300, 2));
  SaveConfigFile(path, other);
  EXPECT_EQ(LoadConfigFile(path), other.Bytes());
  EXPECT_THROW(LoadConfigFile(Path("missing.kxc")), FileError);
}

TEST_F(ConfigFileTest, DigestIsMd5OfTheUpperCaseHexText) {
  for (std::size_t n : {std::size_t{274}, std::size_t{300}, std::size_t{510}}) {
    SCOPED_TRACE(n);
    const std::string image = RandomBytes(n, static_cast<unsigned>(n));
    const std::string digest = OpensslMd5(dir_, HexText(image, true));
    ASSERT_EQ(digest.size(), 16u);
    // A file made from the format description alone loads...
    EXPECT_EQ(ParseConfigFile(image + digest), image);
    // ...and is what we write.
    EXPECT_EQ(ConfigFileBytes(MemoryStream(image)), image + digest);
    // A digest of the raw bytes or of lower-case text is not the format.
    ExpectRefused(image + OpensslMd5(dir_, image), "digest of the raw bytes");
    ExpectRefused(image + OpensslMd5(dir_, HexText(image, false)), "digest of lower-case text");
  }
}

// Flipping the lowest bit, the highest bit or every bit of any byte, whether in the image or in
// the digest, must be refused, as must cutting or appending one byte.
TEST_F(ConfigFileTest, EveryFlippedByteIsRefused) {
  const std::string file = ConfigFileBytes(MemoryStream(RandomBytes(ConfigReadLength, 5)));
  ASSERT_EQ(ParseConfigFile(file).size(), ConfigReadLength);
  for (std::size_t i = 0; i < file.size(); ++i) {
    for (unsigned char mask : {0x01, 0x80, 0xFF}) {
      std::string bad = file;
      bad[i] = static_cast<char>(bad[i] ^ mask);
      ExpectRefused(bad, "byte " + std::to_string(i) + " mask " + std::to_string(mask));
    }
  }
  ExpectRefused(file.substr(0, file.size() - 1), "last byte cut");
  ExpectRefused(file + '\0', "byte appended");
}

TEST_F(ConfigFileTest, ShortFilesAndShortImagesAreRefused) {
  // Files under 16 bytes cannot hold a digest; even with a correct digest, images shorter than
  // ConfigParamEnd are refused, while one of exactly ConfigParamEnd bytes loads.
  for (std::size_t n : {0, 1, 15})
    ExpectRefused(std::string(n, '\0'), std::to_string(n) + " bytes");
  // A well-formed file whose image cannot hold every parameter.
  for (std::size_t n : {0, 1, 100, 273}) {
    const std::string image = RandomBytes(n, 9);
    ExpectRefused(image + OpensslMd5(dir_, HexText(image, true)),
                  "image of " + std::to_string(n) + " bytes");
  }
  const std::string image = RandomBytes(ConfigParamEnd, 9);
  EXPECT_EQ(ParseConfigFile(ConfigFileBytes(MemoryStream(image))), image);
}

// A file written by Python's hashlib from the format description.
TEST_F(ConfigFileTest, ReadsAFileWrittenElsewhere) {
  // A seed file from the fuzz corpus, decoded in feet.
  const std::string image =
      LoadConfigFile(std::string(SKYBENCH_SOURCE_DIR) + "/fuzz/seeds/config_file/vyr-510.kxc");
  ASSERT_EQ(image.size(), ConfigReadLength);
  MapConfigEditor shown(1);
  DecodeConfigImage(MemoryStream(image), shown, 1);
  EXPECT_NEAR(shown.GetValue("VDN"), 8.20, 1e-9);
  EXPECT_EQ(shown.GetValue("UTCO"), -2.0);
  EXPECT_EQ(shown.GetItemIndex("LANG"), 13);
  EXPECT_EQ(shown.GetText("P1"), "0905.1599.0833");
  EXPECT_EQ(shown.GetText("PILO"), "ABCD  ");
  EXPECT_EQ(shown.GetText("GID"), "      ");
}

TEST_F(ConfigFileTest, LoadedImageShowsItsValues) {
  MapConfigEditor editor;
  editor.SetValue("CTRS", 61);
  editor.SetText("PILO", "MARIO");
  MemoryStream image = NewConfigImage();
  EncodeConfigImage(image, editor, 0);
  const std::string path = Path("values.kxc");
  SaveConfigFile(path, image);

  // The loaded bytes: CTRS 61 high byte first at 26, the padded name at 32.
  const std::string loaded = LoadConfigFile(path);
  // 61 is 0x003D, and "MARIO" is padded to six characters by the encode.
  EXPECT_EQ(loaded.substr(26, 2), std::string("\x00\x3D", 2));
  EXPECT_EQ(loaded.substr(32, 6), "MARIO ");
  MapConfigEditor shown;
  DecodeConfigImage(MemoryStream(loaded), shown, 0);
  EXPECT_EQ(shown.GetValue("CTRS"), 61.0);
  EXPECT_EQ(shown.GetText("PILO"), "MARIO ");
}

}  // namespace
}  // namespace sky
