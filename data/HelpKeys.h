#pragma once
// The table of the instrument's help texts: one row per setting, naming the
// help page that edits the text, its code (also the name of its edit
// control, after "ed") and where its 32-byte slot lies in the help image.
// The help pages and the help image codec walk it in table order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sky {

struct THelp {
  std::uint8_t Id;        // 1-99 main help page, 100-199 advanced, 200+ variometer
  std::string_view Code;  // 3 to 5 characters; the edit control is "ed" + Code
  std::uint16_t Offset;   // byte offset of the text's slot, a multiple of 32
};

inline constexpr std::size_t HelpKeyCount = 78;
extern const std::array<THelp, HelpKeyCount> HelpKeys;

// One text slot of the help image, and the whole image: 87 slot positions
// from offset 0 to 2752, nine of which belong to no row.
inline constexpr std::size_t HelpTextSize = 32;
inline constexpr std::size_t HelpImageSize = 2784;

enum class HelpPage { Main, Advanced, Variometer };

// The help page of a row, chosen by its Id.
HelpPage HelpPageOf(const THelp& row);

// The row whose Code equals code ignoring letter case, or nullptr.
const THelp* FindHelpKey(std::string_view code);

}  // namespace sky
