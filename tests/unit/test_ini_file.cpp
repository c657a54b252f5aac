#include <gtest/gtest.h>

#include <filesystem>

#include "data/FileIO.h"
#include "data/IniFile.h"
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

}  // namespace
}  // namespace sky
