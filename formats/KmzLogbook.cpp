/*
 * Produces the flight's KML text, either whole in a string or as pieces streamed into a zip entry.
 * FlightKml builds the fixed head once and keeps every point's coordinate and name texts in one
 * block. Step then emits one piece per call: five coloured folders of segment placemarks, the air
 * and ground shadow lines, and the fly-to tour. Size runs that machine once into a byte counter
 * and rewinds it, so the length is known before the real pass writes the same bytes. The rainbow
 * helpers turn a value's place in its folder's range into a wavelength, then into KML colour text.
 */
#include "formats/KmzLogbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/NumberFormat.h"
#include "data/Utf8.h"
#include "formats/ZipStream.h"

namespace sky {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at text[at], 0 when none
// starts there or it is a character XML does not allow.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const Utf8Char c = DecodeUtf8At(text, at);
  // A non-character is treated like a malformed byte, so SafeText replaces its bytes one by one.
  return IsXmlNonCharacter(c.code) ? 0 : c.length;
}

// The instrument's texts are bytes: keep well-formed UTF-8, turn control
// characters into blanks and every other byte into U+FFFD; with html, also
// escape the characters that HTML and XML treat as markup.
std::string SafeText(std::string_view text, bool html) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      out += kReplacement;
      // Only one byte is skipped, so each stray byte becomes its own U+FFFD and decoding starts
      // again at the next byte.
      ++at;
      continue;
    }
    // Multi-byte sequences hold no ASCII, so they need no blanking or escaping and are copied
    // whole.
    if (length > 1) {
      out.append(text, at, length);
      at += length;
      continue;
    }
    const char c = text[at++];
    const auto u = static_cast<unsigned char>(c);
    // Tab, LF and CR also fall below 0x20, so label texts always come out on one line.
    if (u < 0x20 || u == 0x7F) {
      out += ' ';
    } else if (html && c == '&') {
      out += "&amp;";
    } else if (html && c == '<') {
      out += "&lt;";
    } else if (html && c == '>') {
      out += "&gt;";
    } else if (html && c == '"') {
      out += "&quot;";
    } else if (html && c == '\'') {
      out += "&#39;";
    } else {
      out += c;
    }
  }
  return out;
}

// Text inside a CDATA section: a "]]>" would end the section early, so it is
// split across two sections.
std::string CdataText(std::string_view text) {
  // Entities are not decoded inside CDATA, so only the byte cleaning applies and nothing is
  // escaped.
  std::string safe = SafeText(text, false);
  std::string out;
  out.reserve(safe.size());
  std::size_t from = 0;
  // Each "]]>" is cut after its "]]" and a new section is opened: "a]]>b" becomes "a]]" +
  // "]]><![CDATA[" + ">b", which the reader joins back into "a]]>b".
  for (std::size_t at; (at = safe.find("]]>", from)) != std::string::npos; from = at + 2) {
    out.append(safe, from, at + 2 - from);
    out += "]]><![CDATA[";
  }
  out.append(safe, from, std::string::npos);
  return out;
}

// The five quantities of the track, each drawn in its own folder.
enum Quantity { kGndSpeed, kAirSpeed, kAltGps, kAltBaro, kVario, kQuantityCount };
constexpr const char* kQuantityNames[kQuantityCount] = {"Ground speed", "Air speed", "GPS Altitude",
                                                        "Barometric Altitude", "Vario"};

double QuantityValue(const TGPSPoint& p, int quantity) {
  switch (quantity) {
    case kGndSpeed:
      return p.GndSpeed;
    case kAirSpeed:
      return p.AirSpeed;
    case kAltGps:
      return p.AltGPS;
    case kAltBaro:
      return p.AltBaro;
    default:
      return p.Vario;
  }
}

