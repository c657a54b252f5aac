#include <gtest/gtest.h>

#include <filesystem>

#include "data/FileIO.h"
#include "data/IniFile.h"
#include "formats/VersionsFile.h"
#include "tests/support/TurkishLocale.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

TEST(IniFile, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/skybench.cfg";
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Application", "ComPort", ""), "");
  EXPECT_EQ(ini.ReadInteger("Application", "Units", 0), 0);
  EXPECT_FALSE(FileExists(path));
  ASSERT_TRUE(ini.WriteString("Application", "ComPort", "/dev/ttyUSB0"));
  ASSERT_TRUE(ini.WriteInteger("Application", "Units", 1));
  EXPECT_EQ(ReadWholeFile(path), "[Application]\nComPort=/dev/ttyUSB0\nUnits=1\n\n");

  const IniFile again(path);
  EXPECT_EQ(again.ReadString("application", "comport", ""), "/dev/ttyUSB0");
  EXPECT_EQ(again.ReadInteger("Application", "UNITS", 0), 1);
}

TEST(IniFile, IntegersThatAreNotNumbersReadAsTheFallback) {
  const IniFile ini =
      IniFile::FromText("[Application]\nUnits=feet\nSpeedUnits= 1 \nCoordFmt=2x\nA=+3\nB=-2\nC=\n");
  EXPECT_EQ(ini.ReadInteger("Application", "Units", 0), 0);
  EXPECT_EQ(ini.ReadInteger("Application", "SpeedUnits", 0), 1);
  EXPECT_EQ(ini.ReadInteger("Application", "CoordFmt", 0), 0);
  EXPECT_EQ(ini.ReadInteger("Application", "A", 0), 3);
  EXPECT_EQ(ini.ReadInteger("Application", "B", 0), -2);
  EXPECT_EQ(ini.ReadInteger("Application", "C", 7), 7);
}

TEST(IniFile, ValuesKeepTheirTextAndSectionsStayApart) {
  const IniFile ini = IniFile::FromText(
      "; comment\n[Kestrix]\r\nVyrFirmware=1.24\r\nSkyBench=2.1.2\r\n[Other]\nVyrFirmware=9\n");
  EXPECT_EQ(ini.ReadString("Kestrix", "VyrFirmware", ""), "1.24");
  EXPECT_EQ(ini.ReadString("Kestrix", "SkyBench", ""), "2.1.2");
  EXPECT_EQ(ini.ReadString("Other", "VyrFirmware", ""), "9");
  EXPECT_EQ(ini.ReadString("Missing", "VyrFirmware", "none"), "none");
}

TEST(IniFile, LineBreaksInAValueCannotAddKeys) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/skybench.cfg";
  IniFile ini(path);
  ASSERT_TRUE(ini.WriteString("Application", "MapURL", "http://x/\nUnits=1\r\n[Evil]"));
  const IniFile again(path);
  EXPECT_EQ(again.ReadString("Application", "MapURL", ""), "http://x/Units=1[Evil]");
  EXPECT_EQ(again.ReadInteger("Application", "Units", 0), 0);
}

TEST(IniFile, AnUnwritableFileReportsFailureAndKeepsTheValue) {
  test::TempDir dir;
  IniFile ini(dir.Path() + "/missing-folder/skybench.cfg");
  EXPECT_FALSE(ini.WriteString("Application", "ComPort", "Autosearch"));
  EXPECT_EQ(ini.ReadString("Application", "ComPort", ""), "Autosearch");
}

// Sections and keys fold by ASCII rules whatever the locale: under Turkish the
// C library's toupper('i') is "i" and tolower('I') is "I", which would part
// "Version" from "VERSION".
TEST(IniFile, LetterCaseFoldsTheSameUnderATurkishLocale) {
  const test::TurkishLocale locale;
  if (!locale.Ok()) GTEST_SKIP() << "no Turkish locale: " << locale.Why();
  test::TempDir dir;
  const std::string path = dir.Path() + "/skybench.cfg";
  WriteFileAtomic(path,
                  "[KESTRIX]\nVERSION=3\nvyrfirmware=1.24\nSKYBENCH=2.1.2\n"
                  "[application]\nKESTRIXPATH=/home/pilot/kestrix\nVersionsURL=http://x/\n");
  IniFile ini(path);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } const cases[] = {
      {"Kestrix", "Version", "3"},
      {"kestrix", "version", "3"},
      {"KESTRIX", "VyrFirmware", "1.24"},
      {"KestrIX", "VYRFIRMWARE", "1.24"},
      {"Application", "KestrixPath", "/home/pilot/kestrix"},
      {"APPLICATION", "versionsurl", "http://x/"},
      {"application", "VERSIONSURL", "http://x/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "missing"), c.value) << c.section << " " << c.key;
  EXPECT_EQ(ini.ReadInteger("Kestrix", "Version", 0), 3);

  // A key written in another case replaces the value on its line.
  ASSERT_TRUE(ini.WriteString("Kestrix", "VyrFirmware", "1.25"));
  ASSERT_TRUE(ini.WriteString("APPLICATION", "kestrixpath", "/media/i"));
  EXPECT_EQ(ReadWholeFile(path),
            "[KESTRIX]\nVERSION=3\nvyrfirmware=1.25\nSKYBENCH=2.1.2\n\n"
            "[application]\nKESTRIXPATH=/media/i\nVersionsURL=http://x/\n\n");

  // The versions file from the web server, keys in any case.
  const VersionsInfo versions =
      ParseVersionsText("[KESTRIX]\r\nVYRFIRMWARE=1.24\r\nskybench=2.1.2\r\n");
  EXPECT_EQ(versions.Firmware, "1.24");
  EXPECT_EQ(versions.Program, "2.1.2");
  EXPECT_TRUE(IsVersionsText("[kestrix]\nvyrfirmware=1.24\n"));
}

}  // namespace
}  // namespace sky
