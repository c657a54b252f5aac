// What the KML tests expect of every document, spelled out here rather than taken from the
// writers, and the XML entities a reader's output is compared through.
#pragma once

#include <string>
#include <vector>

namespace sky::test {

// The document's lines before the folder's first placemark: the declaration, the kml root, the
// circle placemark styles and the start of the folder `folderName`.
std::vector<std::string> ExpectedKmlHead(const std::string& folderName);

// The lines after the last placemark.
inline const std::vector<std::string> kExpectedKmlTail = {"</Folder>", "</Document>", "</kml>"};

// The lines of a document whose every line ends with LF (a last line without one fails the
// running test).
std::vector<std::string> DocumentLines(const std::string& text);

// The text with the XML entities of the five markup characters (and &#39;) replaced.
std::string UnescapeXml(std::string text);

// Checks a KML file with xmllint and converts it to GPX with gpsbabel ("-i kml"); returns the GPX
// text, or fails the running test (with the tool's messages) and returns the empty text.
std::string KmlAsGpx(const std::string& kmlPath, const std::string& workDir);

struct GpxWaypoint {
  double lat = 0, lon = 0, ele = 0;
  std::string name;  // entities replaced
};

// The waypoints of a GPX text that gpsbabel wrote, in order.
std::vector<GpxWaypoint> GpxWaypoints(const std::string& gpx);

// Expects the waypoints read to be those expected: the same names, positions and elevations
// within 1e-6.
void ExpectGpxWaypoints(const std::vector<GpxWaypoint>& read,
                        const std::vector<GpxWaypoint>& expected);

}  // namespace sky::test
