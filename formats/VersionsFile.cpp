#include "formats/VersionsFile.h"

#include "data/FileIO.h"
#include "data/IniFile.h"

namespace sky {
namespace {

constexpr const char* kSection = "Kestrix";
constexpr const char* kFirmwareKey = "VyrFirmware";
constexpr const char* kProgramKey = "SkyBench";
// No value can hold a line break, so this fallback tells a missing key apart.
constexpr const char* kMissing = "\n";

std::string TrimBlanks(const std::string& s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

VersionsInfo ParseVersionsText(const std::string& text) {
  const IniFile ini = IniFile::FromText(text);
  return {TrimBlanks(ini.ReadString(kSection, kFirmwareKey, "")),
          TrimBlanks(ini.ReadString(kSection, kProgramKey, ""))};
}

VersionsInfo ReadVersionsFile(const std::string& path) {
  std::string text;
  if (!TryReadWholeFile(path, text)) return {};
  return ParseVersionsText(text);
}

bool IsVersionsText(const std::string& text) {
  const IniFile ini = IniFile::FromText(text);
  return ini.ReadString(kSection, kFirmwareKey, kMissing) != kMissing ||
         ini.ReadString(kSection, kProgramKey, kMissing) != kMissing;
}

bool IsNewerVersion(const std::string& own, const std::string& remote) {
  // std::string compares its characters as unsigned codes, and a prefix
  // orders before the longer text.
  return own < remote;
}

}  // namespace sky
