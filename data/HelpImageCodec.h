#pragma once
// Moves the help texts between the help edit controls and the help image:
// 78 text slots of 32 bytes at the offsets of HelpKeys, each text blank-padded
// on the right. The image is also the help file's content. The codec works in
// bytes: a text is written as its bytes, never as more than its slot.
#include <string>
#include <string_view>

#include "data/HelpEditor.h"
#include "data/HelpKeys.h"
#include "data/MemoryStream.h"

namespace sky {

// Sets every row's text, in table order, from its 32 bytes of the image
// without leading and trailing blanks (code 32 only: NUL and every other byte
// stay). Bytes beyond the image's end read as NUL, so a short image gives
// texts of NULs for the rows it does not reach.
void DecodeHelpImage(const MemoryStream& image, HelpEditor& editor);

// A fresh image of HelpImageSize bytes: every row's text fitted to its slot
// (FitHelpText) at the row's offset; the nine slot positions that belong to
// no row are blanks.
MemoryStream EncodeHelpImage(const HelpEditor& editor);

// The text as exactly HelpTextSize bytes: blank-padded on the right, or cut.
// A UTF-8 text is cut before the character that would not fit whole (and
// then padded), so no character is written in half; any other text is cut
// at the slot's end.
std::string FitHelpText(std::string_view text);

}  // namespace sky
