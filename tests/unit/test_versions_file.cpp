/*
 * Checks how a versions text is read: a [Kestrix] section holding VyrFirmware and SkyBench keys,
 * taken from a string or from a file, and the comparison that decides whether a remote version is
 * newer. One case table drives both IsVersionsText and ParseVersionsText, so each row states what
 * the recognizer and the parser must agree on. Every row that is not recognized must also parse to
 * two empty values. ReadVersionsFile is checked before and after the file exists, and
 * IsNewerVersion by its own row table.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/FileIO.h"
#include "formats/VersionsFile.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

// One row of the table: whether the text counts as a versions text, and the two values
// ParseVersionsText must return, empty when the key is absent or has no value.
struct VersionsCase {
  const char* name;
  const char* text;
  bool isVersions;
  const char* firmware;
  const char* program;
};

const VersionsCase kCases[] = {
    {"both keys", "[Kestrix]\nVyrFirmware=1.24\nSkyBench=2.1.2\n", true, "1.24", "2.1.2"},
    {"CR LF lines", "[Kestrix]\r\nVyrFirmware=1.24\r\nSkyBench=2.1.2\r\n", true, "1.24", "2.1.2"},
    {"keys in any letter case", "[kestrix]\nVYRFIRMWARE=1.3\nskybench=3\n", true, "1.3", "3"},
    {"blanks around values", "[Kestrix]\nVyrFirmware =  1.24\t\nSkyBench= 2.2 \n", true, "1.24",
     "2.2"},
    {"firmware only", "[Kestrix]\nVyrFirmware=1.24\n", true, "1.24", ""},
    {"program only", "[Kestrix]\nSkyBench=2.1.2\n", true, "", "2.1.2"},
    {"empty values", "[Kestrix]\nVyrFirmware=\nSkyBench=\n", true, "", ""},
    {"keys of another section", "[Other]\nVyrFirmware=1.24\nSkyBench=2.1.2\n", false, "", ""},
    {"keys before any section", "VyrFirmware=1.24\nSkyBench=2.1.2\n", false, "", ""},
    {"section without the keys", "[Kestrix]\nOther=1\n", false, "", ""},
    {"an HTML page", "<html><body>Please log in</body></html>\n", false, "", ""},
    {"empty text", "", false, "", ""},
};

TEST(VersionsFile, TextsReadAsTheirSectionSays) {
  for (const VersionsCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Recognition needs a Kestrix section, in any letter case, holding at least one of the two
    // keys, even with an empty value; the same keys before any section or under another section do
    // not count.
    EXPECT_EQ(IsVersionsText(c.text), c.isVersions);
    const VersionsInfo info = ParseVersionsText(c.text);
    EXPECT_EQ(info.Firmware, c.firmware);
    EXPECT_EQ(info.Program, c.program);
  }
}

TEST(VersionsFile, AMissingFileReadsAsEmpty) {
  test::TempDir dir;
  // A file that does not exist yet reads as two empty values, not as a failure.
  const VersionsInfo none = ReadVersionsFile(dir.Path() + "/kestrix.inf");
  EXPECT_EQ(none.Firmware, "");
  EXPECT_EQ(none.Program, "");
  // The same path is written and read again, so the second read must see the new text.
  WriteFileAtomic(dir.Path() + "/kestrix.inf", "[Kestrix]\nVyrFirmware=1.24\nSkyBench=2.1.2\n");
  const VersionsInfo read = ReadVersionsFile(dir.Path() + "/kestrix.inf");
  EXPECT_EQ(read.Firmware, "1.24");
  EXPECT_EQ(read.Program, "2.1.2");
}

// Character-code comparison: a longer text with the same start is newer.
TEST(VersionsFile, NewerVersionsCompareAsTexts) {
  struct Row {
    const char* own;
    const char* remote;
    bool newer;
  };
  // Worked cases: "2.1.10" beats "2.1.1" because it is longer with the same start, while "10.0"
  // loses because '1' is below '2'; an empty remote is not newer, and any remote beats an empty
  // own version.
  const Row rows[] = {
      {"2.1.1", "2.1.10", true}, {"2.1.1", "2.1.1", false}, {"2.1.1", "2.1.0", false},
      {"2.1.1", "10.0", false},  {"2.1.1", "", false},      {"2.1.1", "2.1", false},
      {"2.1.1", "2.2", true},    {"2.1.1", "3", true},      {"1.23", "1.24", true},
      {"1.23", "1.2", false},    {"", "0", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.own) + " / " + r.remote);
    EXPECT_EQ(IsNewerVersion(r.own, r.remote), r.newer);
  }
  // Character codes above 127 count as larger, not as negative.
  EXPECT_TRUE(IsNewerVersion("2.1.1", "2.1.1\xC3\xA9"));
  // 0xC3 sorts above 'z' (0x7A) only if the bytes are compared as unsigned.
  EXPECT_TRUE(IsNewerVersion("2.1.z", "2.1.\xC3"));
}

}  // namespace
}  // namespace sky
