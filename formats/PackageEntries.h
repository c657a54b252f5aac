#pragma once
// The entries of a configuration package: one per instrument area and slot,
// named by the area's two-letter prefix, the slot as three decimal digits and
// ".dat" (cf000.dat, au001.dat, as143.dat), holding the bytes read from that
// slot, unchanged and without a header.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

enum class PackageArea { Config, Audio, Help, Page, Route, Waypoint, Airspace };

struct PackageAreaInfo {
  PackageArea Area;
  std::string_view Prefix;  // "cf", "au", "hl", "pg", "rt", "wp", "as"
  int Slots;                // slots 0 to Slots - 1 have a page
  // The sizes an entry may have. MaxSize is also what a download reads: the
  // whole configuration, an audio table, a help image, a flash page.
  std::size_t MinSize;
  std::size_t MaxSize;
};

// In the order a package is downloaded.
extern const std::array<PackageAreaInfo, 7> PackageAreas;

const PackageAreaInfo& PackageAreaOf(PackageArea area);

// A full package holds this many entries; without routes and waypoints, the
// smaller number.
inline constexpr int PackageFullEntryCount = 188;
inline constexpr int PackageEntryCountWithoutLists = 172;

struct PackageSlot {
  PackageArea Area;
  int Slot;
  bool operator==(const PackageSlot&) const = default;
};

// "au001.dat" for (Audio, 1).
std::string PackageEntryName(const PackageSlot& slot);

// The area and slot of a name of exactly that form, with a slot that has a
// page (the configuration has only slot 0); nullopt for any other name.
std::optional<PackageSlot> ParsePackageEntryName(std::string_view name);

// The flash page (memory type 1) of a slot of a flash area: the area's page
// table, or 256 + slot for airspaces. 0 for the configuration, which is not
// on a flash page.
int PackageSlotPage(const PackageSlot& slot);

}  // namespace sky
