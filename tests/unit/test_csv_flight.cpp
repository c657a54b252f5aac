/*
 * Checks the CSV export of a track. The text is a header line, then one semicolon-separated line
 * per point with the UTC time quoted and the vario in a signed fixed pattern, and the last point
 * of the list is never written. It also checks that SaveCsvFlight writes exactly that text, and
 * that it throws FileError for lists of fewer than two points without creating or changing a file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/CsvFlight.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

const char kHeader[] = "Sats;UTC;Lat;Lon;AltBaro;AltGPS;Vario;GndSpeed;AirSpeed;Trak\n";

// Every field has a distinct, recognisable value, so each column can be found in the output text.
TGPSPoint ExamplePoint() {
  TGPSPoint p;
  p.Sats = 7;
  p.UTC = DateTime::FromParts(2015, 7, 21, 10, 5, 33);
  p.Lat = 45.5;
  p.Lon = -7.25;
  p.AltBaro = 1234;
  p.AltGPS = -12;
  p.Vario = 1.5;
  p.GndSpeed = 35;
  p.AirSpeed = 0;
  p.Track = 270;
  return p;
}

TEST(CsvFlight, HeaderAndPointLines) {
  TGPSPoint second = ExamplePoint();
  second.Sats = 11;
  second.UTC = DateTime::FromParts(2015, 7, 21, 10, 5, 34);
  second.Lat = 45.500012159347534;  // a single-precision position in degrees
  second.Lon = 0.000012;
  second.AltBaro = -5;
  second.AltGPS = 0;
  second.Vario = -0.3;
  second.GndSpeed = 255;
  second.AirSpeed = 200;
  second.Track = -90;
  TGPSPoint last = ExamplePoint();
  last.Sats = 99;
  // Three points give only two data lines because the third, with Sats 99, is dropped. The
  // latitude shows 15 significant digits, and the negative track is printed as it is.
  EXPECT_EQ(CsvFlightText({ExamplePoint(), second, last}),
            std::string(kHeader) +
                "7;\"2015-07-21 10:05:33\";45.5;-7.25;1234;-12;+01.50;35;0;270\n"
                "11;\"2015-07-21 10:05:34\";45.5000121593475;0.000012;-5;0;-00.30;255;200;-90\n");
}

TEST(CsvFlight, VarioPattern) {
  struct Case {
    double vario;
    const char* text;
  };
  // The vario always has a sign, at least two integer digits and two rounded decimals: 12.346
  // becomes "+12.35", and -123.4 keeps all three digits.
  const Case cases[] = {{-0.3, "-00.30"},  {12.346, "+12.35"}, {0.0, "+00.00"},
                        {-20.0, "-20.00"}, {1.5, "+01.50"},    {-123.4, "-123.40"}};
  for (const auto& c : cases) {
    TGPSPoint p = ExamplePoint();
    p.Vario = c.vario;
    // The point is written twice because only the first copy reaches the text.
    const std::string text = CsvFlightText({p, p});
    // The search is anchored between AltGPS -12 and GndSpeed 35, so only the vario field is
    // matched.
    const std::string expected = ";-12;" + std::string(c.text) + ";35;";
    EXPECT_NE(text.find(expected), std::string::npos) << c.vario << "\n" << text;
  }
}

TEST(CsvFlight, LastPointIsNotWritten) {
  EXPECT_EQ(CsvFlightText({}), kHeader);
  EXPECT_EQ(CsvFlightText({ExamplePoint()}), kHeader);
  TrackPointList points;
  for (int i = 0; i < 5; ++i) {
    TGPSPoint p = ExamplePoint();
    p.AltBaro = 100 + i;
    points.push_back(p);
  }
  const std::string text = CsvFlightText(points);
  // Five points give the header plus four lines. AltBaro 104 belongs to the dropped fifth point,
  // and lines end with LF only.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);  // header and 4 points
  EXPECT_NE(text.find(";103;"), std::string::npos);
  EXPECT_EQ(text.find(";104;"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(CsvFlight, SaveWritesTheTextAndRefusesAFlightWithoutPoints) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/flight.csv";
  const TrackPointList two = {ExamplePoint(), ExamplePoint()};
  SaveCsvFlight(path, two);
  const std::string written =
      std::string(kHeader) + "7;\"2015-07-21 10:05:33\";45.5;-7.25;1234;-12;+01.50;35;0;270\n";
  EXPECT_EQ(ReadWholeFile(path), written);

  // Refused: the file already there stays as it was.
  for (const TrackPointList& few : {TrackPointList{}, TrackPointList{ExamplePoint()}}) {
    try {
      SaveCsvFlight(path, few);
      ADD_FAILURE() << "no error for " << few.size() << " points";
    } catch (const FileError& e) {
      EXPECT_STREQ(e.what(), "The flight has no points to export.");
    }
    EXPECT_EQ(ReadWholeFile(path), written);
  }
  const std::string fresh = dir.Path() + "/none.csv";
  // A refused save to a new path creates no file.
  EXPECT_THROW(SaveCsvFlight(fresh, {}), FileError);
  EXPECT_FALSE(FileExists(fresh));
}

}  // namespace
}  // namespace sky
