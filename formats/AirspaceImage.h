#pragma once
// The airspace image: the program's own airspace file (.kxs) and, byte for
// byte, what is written into the instrument's airspace pages. Little-endian,
// floats IEEE-754 single precision, no padding.
//   header   0  uint16   version, 2
//            2  float32  MaxLat, MaxLon, MinLat, MinLon over the records
//           18  uint16   n, the number of records
//           20  uint32   offset of each record from the image start (n of them)
//   record   0  float32  MaxLat, MaxLon, MinLat, MinLon of the airspace
//           16  uint32   Radius, whole metres (0 for a polygon)
//           20  uint32   west distance, 24 north distance (metres, below)
//           28  float32  CenterLat, CenterLon
//           36  uint16   ClassCode
//           38  40 bytes Name, blank-padded, no terminator
//           78  limits   lower, then upper (85): uint16 Alt, uint16 FL,
//                        int16 AGL, uint8 Ref (low bits of each value)
//           92  uint16   p, the number of points
//           94  p x (uint32 east, uint32 south) offsets of the points, metres
//       94+8p  p x (float32 Lat, float32 Lon)
// Distances are metres (1/1000 km of the law-of-cosines Distance) from the
// airspace's own north-west corner (MaxLat, MinLon): west and north to the
// points Radius metres from the centre on bearings 270 and 0; east to
// (MaxLat, point Lon) and south to (point Lat, MinLon). Rounded halves to
// even; the low 32 bits are stored.
#include <cstdint>
#include <string>
#include <string_view>

#include "data/AirSpace.h"

namespace sky {

inline constexpr std::uint16_t kAirspaceImageVersion = 2;
inline constexpr std::size_t kAirspaceHeaderSize = 20;
inline constexpr std::size_t kAirspaceRecordSize = 94;  // without its points
inline constexpr std::size_t kAirspaceNameSize = 40;

// The message of an image whose version is not 2.
inline constexpr std::string_view kAirspaceVersionMessage =
    "SUA KXS Format error. Please verify the KXS file release.";
// The message of an image whose counts and offsets do not fit its bytes.
inline constexpr std::string_view kAirspaceDamagedMessage =
    "SUA KXS Format error. The file is truncated or damaged.";

// The overall box of the airspaces of the selection; with an empty selection
// the seeds MaxLat -91, MinLat 91, MaxLon -181, MinLon 181.
AirspaceBox AirspaceExtent(const AirSpaceList& list, const AirSpaceSelection& selection);

// The name as the image stores it: its first 40 bytes, a-z upper-cased
// (other bytes as they are), padded with blanks to exactly 40.
std::string AirspaceImageName(std::string_view name);

// The image of the airspaces named by the selection, in its order. Throws
// FileError for more than 65535 entries or points in one airspace (the
// counts are 16-bit), and std::out_of_range for an entry outside the list.
std::string EncodeAirspaceImage(const AirSpaceList& list, const AirSpaceSelection& selection);

// The airspaces of an image, in record order, with their stored boxes and
// centres (nothing is recomputed); names are the whole 40 stored bytes.
// Throws FileError with kAirspaceVersionMessage for a version other than 2,
// and with kAirspaceDamagedMessage when the header, the offset table or a
// record lies beyond the bytes, when records overlap the table or each
// other, or when a stored number is no finite value.
AirSpaceList DecodeAirspaceImage(std::string_view bytes);

}  // namespace sky
