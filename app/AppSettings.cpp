/*
 * Locates the program's INI settings file and moves option values between it and the shared state.
 * SettingsFilePath builds the path from the configuration folder and the executable's name, and
 * OpenSettings creates that folder before the file is used. The readers turn empty or out-of-range
 * values into defaults, and WriteOptionSettings writes the same option keys back.
 */
#include "app/AppSettings.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/DataFolders.h"

namespace sky::app {

std::string ExecutableName() {
  std::error_code ec;
  // /proc/self/exe is the Linux link to the running binary; if it cannot be read, or its file name
  // is empty, the name falls back to "skybench".
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string name = ec ? std::string() : exe.filename().string();
  return name.empty() ? "skybench" : name;
}

std::string SettingsFilePath() {
  std::string folder;
  // An unset or empty XDG_CONFIG_HOME counts as absent; with XDG_CONFIG_HOME=/cfg and executable
  // skybench the path is /cfg/skybench.cfg.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    folder = xdg;
  } else {
    folder = HomeFolder() + "/.config";
  }
  return folder + "/" + ExecutableName() + ".cfg";
}

IniFile OpenSettings(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);  // failure: writes fail
  return IniFile(path);
}

namespace {

// A missing key reads as 0, and so does any value outside 0 to choices-1: with 3 choices,
// CoordFmt=3 or -1 both read as 0.
std::int16_t ReadChoice(const IniFile& settings, const char* key, int choices) {
  const int value = settings.ReadInteger(kSettingsSection, key, 0);
  return static_cast<std::int16_t>(value >= 0 && value < choices ? value : 0);
}

}  // namespace

void ReadOptionSettings(const IniFile& settings, SharedState& state) {
  state.Units = ReadChoice(settings, "Units", 2);
  state.SpeedUnits = ReadChoice(settings, "SpeedUnits", 2);
  state.CoordFmt = ReadChoice(settings, "CoordFmt", 3);
  state.MapURL = settings.ReadString(kSettingsSection, "MapURL", kDefaultMapURL);
  state.KestrixPath = settings.ReadString(kSettingsSection, "KestrixPath", "");
}

std::string ReadComPort(const IniFile& settings) {
  std::string port = settings.ReadString(kSettingsSection, "ComPort", "");
  return port.empty() ? "Autosearch" : port;
}

std::string ReadVersionsURL(const IniFile& settings) {
  std::string url = settings.ReadString(kSettingsSection, "VersionsURL", "");
  return url.empty() ? kDefaultVersionsURL : url;
}

void WriteOptionSettings(IniFile& settings, const SharedState& state) {
  settings.WriteInteger(kSettingsSection, "Units", state.Units);
  settings.WriteInteger(kSettingsSection, "SpeedUnits", state.SpeedUnits);
  settings.WriteInteger(kSettingsSection, "CoordFmt", state.CoordFmt);
  settings.WriteString(kSettingsSection, "MapURL", state.MapURL);
  settings.WriteString(kSettingsSection, "KestrixPath", state.KestrixPath);
}

}  // namespace sky::app
