#pragma once
// Moves the configuration parameters between the editor controls and the
// configuration image (the instrument's 510 bytes). Values in the image are
// always metric, 16-bit values high byte first; rows whose unit is the
// altitude unit are shown in feet per second while units is 1.
#include <functional>

#include "data/ConfigEditor.h"
#include "data/ConfigParams.h"
#include "data/MemoryStream.h"

namespace sky {

inline constexpr double MetresPerFoot = 0.3048;

// How the spin edit of an "SP" row is set up for the given altitude unit
// (0 metres, 1 feet). Rows in the altitude unit are bounded in feet per
// second while units is 1. Min, Max and Default are already rounded to
// Decimals; for other kinds of rows everything but Default is 0.
struct SpinLimits {
  double Min;
  double Max;
  double Step;
  double Default;
  int Decimals;
};
SpinLimits ShownLimits(const TConfigAddr& row, int units);

// The value as a spin edit with that many decimals holds it (rounded to the
// nearest, as its decimal text shows it).
double RoundToDecimals(double value, int decimals);

// A fresh configuration image: 510 bytes of 0xFF (every value erased).
MemoryStream NewConfigImage();

// Writes every row's shown value into the image at the row's offsets; the
// image's other bytes keep their values and a short image grows. In feet
// mode the values of altitude-unit rows are converted back to the nearest
// stored metric integer, so an unedited value is written back unchanged.
// The "ED" controls get their text padded with blanks to six bytes.
// A "CE" text that is not three decimal numbers throws ConversionError; the
// image and the controls are then left as they were.
void EncodeConfigImage(MemoryStream& image, ConfigEditor& editor, int units);

// Sets every row's control from the image. An erased value (0xFFFF) or one
// outside the row's limits shows the row's default. Throws StreamError,
// changing no control, when the image has fewer than ConfigParamEnd bytes.
void DecodeConfigImage(const MemoryStream& image, ConfigEditor& editor, int units);

// Re-shows the values in a new altitude unit: encodes the shown values with
// oldUnits and decodes them with newUnits. An image shorter than
// ConfigParamEnd (nothing downloaded or loaded yet) is left as it is and the
// conversion goes through a fresh image. When encoding fails (an incomplete
// polar text) it throws ConversionError and leaves image and editor unchanged.
// applyUnits, when given, is called with newUnits after the encoding has
// succeeded and before the decoding: the moment to re-bound the spin edits
// (ShownLimits) for the new unit, since bounds of either unit would clip the
// values shown in the other.
void ChangeConfigUnits(MemoryStream& image, ConfigEditor& editor, int oldUnits, int newUnits,
                       const std::function<void(int)>& applyUnits = {});

}  // namespace sky
