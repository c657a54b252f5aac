// The versions file served by the web server: whatever the text, reading it
// gives values without line feeds or blanks around them, and a text that is
// not a versions file gives no values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/VersionsFile.h"

namespace {

bool Clean(const std::string& value) {
  if (value.find('\n') != std::string::npos) return false;
  if (value.empty()) return true;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !blank(value.front()) && !blank(value.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const sky::VersionsInfo info = sky::ParseVersionsText(text);
  if (!Clean(info.Firmware) || !Clean(info.Program)) __builtin_trap();
  if (!sky::IsVersionsText(text) && (!info.Firmware.empty() || !info.Program.empty()))
    __builtin_trap();
  (void)sky::IsNewerVersion(sky::kProgramVersion, info.Program);
  return 0;
}
