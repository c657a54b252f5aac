// The own airspace file (.kxs) and airspace image reader. A refused file
// leaves the loaded list as it was with one warning and reads nothing that
// is not there; an accepted one holds no more points than its bytes can, and
// its airspaces encode to an image that reads back to the same airspaces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/AirSpace.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/StringGrid.h"
#include "formats/AirspaceFile.h"
#include "formats/AirspaceGrid.h"
#include "formats/AirspaceImage.h"

namespace {

class CountingPrompter : public sky::Prompter {
 public:
  bool AskYesNo(const std::string&) override { __builtin_trap(); }
  void Warn(const std::string&) override { ++warnings; }
  void Error(const std::string&) override { __builtin_trap(); }
  int warnings = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  sky::AirSpaceList list(1);
  list[0].Name = "LOADED";
  sky::StringGrid grid;
  sky::FillAirspaceGrid(grid, list);
  CountingPrompter prompter;
  if (!sky::ReadAirspaceFile(file, list, grid, prompter)) {
    if (prompter.warnings != 1 || list.size() != 1 || list[0].Name != "LOADED" ||
        grid.RowCount() != 2)
      __builtin_trap();
    return 0;
  }
  if (prompter.warnings != 0 || grid.RowCount() != static_cast<int>(list.size()) + 1)
    __builtin_trap();
  std::size_t points = 0;
  for (const sky::TAirSpace& a : list) {
    if (a.Name.size() != sky::kAirspaceNameSize) __builtin_trap();
    points += a.Points.size();
  }
  if (sky::kAirspaceHeaderSize + 4 * list.size() + sky::kAirspaceRecordSize * list.size() +
          16 * points >
      size)
    __builtin_trap();

  sky::AirSpaceSelection selection;
  for (std::size_t i = 0; i < list.size(); ++i) selection.push_back(static_cast<std::uint16_t>(i));
  const sky::AirSpaceList again =
      sky::DecodeAirspaceImage(sky::EncodeAirspaceImage(list, selection));
  if (again.size() != list.size()) __builtin_trap();
  for (std::size_t i = 0; i < list.size(); ++i) {
    sky::TAirSpace expected = list[i];
    expected.Name = sky::AirspaceImageName(expected.Name);
    if (!(again[i] == expected)) __builtin_trap();
  }
  return 0;
}
