#pragma once
// The airspace image as an encoder written in Python packs it (struct,
// math), for checking what the program encodes and uploads: the
// law-of-cosines distance, the destination point, names cut to 40 bytes and
// upper-cased in ASCII, rounding halves to even, low bits kept.
#include <string>

#include "data/AirSpace.h"

namespace sky::test {

// The image of the selection's airspaces, as upper-case hex text. Fails the
// calling test when Python fails.
std::string PythonAirspaceImage(const AirSpaceList& list, const AirSpaceSelection& selection);

}  // namespace sky::test
