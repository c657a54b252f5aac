#include "formats/KmzLogbook.h"

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/NumberFormat.h"

namespace sky {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at text[at], or 0 when the bytes
// there are not one (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  // U+FFFE and U+FFFF are not characters XML allows.
  if (length == 3 && lead == 0xEF && byte(at + 1) == 0xBF && byte(at + 2) >= 0xBE) return 0;
  return length;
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
      ++at;
      continue;
    }
    if (length > 1) {
      out.append(text, at, length);
      at += length;
      continue;
    }
    const char c = text[at++];
    const auto u = static_cast<unsigned char>(c);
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
  std::string safe = SafeText(text, false);
  std::string out;
  out.reserve(safe.size());
  std::size_t from = 0;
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
  kml << "<td bgcolor=\"#DDDDDD\">" << label << "</td>\n";
}

void ValueCell(KmlLines& kml, std::string_view value, std::string_view unit = {}) {
  kml << "<td><b>" << SafeText(value, true) << unit << "</b></td>\n";
}

constexpr std::string_view kTable2 = "<table border=\"0\" padding=\"2\" width=\"700\">";
constexpr std::string_view kTable4 = "<table border=\"0\" padding=\"4\" width=\"700\">";

void Description(KmlLines& kml, const KmzTexts& t, std::int32_t points) {
  kml.Lines({"<description>", "<p>Kestrix SkyBench</p>", "<![CDATA[", "<hr/>", kTable2, "<tr>"});
  LabelCell(kml, "Date:");
  kml << "<td><b><font color=\"blue\">" << SafeText(t[kKmzStart], true) << "</font></b></td>\n";
  kml.Lines({"</tr>", "</table>"});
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
  const auto table = [&](std::initializer_list<std::initializer_list<Cell>> rows) {
    kml.Lines({"<hr/>", kTable4});
    for (const auto& row : rows) {
      kml.Line("<tr>");
      for (const Cell& cell : row) {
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
  for (auto [id, type] :
       {std::pair<std::string_view, std::string_view>{"hideChildrens", "checkHideChildren"},
        {"radioButton", "radioFolder"}}) {
    kml << "<Style id=\"" << id << "\">\n";
    kml.Line("<ListStyle>");
    kml << "<listItemType>" << type << "</listItemType>\n";
    kml.Lines({"</ListStyle>", "</Style>"});
  }
}

// The fixed lines of a segment placemark, around its name, colour and
// coordinates.
constexpr std::string_view kSegmentStyle =
    "<visibility>1</visibility>\n<Style>\n<ListStyle>\n"
    "<listItemType>radioFolder</listItemType>\n</ListStyle>\n<LineStyle>\n<color>";
constexpr std::string_view kSegmentLine =
    "</color>\n<width>2</width>\n</LineStyle>\n</Style>\n<LineString>\n"
    "<altitudeMode>absolute</altitudeMode>\n<tessellate>1</tessellate>\n"
    "<extrude>0</extrude>\n<coordinates>\n";
constexpr std::string_view kSegmentEnd = "</coordinates>\n</LineString>\n</Placemark>\n";

// Texts of one point, made once and used by every folder, shadow and the tour.
struct PointTexts {
  std::string lon, lat;
  std::string lonLat;  // "lon,lat,"
  std::string altGps;
  std::string altBaro;
};

void Shadow(KmlLines& kml, const std::vector<PointTexts>& p, bool air) {
  kml.Line("<Placemark>");
  kml.Line(air ? "<name>Air shadow</name>" : "<name>Ground shadow</name>");
  kml.Line(air ? "<visibility>0</visibility>" : "<visibility>1</visibility>");
  kml.Line(air ? "<styleUrl>#AirShadow</styleUrl>" : "<styleUrl>#GroundShadow</styleUrl>");
  kml.Line("<LineString>");
  kml.Line(air ? "<altitudeMode>absolute</altitudeMode>"
               : "<altitudeMode>clampToGround</altitudeMode>");
  kml.Line("<tessellate>1</tessellate>");
  kml.Line(air ? "<extrude>1</extrude>" : "<extrude>0</extrude>");
  kml.Line("<coordinates>");
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    kml << p[i].lonLat << p[i].altGps << ' ' << p[i + 1].lonLat << p[i + 1].altGps << " \n";
  kml.Lines({"</coordinates>", "</LineString>", "</Placemark>"});
}

std::string TourStep(float durationSeconds, std::int32_t points) {
  const float step = points > 0 ? durationSeconds / static_cast<float>(points) : 0.0f;
  return FormatFixed(std::isfinite(step) ? step : 0.0f, 2);
}

}  // namespace

std::uint8_t SpectrumChannel(double channel, double factor) {
  if (channel == 0) return 0;
  const double value = std::nearbyint(255.0 * std::pow(channel * factor, 0.8));
  return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

void WavelengthToRGB(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue,
                     double wavelength) {
  const double w = wavelength;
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
  double w = 380 + 400 * fraction;
  if (!(w >= 380)) w = 380;
  if (w > 780) w = 780;
  WavelengthToRGB(red, green, blue, w);
}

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
  if (minimum == maximum) return KmlColor(0, 0, 0);
  std::uint8_t r = 0, g = 0, b = 0;
  ValueToRGB(r, g, b, (value - minimum) / (maximum - minimum));
  return KmlColor(b, g, r);
}

std::string BuildFlightKml(const KmzTexts& texts, float durationSeconds, std::int32_t points,
                           const TrackPointList& track) {
  const std::size_t n = track.size();
  const std::size_t segments = n >= 2 ? n - 1 : 0;
  KmlLines kml(16384 + n * 3200);

  kml.Lines({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
             "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
             "xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
             "xmlns:kml=\"http://www.opengis.net/kml/2.2\" "
             "xmlns:atom=\"http://www.w3.org/2005/Atom\">",
             "<Document>"});
  kml << "<name><![CDATA[ Kestrix " << CdataText(texts[kKmzModel])
      << " version: " << CdataText(texts[kKmzFirmwareVersion])
      << " SkyBench extended logbook ]]></name>\n";
  kml.Line("<open>1</open>");
  Description(kml, texts, points);
  Styles(kml);

  std::vector<PointTexts> p(n);
  for (std::size_t i = 0; i < n; ++i) {
    p[i].lon = FormatGeneral(track[i].Lon);
    p[i].lat = FormatGeneral(track[i].Lat);
    p[i].lonLat = p[i].lon + "," + p[i].lat + ",";
    p[i].altGps = std::to_string(track[i].AltGPS);
    p[i].altBaro = std::to_string(track[i].AltBaro);
  }
  std::vector<std::string> names(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    const TGPSPoint& t = track[i];
    names[i] = "<name>" + t.UTC.DefaultText() + " " + p[i].altGps + " m " + FormatGeneral(t.Vario) +
               " m/s " + std::to_string(t.GndSpeed) + " km/h</name>\n";
  }

  kml.Lines({"<Folder>", "<name>Flight</name>", "<open>0</open>", "<Folder>", "<name>Views</name>",
             "<styleUrl>#radioButton</styleUrl>", "<open>1</open>"});
  for (int q = 0; q < kQuantityCount; ++q) {
    kml.Line("<Folder>");
    kml << "<name>" << kQuantityNames[q] << "</name>\n";
    kml.Line("<visibility>1</visibility>");
    double low = 0, high = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      const double v = QuantityValue(track[i], q);
      if (i == 0 || v < low) low = v;
      if (i == 0 || v > high) high = v;
    }
    // Without an air-speed sensor the instrument records 0: one plain green.
    const bool no_air_speed = q == kAirSpeed && (low == 0 || high == 0);
    const std::string green = KmlColor(0, 245, 0);
    // Speeds, altitudes and varios take few distinct values along a flight:
    // each value's colour is worked out once.
    std::unordered_map<double, std::string> colors;
    for (std::size_t i = 0; i < segments; ++i) {
      const std::string& alt0 = q == kAltBaro ? p[i].altBaro : p[i].altGps;
      const std::string& alt1 = q == kAltBaro ? p[i + 1].altBaro : p[i + 1].altGps;
      const std::string* color = &green;
      if (!no_air_speed) {
        const double v = QuantityValue(track[i], q);
        auto [it, added] = colors.try_emplace(v);
        if (added) it->second = RangeColor(v, low, high);
        color = &it->second;
      }
      kml << "<Placemark>\n"
          << names[i] << kSegmentStyle << *color << kSegmentLine << p[i].lonLat << alt0 << ' '
          << p[i + 1].lonLat << alt1 << '\n'
          << kSegmentEnd;
    }
    kml.Lines({"<styleUrl>#hideChildrens</styleUrl>", "</Folder>"});
  }
  kml.Line("</Folder>");
  Shadow(kml, p, true);
  Shadow(kml, p, false);
  kml.Line("</Folder>");

  kml.Lines(
      {"<gx:Tour>", "<name>3D fligth replay (double click to start)</name>", "<gx:Playlist>"});
  const std::string step = TourStep(durationSeconds, points);
  for (std::size_t i = 0; i < segments; ++i) {
    const TGPSPoint& t = track[i];
    kml.Line("<gx:FlyTo>");
    kml << "<gx:duration>" << step << "</gx:duration>\n";
    kml.Lines({"<gx:flyToMode>smooth</gx:flyToMode>", "<Camera>"});
    kml << "<longitude>" << p[i].lon << "</longitude>\n"
        << "<latitude>" << p[i].lat << "</latitude>\n"
        << "<altitude>" << p[i].altGps << "</altitude>\n"
        << "<heading>" << std::to_string(t.Track) << "</heading>\n";
    kml.Lines({"<tilt>90</tilt>", "<roll>0</roll>", "<altitudeMode>absolute</altitudeMode>",
               "</Camera>", "</gx:FlyTo>"});
  }
  kml.Lines({"</gx:Playlist>", "</gx:Tour>", "</Document>", "</kml>"});
  return kml.Take();
}

namespace {

struct ZipSourceFree {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using ZipSourcePtr = std::unique_ptr<zip_source_t, ZipSourceFree>;

std::string ZipFailure(const std::string& fileName, const char* why) {
  return "Cannot write the KMZ file \"" + fileName + "\": " + (why ? why : "zip error");
}

// A zip archive, built in memory, with the single deflated entry "flight.kml".
std::string PackKmz(const std::string& fileName, const std::string& kml) {
  zip_error_t error;
  zip_error_init(&error);
  ZipSourcePtr archive(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!archive) {
    const std::string message = ZipFailure(fileName, zip_error_strerror(&error));
    zip_error_fini(&error);
    throw FileError(message);
  }
  zip_t* za = zip_open_from_source(archive.get(), ZIP_TRUNCATE, &error);
  if (!za) {
    const std::string message = ZipFailure(fileName, zip_error_strerror(&error));
    zip_error_fini(&error);
    throw FileError(message);
  }
  // The archive now owns one reference; keep ours to read the bytes back.
  zip_source_keep(archive.get());
  const auto fail = [&](const char* why) {
    const std::string message = ZipFailure(fileName, why);
    zip_discard(za);
    throw FileError(message);
  };
  // The document outlives zip_close: the buffer source does not copy it.
  zip_source_t* entry = zip_source_buffer(za, kml.data(), kml.size(), 0);
  if (!entry) fail(zip_strerror(za));
  const zip_int64_t index = zip_file_add(za, "flight.kml", entry, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(entry);
    fail(zip_strerror(za));
  }
  if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0)
    fail(zip_strerror(za));
  if (zip_close(za) != 0) fail(zip_strerror(za));

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(archive.get(), &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      zip_source_open(archive.get()) != 0)
    throw FileError(ZipFailure(fileName, "the archive cannot be read back"));
  std::string bytes(st.size, '\0');
  const zip_int64_t got = zip_source_read(archive.get(), bytes.data(), bytes.size());
  zip_source_close(archive.get());
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
    throw FileError(ZipFailure(fileName, "the archive cannot be read back"));
  return bytes;
}

}  // namespace

bool SaveKmzFlight(const std::string& fileName, const KmzTexts& texts, float durationSeconds,
                   std::int32_t points, const TrackPointList& track) {
  if (track.size() < 2) return false;
  const std::string kml = BuildFlightKml(texts, durationSeconds, points, track);
  WriteFileAtomic(fileName, PackKmz(fileName, kml));
  return true;
}

}  // namespace sky
