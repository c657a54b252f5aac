/*
 * Builds the text of a signed IGC file. Fixed header lines carry the header values with control
 * characters blanked, followed by one B record per point and two L records. The G records come
 * from signing all the text written before them. SaveIgcFlight writes the finished text through
 * WriteFileAtomic, so the file appears only once the text is complete.
 */
#include "formats/IgcWriter.h"

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/NumberFormat.h"

namespace sky {
namespace {

constexpr char kLineEnd[] = "\r\n";

// Pressure and GNSS altitudes: five digits, or "-" and four digits.
std::string IgcAltitude(std::int32_t metres) {
  if (metres >= 0) return PadNumber(metres, 5);
  // Negating in long long keeps the lowest int32 value from overflowing; -37 metres is written as
  // "-" followed by four digits.
  return "-" + PadNumber(-static_cast<long long>(metres), 4);
}

// Header values are written as they stand, except that a line break or other
// control character (the instrument's texts may carry NUL padding) would split
// or corrupt the record; those become blanks.
std::string HeaderText(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // The unsigned cast keeps bytes from 0x80 up as they are; only C0 controls and DEL become
    // blanks.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  return out;
}

void AddLine(std::string& text, std::string_view line) {
  text += line;
  text += kLineEnd;
}

}  // namespace

std::string IgcBRecord(const TGPSPoint& point) {
  std::string record = "B";
  record += point.UTC.Format("hhnnss");
  record += point.IgcLat;
  record += point.IgcLon;
  record += 'A';
  record += IgcAltitude(point.AltBaro);
  record += IgcAltitude(point.AltGPS);
  record += PadNumber(point.Sats, 2);
  record += PadNumber(point.GndSpeed, 3);
  record += PadNumber(point.AirSpeed, 3);
  // Written in tenths, with a sign and three digits.
  record += FormatPattern("+000;-000;", point.Vario * 10);
  return record;
}

std::string BuildSignedIgc(const TrackPointList& points, const IgcHeader& header,
                           const IgcSigningKey& key, const DateTime& downloadedAt) {
  if (points.empty()) throw FileError("The flight has no points to export.");
  const std::string model = HeaderText(header.Model);
  std::string text;
  // Only a size estimate for the reserve; a longer text still grows as needed.
  text.reserve(256 * 8 + points.size() * 50);
  AddLine(text, "AXKX000Kestrix " + model + " s/n:" + HeaderText(header.SerialNumber));
  // The date comes from the first point, which the empty check above guarantees exists.
  AddLine(text, "HFDTE" + points.front().UTC.Format("ddmmyy"));
  AddLine(text, "HFFXA100");
  AddLine(text, "HFPLTPILOTINCHARGE:" + HeaderText(header.Pilot));
  AddLine(text, "HFCM2CREW2:");
  AddLine(text, "HFGTYGLIDERTYPE:" + HeaderText(header.GliderType));
  AddLine(text, "HFGIDGLIDERID:" + HeaderText(header.GliderId));
  AddLine(text, "HFDTM100DATUM:WGS-1984");
  AddLine(text, "HFRFWFIRMWAREVERSION:" + HeaderText(header.FirmwareVersion));
  AddLine(text, "HFRHWHARDWAREVERSION:Kestrix series T");
  AddLine(text, "HFGPS:KESTRIX,series T,20,10000");
  AddLine(text, "HFPRSPRESSALTSENSOR:KESTRIX,series T,10000");
  AddLine(text, "HFFTYFRTYPE:Kestrix " + model);
  AddLine(text, "I043637SIU3840GSP4143IAS4447VAR");
  for (const TGPSPoint& point : points) AddLine(text, IgcBRecord(point));
  AddLine(text, "LXKX SkyBench Ver.:  2.1.1 Mac OSx");
  AddLine(text, "LXKX Downloaded " + downloadedAt.Format("yyyy-mm-dd hh:nn:ss"));
  // The signature covers every byte written so far, CR LF included; the G records themselves are
  // appended after signing.
  text += IgcSecurityRecords(SignIgcText(text, key));
  return text;
}

void SaveIgcFlight(const std::string& path, const TrackPointList& points, const IgcHeader& header,
                   const IgcSigningKey& key, const DateTime& downloadedAt) {
  WriteFileAtomic(path, BuildSignedIgc(points, header, key, downloadedAt));
}

}  // namespace sky
