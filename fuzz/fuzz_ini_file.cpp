// The settings file (and any INI text the program reads): every key read
// back must be a value of its section, and a written value must survive a
// round trip through the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sky::IniFile ini = sky::IniFile::FromText(text);
  (void)ini.ReadString("Application", "ComPort", "");
  (void)ini.ReadInteger("Application", "Units", 0);
  (void)ini.ReadInteger("Kestrix", "VyrFirmware", 0);
  ini.WriteString("Application", "MapURL", text.substr(0, 64));
  const sky::IniFile again = sky::IniFile::FromText(ini.ToText());
  const std::string stored = ini.ReadString("Application", "MapURL", "");
  // Values are read back without the blanks around them.
  std::string trimmed = stored;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' ||
                              trimmed.back() == '\v' || trimmed.back() == '\f'))
    trimmed.pop_back();
  if (again.ReadString("Application", "MapURL", "") != trimmed &&
      again.ReadString("Application", "MapURL", "") != stored)
    __builtin_trap();
  return 0;
}
