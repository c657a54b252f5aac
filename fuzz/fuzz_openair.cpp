// The OpenAir reader, into an empty list and into a loaded one. A refused
// file leaves the list and the grid as they were with one warning; an
// accepted one gives circles and polygons of more than 3 points that the
// image encoder and the KML export take.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/AirSpace.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/StringGrid.h"
#include "formats/AirspaceGrid.h"
#include "formats/AirspaceImage.h"
#include "formats/AirspaceKml.h"
#include "formats/OpenAirReader.h"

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
  const sky::OpenAirResult result = sky::ParseOpenAir(file);
  if (!result.ok) {
    if (!result.airspaces.empty() || result.errorLine < 0) __builtin_trap();
    if (result.message.rfind("Parse error at line " + std::to_string(result.errorLine) + "\r\n",
                             0) != 0)
      __builtin_trap();
  }

  // Into a loaded list.
  sky::AirSpaceList list(1);
  list[0].Name = "LOADED";
  list[0].Radius = 1000;
  sky::StringGrid grid;
  sky::FillAirspaceGrid(grid, list);
  CountingPrompter prompter;
  const bool read = sky::ReadOpenAirAirspaces(file, list, grid, prompter);
  if (read != result.ok) __builtin_trap();
  if (!read) {
    if (prompter.warnings != 1 || list.size() != 1 || list[0].Name != "LOADED" ||
        grid.RowCount() != 2 || grid.Cell(sky::ascol::kName, 1) != "LOADED")
      __builtin_trap();
    return 0;
  }
  if (!(list == result.airspaces) || grid.RowCount() != static_cast<int>(list.size()) + 1)
    __builtin_trap();
  if (prompter.warnings > static_cast<int>(list.size())) __builtin_trap();

  sky::AirSpaceSelection selection;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const sky::TAirSpace& a = list[i];
    if (a.ClassCode < 0 || a.ClassCode > 15) __builtin_trap();
    if (!(a.Radius > 0) && a.Points.size() <= 3) __builtin_trap();
    if (i < 200 && a.Points.size() <= sky::kMaxAirspacePoints)
      selection.push_back(static_cast<std::uint16_t>(i));
  }
  const std::string image = sky::EncodeAirspaceImage(list, selection);
  if (sky::DecodeAirspaceImage(image).size() != selection.size()) __builtin_trap();
  sky::BuildAirspaceKml(list, selection);
  return 0;
}