// Accumulates the head's text in a reserved buffer; Take hands the text over, and the builder is
// not used after that.
class KmlLines {
 public:
  explicit KmlLines(std::size_t expected) { text_.reserve(expected); }
  KmlLines& operator<<(std::string_view s) {
    text_ += s;
    return *this;
  }
  KmlLines& operator<<(char c) {
    text_ += c;
    return *this;
  }
  void Line(std::string_view s) {
    text_ += s;
    text_ += '\n';
  }
  void Lines(std::initializer_list<std::string_view> lines) {
    for (std::string_view s : lines) Line(s);
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

void LabelCell(KmlLines& kml, std::string_view label) {
  // Labels are written unescaped; every caller passes a fixed literal.
  kml << "<td bgcolor=\"#DDDDDD\">" << label << "</td>\n";
}

void ValueCell(KmlLines& kml, std::string_view value, std::string_view unit = {}) {
  // Values are escaped, and because '>' becomes &gt; no value can close the description's CDATA
  // section early; the unit is written as given.
  kml << "<td><b>" << SafeText(value, true) << unit << "</b></td>\n";
}

constexpr std::string_view kTable2 = "<table border=\"0\" padding=\"2\" width=\"700\">";
constexpr std::string_view kTable4 = "<table border=\"0\" padding=\"4\" width=\"700\">";

void Description(KmlLines& kml, const KmzTexts& t, std::int32_t points) {
  // The summary HTML sits in a CDATA section that is opened here and closed by the last line of
  // this function.
  kml.Lines({"<description>", "<p>Kestrix SkyBench</p>", "<![CDATA[", "<hr/>", kTable2, "<tr>"});
  LabelCell(kml, "Date:");
  kml << "<td><b><font color=\"blue\">" << SafeText(t[kKmzStart], true) << "</font></b></td>\n";
  kml.Lines({"</tr>", "</table>"});
  // These rows carry a label but no value cell.
  for (std::string_view label : {"Pilot:", "Glider type:", "Glider ID:"}) {
    kml.Lines({kTable2, "<tr>"});
    LabelCell(kml, label);
    kml.Lines({"</tr>", "</table>"});
  }
  kml.Lines({"<hr/>", kTable2, "<tr>"});
  LabelCell(kml, "Points:");
  ValueCell(kml, std::to_string(points));
  kml.Lines({"</tr>", "</table>"});

  // Rows of label/value pairs; an empty label closes a row with two empty cells.
  struct Cell {
    std::string_view label;
    std::size_t text;
    std::string_view unit;
  };
  // Each cell lists a label, an index into t and a unit; each call writes one <table>.
  const auto table = [&](std::initializer_list<std::initializer_list<Cell>> rows) {
    kml.Lines({"<hr/>", kTable4});
    for (const auto& row : rows) {
      kml.Line("<tr>");
      for (const Cell& cell : row) {
        // The filler keeps the row two label/value pairs wide; its text index is never read.
        if (cell.label.empty()) {
          kml.Lines({"<td></td>", "<td></td>"});
          continue;
        }
        LabelCell(kml, cell.label);
        ValueCell(kml, t[cell.text], cell.unit);
      }
      kml.Line("</tr>");
    }
    kml.Line("</table>");
  };
  table({{{"Start time:", kKmzStart, ""}, {"End time:", kKmzEnd, ""}},
         {{"Duration:", kKmzDuration, ""}, {"", 0, ""}}});
  table(
      {{{"Max barograph height:", kKmzMaxBaro, " m"}, {"Min barograph height:", kKmzMinBaro, " m"}},
       {{"Max GPS height:", kKmzMaxGps, " m"}, {"Min GPS height:", kKmzMinGps, " m"}}});
  table({{{"Max. air speed:", kKmzMaxAirSpeed, " km/h"},
          {"Average air speed:", kKmzAvgAirSpeed, " km/h"}},
         {{"Max. ground speed:", kKmzMaxGndSpeed, " km/h"},
          {"Average ground speed:", kKmzAvgGndSpeed, " km/h"}}});
  table({{{"Max. vario:", kKmzMaxVario, " m/s"}, {"Min. vario:", kKmzMinVario, " m/s"}}});
  kml.Lines({"<br>", "<br>", "]]>", "</description>"});
}

// Leaves the Style element open so the caller can add more inside it before closing it, as
// AirShadow does with its PolyStyle.
void LineStyle(KmlLines& kml, std::string_view id, std::string_view color, std::string_view width) {
  kml << "<Style id=\"" << id << "\">\n";
  kml.Line("<LineStyle>");
  kml << "<color>" << color << "</color>\n<width>" << width << "</width>\n";
  kml.Line("</LineStyle>");
}

void Styles(KmlLines& kml) {
  LineStyle(kml, "FlightStyle", "FF0000FF", "2");
  kml.Line("</Style>");
  LineStyle(kml, "GroundShadow", "FFFFFFFF", "1");
  kml.Line("</Style>");
  LineStyle(kml, "RiseStyle", "FF00FF00", "1");
  kml.Line("</Style>");
  LineStyle(kml, "AirShadow", "00000000", "1");
  kml.Lines({"<PolyStyle>", "<color>3F000000</color>", "</PolyStyle>", "</Style>"});
  // List styles that the folders refer to as #hideChildrens and #radioButton.
  for (auto [id, type] :
       {std::pair<std::string_view, std::string_view>{"hideChildrens", "checkHideChildren"},
        {"radioButton", "radioFolder"}}) {
    kml << "<Style id=\"" << id << "\">\n";
    kml.Line("<ListStyle>");
    kml << "<listItemType>" << type << "</listItemType>\n";
    kml.Lines({"</ListStyle>", "</Style>"});
  }
}

}  // namespace

std::uint8_t SpectrumChannel(double channel, double factor) {
  if (channel == 0) return 0;
  // Example: channel 0.5 with factor 1 gives 255 * 0.5^0.8 ≈ 146.45, so 146; channel 1 with factor
  // 0.3 gives about 97.3, so 97.
  const double value = std::nearbyint(255.0 * std::pow(channel * factor, 0.8));
  return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

void WavelengthToRGB(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue,
                     double wavelength) {
  const double w = wavelength;
  // Bands are chosen by the integer part: 439.5 falls in the first band, giving red (440 - 439.5)
  // / 60 ≈ 0.008 with full blue.
  const double k = std::trunc(w);
  double r = 0, g = 0, b = 0, factor = 0;
  if (k >= 380 && k <= 439) {
    r = (440 - w) / 60;
    b = 1;
  } else if (k >= 440 && k <= 489) {
    g = (w - 440) / 50;
    b = 1;
  } else if (k >= 490 && k <= 509) {
    g = 1;
    b = (510 - w) / 20;
  } else if (k >= 510 && k <= 579) {
    r = (w - 510) / 70;
    g = 1;
  } else if (k >= 580 && k <= 644) {
    r = 1;
    g = (645 - w) / 65;
  } else if (k >= 645 && k <= 780) {
    r = 1;
  }
  // Intensity ramps from 0.3 at 380 up to 1 at 420, and back down to 0.3 at 780; outside 380..780
  // every channel is 0, so the colour is black.
  if (k >= 380 && k <= 419) {
    factor = 0.3 + 0.7 * (w - 380) / 40;
  } else if (k >= 420 && k <= 700) {
    factor = 1;
  } else if (k >= 701 && k <= 780) {
    factor = 0.3 + 0.7 * (780 - w) / 80;
  }
  red = SpectrumChannel(r, factor);
  green = SpectrumChannel(g, factor);
  blue = SpectrumChannel(b, factor);
}

void ValueToRGB(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, double fraction) {
  // Fraction 0.5 gives 580 nm: red 1, green (645 - 580) / 65 = 1, factor 1, so yellow 255,255,0.
  // Fraction 1 gives 780 nm: red 1 at factor 0.3, so 97,0,0.
  double w = 380 + 400 * fraction;
  // Written as a negated test so that a NaN fraction also ends up at 380.
  if (!(w >= 380)) w = 380;
  if (w > 780) w = 780;
  WavelengthToRGB(red, green, blue, w);
}

// KML orders colour bytes as alpha, blue, green, red; alpha is always opaque here, so KmlColor(0,
// 245, 0) gives "FF00F500".
std::string KmlColor(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "FF";
  for (const std::uint8_t channel : {blue, green, red}) {
    text += kHex[channel >> 4];
    text += kHex[channel & 0x0F];
  }
  return text;
}

std::string RangeColor(double value, double minimum, double maximum) {
  // Also keeps the division below from dividing by zero.
  if (minimum == maximum) return KmlColor(0, 0, 0);
  std::uint8_t r = 0, g = 0, b = 0;
  ValueToRGB(r, g, b, (value - minimum) / (maximum - minimum));
  // ValueToRGB fills red, green and blue; KmlColor takes them in reverse order.
  return KmlColor(b, g, r);
}

namespace {

// Where the document goes: a text, or only the count of its bytes.
struct TextOut {
  // Refers to the caller's string, which must outlive the writer. TextOut and CountOut share Put
  // and Size, so the templated Fill and Step either write or only count with the same logic.
  std::string& text;
  void Put(std::string_view s) { text.append(s); }
  void Put(char c) { text.push_back(c); }
  std::uint64_t Size() const { return text.size(); }
};

struct CountOut {
  std::uint64_t size = 0;
  void Put(std::string_view s) { size += s.size(); }
  void Put(char) { ++size; }
  std::uint64_t Size() const { return size; }
};

// The fixed lines of a segment placemark, around its name, colour and
// coordinates.
constexpr std::string_view kSegmentStyle =
    "<visibility>1</visibility>\n<Style>\n<ListStyle>\n"
    "<listItemType>radioFolder</listItemType>\n</ListStyle>\n<LineStyle>\n<color>";
// The fixed text between a segment's colour and its coordinates; kSegmentEnd closes the placemark
// after the two coordinates.
constexpr std::string_view kSegmentLine =
    "</color>\n<width>2</width>\n</LineStyle>\n</Style>\n<LineString>\n"
    "<altitudeMode>absolute</altitudeMode>\n<tessellate>1</tessellate>\n"
    "<extrude>0</extrude>\n<coordinates>\n";
constexpr std::string_view kSegmentEnd = "</coordinates>\n</LineString>\n</Placemark>\n";

std::string TourStep(float durationSeconds, std::int32_t points) {
  // With no points the step is 0; 3600 s over 1800 points gives 2, formatted with two decimals.
  const float step = points > 0 ? durationSeconds / static_cast<float>(points) : 0.0f;
  // A non-finite quotient, such as one from an infinite or NaN duration, also becomes 0.
  return FormatFixed(std::isfinite(step) ? step : 0.0f, 2);
}

// The document of a flight, made a piece at a time so that it never needs to
// be held whole: the head (name, summary, styles) once, then a placemark, a
// shadow line or a fly-to per step.
class FlightKml {
 public:
  FlightKml(const KmzTexts& texts, float durationSeconds, std::int32_t points,
            const TrackPointList& track)
      : track_(track),
        segments_(track.size() >= 2 ? track.size() - 1 : 0),
        step_(TourStep(durationSeconds, points)) {
    KmlLines kml(16384);
    kml.Lines({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
               "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
               "xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
               "xmlns:kml=\"http://www.opengis.net/kml/2.2\" "
               "xmlns:atom=\"http://www.w3.org/2005/Atom\">",
               "<Document>"});
    // The model and firmware texts go through CdataText because they sit inside the name's CDATA
    // section.
    kml << "<name><![CDATA[ Kestrix " << CdataText(texts[kKmzModel])
        << " version: " << CdataText(texts[kKmzFirmwareVersion])
        << " SkyBench extended logbook ]]></name>\n";
    kml.Line("<open>1</open>");
    Description(kml, texts, points);
    Styles(kml);
    kml.Lines({"<Folder>", "<name>Flight</name>", "<open>0</open>", "<Folder>",
               "<name>Views</name>", "<styleUrl>#radioButton</styleUrl>", "<open>1</open>"});
    head_ = kml.Take();
    // The per-point texts are built once here and shared by every later pass, including Size's
    // counting pass.
    MakePointTexts();
  }

  // Appends pieces until `out` has grown by at least `want` bytes or the
  // document is complete; false once it is complete.
  template <class Out>
  bool Fill(Out& out, std::uint64_t want) {
    const std::uint64_t start = out.Size();
    while (part_ != Part::kDone && out.Size() - start < want) Step(out);
    return part_ != Part::kDone;
  }

  // The document's length in bytes; the next Fill starts from the beginning.
  std::uint64_t Size() {
    // Rewinds both before and after counting, so any earlier Fill loses its place. Colours are
    // rebuilt per folder, so both passes emit the same bytes.
    Restart();
    CountOut count;
    Fill(count, std::numeric_limits<std::uint64_t>::max());
    Restart();
    return count.size;
  }

  void Restart() {
    // low_, high_, plain_ and colors_ are not reset here; each folder start recomputes them.
    part_ = Part::kHead;
    quantity_ = 0;
    index_ = 0;
    air_ = true;
  }

 private:
  // The parts in the order they are written; kSegment, kShadowLine and kFlyTo repeat once per
  // segment.
  enum class Part {
    kHead,
    kFolderStart,
    kSegment,
    kFolderEnd,
    kShadowStart,
    kShadowLine,
    kShadowEnd,
    kTourStart,
    kFlyTo,
    kTail,
    kDone
  };

  // The texts of one point, used by every folder, both shadows and the tour,
  // kept in one block of text: "lon,lat," then the GPS altitude, the
  // barometric altitude and the name line of the segment the point begins.
  struct PointText {
    // Offset of the point's text in texts_; the fields below are byte lengths, in the order the
    // texts follow one another.
    std::size_t at = 0;
    std::uint16_t lon = 0, lat = 0, gps = 0, baro = 0, name = 0;
  };

  void MakePointTexts() {
    points_.resize(track_.size());
    // Reserves an estimate of 112 bytes per point up front.
    texts_.reserve(track_.size() * 112);
    for (std::size_t i = 0; i < track_.size(); ++i) {
      const TGPSPoint& t = track_[i];
      PointText& p = points_[i];
      p.at = texts_.size();
      // With lon text L, lat text A, GPS text G and baro text B, the point's text is
      // "L,A,GB<name>…</name>\n". LonLat gives "L,A,", so LonLat followed by Gps or Baro forms one
      // KML coordinate.
      p.lon = Append(FormatGeneral(t.Lon));
      texts_ += ',';
      p.lat = Append(FormatGeneral(t.Lat));
      texts_ += ',';
      const std::size_t gpsAt = texts_.size();
      p.gps = Append(std::to_string(t.AltGPS));
      p.baro = Append(std::to_string(t.AltBaro));
      const std::size_t nameAt = texts_.size();
      texts_ += "<name>";
      texts_ += t.UTC.DefaultText();
      texts_ += ' ';
      // The name repeats the GPS altitude text already written for this point.
      texts_.append(texts_, gpsAt, p.gps);
      texts_ += " m ";
      texts_ += FormatGeneral(t.Vario);
      texts_ += " m/s ";
      texts_ += std::to_string(t.GndSpeed);
      texts_ += " km/h</name>\n";
      // Includes the closing newline, so Name can be written as a whole line.
      p.name = static_cast<std::uint16_t>(texts_.size() - nameAt);
    }
  }

  std::uint16_t Append(const std::string& text) {
    texts_ += text;
    return static_cast<std::uint16_t>(text.size());
  }

  std::string_view Text(std::size_t at, std::size_t size) const {
    return std::string_view(texts_).substr(at, size);
  }
  std::string_view LonLat(std::size_t i) const {
    const PointText& p = points_[i];
    // The 2 counts the commas after lon and after lat.
    return Text(p.at, p.lon + p.lat + 2u);
  }
  std::string_view Lon(std::size_t i) const { return Text(points_[i].at, points_[i].lon); }
  std::string_view Lat(std::size_t i) const {
    const PointText& p = points_[i];
    // Skips lon and its comma.
    return Text(p.at + p.lon + 1u, p.lat);
  }
  std::string_view Gps(std::size_t i) const {
    const PointText& p = points_[i];
    return Text(p.at + p.lon + p.lat + 2u, p.gps);
  }
  std::string_view Baro(std::size_t i) const {
    const PointText& p = points_[i];
    return Text(p.at + p.lon + p.lat + 2u + p.gps, p.baro);
  }
  std::string_view Name(std::size_t i) const {
    const PointText& p = points_[i];
    return Text(p.at + p.lon + p.lat + 2u + p.gps + p.baro, p.name);
  }

  // The range of the quantity over the points that begin a segment, and the
  // colour of each of its values, worked out once per value: speeds,
  // altitudes and varios take few distinct values along a flight.
  void StartQuantity() {
    double low = 0, high = 0;
    // Only points that start a segment are ranged, matching Color's use of point i for segment i;
    // with no segments, low and high stay 0.
    for (std::size_t i = 0; i < segments_; ++i) {
      const double v = QuantityValue(track_[i], quantity_);
      if (i == 0 || v < low) low = v;
      if (i == 0 || v > high) high = v;
    }
    low_ = low;
    high_ = high;
    // Without an air-speed sensor the instrument records 0: one plain green.
    plain_ = quantity_ == kAirSpeed && (low == 0 || high == 0);
    // The cached colours belong to the previous quantity's range and must not be reused.
    colors_.clear();
  }

  std::string_view Color(std::size_t i) {
    static const std::string green = KmlColor(0, 245, 0);
    if (plain_) return green;
    const double v = QuantityValue(track_[i], quantity_);
    // Each distinct value is coloured once. The returned view points into the map's node, which
    // rehashing does not move, so it stays valid until the next clear.
    auto [it, added] = colors_.try_emplace(v);
    if (added) it->second = RangeColor(v, low_, high_);
    return it->second;
  }

  template <class Out>
  void Step(Out& out) {
    switch (part_) {
      case Part::kHead:
        out.Put(head_);
        quantity_ = 0;
        part_ = Part::kFolderStart;
        break;
      case Part::kFolderStart:
        out.Put("<Folder>\n<name>");
        out.Put(kQuantityNames[quantity_]);
        out.Put("</name>\n<visibility>1</visibility>\n");
        // Sets the range and the colours before this folder's first segment is written.
        StartQuantity();
        index_ = 0;
        // With no segments the folder is closed empty.
        part_ = segments_ > 0 ? Part::kSegment : Part::kFolderEnd;
        break;
      case Part::kSegment: {
        const std::size_t i = index_;
        const bool baro = quantity_ == kAltBaro;
        out.Put("<Placemark>\n");
        out.Put(Name(i));
        out.Put(kSegmentStyle);
        // The colour comes from the segment's starting point.
        out.Put(Color(i));
        out.Put(kSegmentLine);
        out.Put(LonLat(i));
        // The barometric folder draws at barometric altitude; every other folder draws at GPS
        // altitude.
        out.Put(baro ? Baro(i) : Gps(i));
        out.Put(' ');
        out.Put(LonLat(i + 1));
        out.Put(baro ? Baro(i + 1) : Gps(i + 1));
        out.Put('\n');
        out.Put(kSegmentEnd);
        if (++index_ == segments_) part_ = Part::kFolderEnd;
        break;
      }
      case Part::kFolderEnd:
        out.Put("<styleUrl>#hideChildrens</styleUrl>\n</Folder>\n");
        // After the fifth folder, the Views folder opened by the head is closed and the shadows
        // follow.
        if (++quantity_ < kQuantityCount) {
          part_ = Part::kFolderStart;
        } else {
          out.Put("</Folder>\n");  // closes "Views"
          air_ = true;
          part_ = Part::kShadowStart;
        }
        break;
      case Part::kShadowStart:
        out.Put(air_ ? "<Placemark>\n<name>Air shadow</name>\n<visibility>0</visibility>\n"
                       "<styleUrl>#AirShadow</styleUrl>\n<LineString>\n"
                       "<altitudeMode>absolute</altitudeMode>\n<tessellate>1</tessellate>\n"
                       "<extrude>1</extrude>\n<coordinates>\n"
                     : "<Placemark>\n<name>Ground shadow</name>\n<visibility>1</visibility>\n"
                       "<styleUrl>#GroundShadow</styleUrl>\n<LineString>\n"
                       "<altitudeMode>clampToGround</altitudeMode>\n<tessellate>1</tessellate>\n"
                       "<extrude>0</extrude>\n<coordinates>\n");
        index_ = 0;
        part_ = segments_ > 0 ? Part::kShadowLine : Part::kShadowEnd;
        break;
      case Part::kShadowLine:
        // Each segment writes both of its ends, so interior points appear twice; the shadows
        // always use GPS altitude.
        out.Put(LonLat(index_));
        out.Put(Gps(index_));
        out.Put(' ');
        out.Put(LonLat(index_ + 1));
        out.Put(Gps(index_ + 1));
        out.Put(" \n");
        if (++index_ == segments_) part_ = Part::kShadowEnd;
        break;
      case Part::kShadowEnd:
        out.Put("</coordinates>\n</LineString>\n</Placemark>\n");
        // The air shadow runs first, then air_ turns false for the ground shadow.
        if (air_) {
          air_ = false;
          part_ = Part::kShadowStart;
        } else {
          out.Put("</Folder>\n");  // closes "Flight"
          part_ = Part::kTourStart;
        }
        break;
      case Part::kTourStart:
        out.Put(
            "<gx:Tour>\n<name>3D fligth replay (double click to start)</name>\n<gx:Playlist>\n");
        index_ = 0;
        part_ = segments_ > 0 ? Part::kFlyTo : Part::kTail;
        break;
      case Part::kFlyTo: {
        // One camera move per segment, from its starting point at its GPS altitude; the last point
        // gets no fly-to.
        const std::size_t i = index_;
        out.Put("<gx:FlyTo>\n<gx:duration>");
        out.Put(step_);
        out.Put("</gx:duration>\n<gx:flyToMode>smooth</gx:flyToMode>\n<Camera>\n<longitude>");
        out.Put(Lon(i));
        out.Put("</longitude>\n<latitude>");
        out.Put(Lat(i));
        out.Put("</latitude>\n<altitude>");
        out.Put(Gps(i));
        out.Put("</altitude>\n<heading>");
        char heading[8];
        const auto end = std::to_chars(heading, heading + sizeof heading, track_[i].Track).ptr;
        out.Put(std::string_view(heading, static_cast<std::size_t>(end - heading)));
        out.Put(
            "</heading>\n<tilt>90</tilt>\n<roll>0</roll>\n<altitudeMode>absolute</altitudeMode>\n"
            "</Camera>\n</gx:FlyTo>\n");
        if (++index_ == segments_) part_ = Part::kTail;
        break;
      }
      case Part::kTail:
        out.Put("</gx:Playlist>\n</gx:Tour>\n</Document>\n</kml>\n");
        part_ = Part::kDone;
        break;
      case Part::kDone:
        break;
    }
  }

  // Held by reference, so the track must outlive the FlightKml.
  const TrackPointList& track_;
  const std::size_t segments_;
  const std::string step_;
  std::string head_;
  std::vector<PointText> points_;
  std::string texts_;

  Part part_ = Part::kHead;
  int quantity_ = 0;
  std::size_t index_ = 0;
  bool air_ = true;
  double low_ = 0, high_ = 0;
  bool plain_ = false;
  // Keyed by exact value, so equal readings share one colour text.
  std::unordered_map<double, std::string> colors_;
};

// The document is handed to the archive in pieces of about this size.
constexpr std::uint64_t kPieceSize = 64 * 1024;

}  // namespace

std::string BuildFlightKml(const KmzTexts& texts, float durationSeconds, std::int32_t points,
                           const TrackPointList& track) {
  FlightKml kml(texts, durationSeconds, points, track);
  std::string text;
  // The counting pass gives the exact length to reserve and leaves the machine rewound for the
  // writing pass.
  text.reserve(kml.Size());
  TextOut out{text};
  kml.Fill(out, std::numeric_limits<std::uint64_t>::max());
  return text;
}

bool SaveKmzFlight(const std::string& fileName, const KmzTexts& texts, float durationSeconds,
                   std::int32_t points, const TrackPointList& track) {
  // Refused before any FlightKml or archive work, so nothing is written.
  if (track.size() < 2) return false;
  FlightKml kml(texts, durationSeconds, points, track);
  // The entry's length is known before the first piece is handed over.
  const std::uint64_t size = kml.Size();
  WriteZipStream(
      fileName, "flight.kml", size,
      [&kml](std::string& piece) {
        TextOut out{piece};
        // Each call appends at least kPieceSize bytes, or whatever is left of the document, to the
        // piece it is given.
        kml.Fill(out, kPieceSize);
      },
      1, "Cannot write the KMZ file \"" + fileName + "\"");
  return true;
}

}  // namespace sky
