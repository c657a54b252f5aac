#pragma once
// The table of the instrument's configuration parameters: where each value
// lies in the configuration image, how it is scaled and bounded, and which
// editor control shows it. The editor pages and the configuration codec walk
// it in table order; no other code knows a parameter's layout.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

struct TConfigAddr {
  std::uint8_t Id;             // 1-99 main page, 100-199 advanced, 200+ variometer
  std::string_view Code;       // parameter key, also the name of its editor control
  std::string_view Caption;    // label text
  std::string_view Offsets;    // decimal byte offsets separated by commas
  std::string_view ValueType;  // "SP": "float" (x100), "dec" (x10), "int"; else empty
  float Min;                   // "SP": shown limits (metric); "CB": code of item 0
  float Max;
  float Default;              // "SP": value; "CB": item index; "CE": erased part
  std::string_view Control;   // "SP", "CB", "CE" or "ED"
  std::string_view Items;     // "CB": item texts; "CE": default text
  std::string_view UnitText;  // unit caption; a leading "*" is the altitude unit
};

inline constexpr std::size_t ConfigParamCount = 74;
extern const std::array<TConfigAddr, ConfigParamCount> ConfigParams;

enum class ConfigPage { Main, Advanced, Variometer };

// The editor page of a row, chosen by its Id.
ConfigPage ConfigPageOf(const TConfigAddr& row);

// The row's Offsets as numbers, in order (1, 3 or 6 of them).
std::vector<std::uint16_t> ParamOffsets(const TConfigAddr& row);

// The row's Items split at commas ("CB" rows).
std::vector<std::string> ParamItems(const TConfigAddr& row);

// True for rows shown in the altitude unit per second (UnitText starts "*").
bool UsesAltitudeUnit(const TConfigAddr& row);

// Decimals of an "SP" row's spin edit: 2 "float", 1 "dec", 0 otherwise.
int ParamDecimals(const TConfigAddr& row);
// Stored integer per shown unit: 100 "float", 10 "dec", 1 otherwise.
int ParamScale(const TConfigAddr& row);

// The unit caption: a leading "*" becomes "mt" (units 0) or "ft" (units 1).
std::string UnitCaption(std::string_view unitText, int units);

// The row whose Code equals code ignoring letter case, or nullptr.
const TConfigAddr* FindConfigParam(std::string_view code);

// Letter-case-insensitive comparison of control codes.
bool SameCode(std::string_view a, std::string_view b);

}  // namespace sky
