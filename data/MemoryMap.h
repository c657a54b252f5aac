#pragma once
// The instrument's memory as the program uses it: the three memory types, the
// flash page numbers of every data area, the configuration ranges that are
// written back, the sizes of every read and the erase convention.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sky {

// Memory types of the read and write commands.
inline constexpr int ConfigMemory = 0;  // the 510-byte configuration, page 0
inline constexpr int FlashMemory = 1;   // 4096-byte flash pages 201 to 399
inline constexpr int FlightMemory = 2;  // ring of 256 blocks of 4096 bytes

// Flash pages of each area; index 0 is the first slot.
inline constexpr std::array<std::uint8_t, 12> RoutePages = {214, 215, 216, 217, 218, 219,
                                                            220, 221, 222, 223, 224, 225};
// 0, 1: competition list; 2, 3: user list.
inline constexpr std::array<std::uint8_t, 4> WaypointPages = {228, 229, 230, 231};
inline constexpr std::array<std::uint8_t, 2> AudioPages = {232, 233};
// Help slots USR, UK, ITA, ESP, DEU, FRA, CZE, HUN, PLN, GRK, TRK, LN1, LN2, LN3.
inline constexpr std::array<std::uint8_t, 14> HelpPages = {247, 246, 245, 244, 243, 242, 241,
                                                           240, 239, 238, 237, 236, 235, 234};
inline constexpr std::array<std::uint8_t, 11> PagePages = {201, 202, 203, 204, 205, 206,
                                                           207, 208, 209, 210, 211};

// Airspace block i (0 to AirspaceBlockCount - 1) lies on flash page 256 + i.
inline constexpr int AirspaceBlockCount = 144;
constexpr int AirspacePage(int block) { return 256 + block; }

inline constexpr int FlightBlockCount = 256;

// A byte range of the configuration image that is written back to the
// instrument.
struct TCfBlock {
  std::uint16_t Offset;
  std::uint16_t Length;
};

// The only ranges of the configuration image ever written to the instrument,
// in the order they are sent (170 bytes together).
inline constexpr std::array<TCfBlock, 15> CfBlocks = {{{4, 20},
                                                       {26, 14},
                                                       {46, 4},
                                                       {50, 28},
                                                       {80, 2},
                                                       {124, 42},
                                                       {166, 10},
                                                       {196, 8},
                                                       {218, 2},
                                                       {224, 4},
                                                       {230, 4},
                                                       {236, 2},
                                                       {242, 24},
                                                       {266, 4},
                                                       {272, 2}}};

// Reads: offset and length of each transfer.
inline constexpr std::uint16_t ConfigReadOffset = 0;
inline constexpr std::uint16_t ConfigReadLength = 510;     // the whole configuration
inline constexpr std::uint16_t IgcHeaderReadOffset = 242;  // glider type and glider ID
inline constexpr std::uint16_t IgcHeaderReadLength = 12;
inline constexpr std::uint16_t FlashPageSize = 4096;  // a flash page or a flight block
inline constexpr std::uint16_t AudioReadLength = 1446;
inline constexpr std::uint16_t HelpReadLength = 2464;

// Parameters occupy configuration bytes 4 to 273: an image needs at least
// ConfigParamEnd bytes before it can be shown.
inline constexpr std::size_t ConfigParamEnd = 274;

// A flash page is erased by writing this single byte at offset 0.
inline constexpr std::uint16_t EraseOffset = 0;
inline constexpr std::string_view EraseHex = "FF";

// Sum of the CfBlocks lengths.
std::size_t CfBlocksTotalLength();
// True when the configuration byte at offset is inside one of the CfBlocks.
bool IsWrittenBack(std::size_t offset);

}  // namespace sky
