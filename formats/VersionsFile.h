#pragma once
// The versions file "kestrix.inf": an INI text from the maker's web server
// that names the newest program and the newest instrument firmware, in
// section "Kestrix" under the keys "SkyBench" and "VyrFirmware".
#include <string>

namespace sky {

// The program's own version, compared with the "SkyBench" value.
inline constexpr const char* kProgramVersion = "2.1.1";

struct VersionsInfo {
  std::string Firmware;  // "VyrFirmware"; empty when missing
  std::string Program;   // "SkyBench"; empty when missing
};

// Reads the two values (blanks around them left out); missing keys, a
// missing section or text that is no INI file read as empty values.
VersionsInfo ParseVersionsText(const std::string& text);
// The file read the same way; a missing or unreadable file reads as empty.
VersionsInfo ReadVersionsFile(const std::string& path);

// True when the text is a versions file: its section "Kestrix" holds at least
// one of the two keys. A page that is something else (an error or log-in
// page served in its place) must not replace the stored file.
bool IsVersionsText(const std::string& text);

// True when `remote` names a newer version than `own`: a plain comparison of
// the character codes, a text that begins with the other being the greater
// ("2.1.10" is newer than "2.1.1"; "2.1.0" and "10.0" are not).
bool IsNewerVersion(const std::string& own, const std::string& remote);

}  // namespace sky
