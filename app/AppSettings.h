#pragma once
// The program's settings file: an INI file in the user's configuration folder
// with one section "Application".
#include <string>

#include "app/SharedState.h"
#include "data/IniFile.h"

namespace sky::app {

inline constexpr const char* kSettingsSection = "Application";
inline constexpr const char* kDefaultMapURL = "http://www.kestrix.com/kestrix/srtm/";
// Where the versions file comes from: key "VersionsURL", never written by the
// program (set it by hand to use another server).
inline constexpr const char* kDefaultVersionsURL = "http://www.kestrix.com/kestrix.inf";

// $XDG_CONFIG_HOME (else ~/.config) + "/" + the executable's name + ".cfg"
// ("skybench.cfg" for the program).
std::string SettingsFilePath();
// The running executable's file name ("skybench").
std::string ExecutableName();

// Opens the settings file, creating the configuration folder when it is
// missing so that the first write can be stored.
IniFile OpenSettings(const std::string& path);

// Reads the unit, coordinate, map and folder settings into the state. A value
// that is not a number, or outside its choices, reads as 0.
void ReadOptionSettings(const IniFile& settings, SharedState& state);
// The chosen port; empty (not set) reads as "Autosearch".
std::string ReadComPort(const IniFile& settings);

// The address of the versions file; empty (not set) reads as the default.
std::string ReadVersionsURL(const IniFile& settings);

// Writes "Units", "SpeedUnits", "CoordFmt", "MapURL" and "KestrixPath".
void WriteOptionSettings(IniFile& settings, const SharedState& state);

}  // namespace sky::app
