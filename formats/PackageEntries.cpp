/*
 * Maps package entry names to instrument areas and slots and back, taking every prefix, slot count
 * and size bound from the PackageAreas table. Slot counts come from the memory map's page tables,
 * and PackageSlotPage turns a parsed slot into its flash page.
 */
#include "formats/PackageEntries.h"

#include <cstdio>
#include <stdexcept>

#include "data/HelpKeys.h"
#include "data/MemoryMap.h"

namespace sky {

// Config has one slot, sized ConfigParamEnd to ConfigReadLength bytes; every other area needs at
// least 1 byte and at most its MaxSize.
const std::array<PackageAreaInfo, 7> PackageAreas = {{
    {PackageArea::Config, "cf", 1, ConfigParamEnd, ConfigReadLength},
    {PackageArea::Audio, "au", int(AudioPages.size()), 1, AudioReadLength},
    // A help entry holds the whole help image; packages of older writers hold
    // the first HelpReadLength bytes only.
    {PackageArea::Help, "hl", int(HelpPages.size()), 1, HelpImageSize},
    {PackageArea::Page, "pg", int(PagePages.size()), 1, FlashPageSize},
    {PackageArea::Route, "rt", int(RoutePages.size()), 1, FlashPageSize},
    {PackageArea::Waypoint, "wp", int(WaypointPages.size()), 1, FlashPageSize},
    {PackageArea::Airspace, "as", AirspaceBlockCount, 1, FlashPageSize},
}};

const PackageAreaInfo& PackageAreaOf(PackageArea area) {
  for (const PackageAreaInfo& info : PackageAreas)
    if (info.Area == area) return info;
  return PackageAreas[0];  // not reached: every area is in the table
}

std::string PackageEntryName(const PackageSlot& slot) {
  char digits[8];
  // The remainder keeps the slot to three digits: (Airspace, 143) gives "as143.dat".
  std::snprintf(digits, sizeof digits, "%03d", slot.Slot % 1000);
  return std::string(PackageAreaOf(slot.Area).Prefix) + digits + ".dat";
}

std::optional<PackageSlot> ParsePackageEntryName(std::string_view name) {
  // Two letters, three digits, ".dat": nine characters.
  if (name.size() != 9 || name.substr(5) != ".dat") return std::nullopt;
  int slot = 0;
  // Only decimal digits are accepted: "hl007.dat" gives slot 7, "hl0x7.dat" no slot.
  for (const char c : name.substr(2, 3)) {
    if (c < '0' || c > '9') return std::nullopt;
    slot = slot * 10 + (c - '0');
  }
  // The prefix must match exactly, so "CF000.DAT" is no entry name. The slot must also lie below
  // the area's count, so "cf001.dat" is refused because Config has one slot.
  for (const PackageAreaInfo& info : PackageAreas)
    if (name.substr(0, 2) == info.Prefix)
      return slot < info.Slots ? std::optional<PackageSlot>(PackageSlot{info.Area, slot})
                               : std::nullopt;
  return std::nullopt;
}

int PackageSlotPage(const PackageSlot& slot) {
  const auto at = static_cast<std::size_t>(slot.Slot);
  // at() throws out_of_range for a slot beyond a page table; airspaces are range-checked by hand
  // because their page is computed, not looked up.
  switch (slot.Area) {
    case PackageArea::Config:
      return 0;
    case PackageArea::Audio:
      return AudioPages.at(at);
    case PackageArea::Help:
      return HelpPages.at(at);
    case PackageArea::Page:
      return PagePages.at(at);
    case PackageArea::Route:
      return RoutePages.at(at);
    case PackageArea::Waypoint:
      return WaypointPages.at(at);
    case PackageArea::Airspace:
      if (slot.Slot < 0 || slot.Slot >= AirspaceBlockCount)
        throw std::out_of_range("no airspace block " + std::to_string(slot.Slot));
      return AirspacePage(slot.Slot);
  }
  // Reached only for a value outside the enumeration.
  return 0;
}

}  // namespace sky
