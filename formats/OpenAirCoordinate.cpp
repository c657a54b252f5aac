/*
 * Reads OpenAir coordinates. ParseOpenAirCoordinate cuts the text at colons and white space and
 * hands each piece to a CoordinateReader. The reader files numbers into degree, minute and second
 * slots and keeps up to two hemisphere texts, and Result combines them. Every number goes to the
 * latitude until the latitude's hemisphere is known. The hemisphere views point into the caller's
 * text, so the reader must not outlive it.
 */
#include "formats/OpenAirCoordinate.h"

#include <cmath>

#include "data/TextHelpers.h"

namespace sky {

namespace {

bool IsSeparator(char c) {
  return c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsHemisphereLetter(char c) { return c == 'N' || c == 'S' || c == 'E' || c == 'W'; }

class CoordinateReader {
 public:
  void Piece(std::string_view piece) {
    if (piece.empty()) return;
    if (IsNumeric(piece)) {
      Fill(ParseNumber(piece));
      return;
    }
    if (piece.size() > 1 && IsHemisphereLetter(piece[0]) && IsNumeric(piece.substr(1))) {
      Hemisphere(piece.substr(0, 1));
      Fill(ParseNumber(piece.substr(1)));
      return;
    }
    if (ContainsDigit(piece)) {
      // The number comes without its last character. If no slot takes the number, its letter is
      // dropped as well.
      const int which = Fill(ParseNumber(piece.substr(0, piece.size() - 1)));
      if (which == 1) hemi_[0] = piece.substr(piece.size() - 1);
      if (which == 2) hemi_[1] = piece.substr(piece.size() - 1);
      return;
    }
    Hemisphere(piece);
  }

  std::optional<TSUAPoint> Result() const {
    // Both coordinates need their degrees; missing minutes and seconds count 0.
    if (!set_[0][0] || !set_[1][0]) return std::nullopt;
    const TSUAPoint point{Value(0, "S"), Value(1, "W")};
    // No position on the earth: its box would not even fit the image's
    // floats.
    if (!(std::fabs(point.Lat) <= 90 && std::fabs(point.Lon) <= 180)) return std::nullopt;
    return point;
  }

 private:
  // The coordinate whose slot took the value: 1 latitude, 2 longitude, 0 none.
  int Fill(double value) {
    for (int k = 0; k < 2; ++k) {
      // The longitude gets nothing while the latitude's hemisphere is unknown, so a fourth
      // latitude number is ignored.
      if (k == 1 && hemi_[0].empty()) return 0;
      // Degrees; minutes while no hemisphere; seconds after the minutes.
      int slot = -1;
      if (!set_[k][0]) {
        slot = 0;
      } else if (hemi_[k].empty() && !set_[k][1]) {
        slot = 1;
      } else if (hemi_[k].empty() && !set_[k][2]) {
        slot = 2;
      }
      if (slot >= 0) {
        v_[k][slot] = value;
        set_[k][slot] = true;
        return k + 1;
      }
    }
    return 0;
  }

  void Hemisphere(std::string_view text) {
    if (hemi_[0].empty()) {
      hemi_[0] = text;
    } else if (hemi_[1].empty()) {
      hemi_[1] = text;
    }
  }

  double Value(int k, std::string_view negative) const {
    // 45:30:15 gives 45 + 0.5 + 0.0041667 = 45.504167. The hemisphere's sign applies to the whole
    // sum.
    const double value = v_[k][2] / 3600 + v_[k][1] / 60 + v_[k][0];
    return hemi_[k] == negative ? -value : value;
  }

  // Degrees, minutes and seconds of the latitude [0] and the longitude [1];
  // a slot not set counts 0.
  double v_[2][3] = {};
  bool set_[2][3] = {};
  std::string_view hemi_[2];
};

}  // namespace

bool ContainsDigit(std::string_view text) {
  for (const char c : text)
    if (c >= '0' && c <= '9') return true;
  return false;
}

std::optional<TSUAPoint> ParseOpenAirCoordinate(std::string_view text) {
  CoordinateReader reader;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    reader.Piece(text.substr(at, end - at));
    // Exactly one separator is skipped, so doubled separators give empty pieces, which Piece
    // ignores.
    at = end + 1;
  }
  return reader.Result();
}

}  // namespace sky
