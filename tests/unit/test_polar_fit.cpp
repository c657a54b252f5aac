// The polar fit through three measured points, its refusals, the glide ratio
// text and the polar editor's entry conversions. The fitted coefficients are
// checked against tests/support/polar_fit.py, which solves the 3x3 system
// with 60 decimal digits.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/PolarEntry.h"
#include "data/PolarFit.h"
#include "data/TextHelpers.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/NumberText.h"
#include "tests/support/RunTool.h"
#include "tests/support/VyrSim.h"

namespace sky {

// Readable failures.
void PrintTo(PolarFitStatus status, std::ostream* os) {
  static const char* const names[] = {"Fitted",          "SpeedsNotIncreasing", "SinkNotBelowSpeed",
                                      "ZeroDeterminant", "WrongSigns",          "ZeroCoefficient",
                                      "TooManyDigits"};
  *os << names[static_cast<int>(status)];
}
void PrintTo(const PolarCoefficients& p, std::ostream* os) {
  *os << p.A << "." << p.B << "." << p.C;
}

namespace {

struct FitCase {
  const char* name;
  std::array<long long, 3> speeds;   // km/h
  std::array<const char*, 3> sinks;  // m/s, as typed
};

std::array<PolarPoint, 3> Points(const FitCase& c) {
  std::array<PolarPoint, 3> points{};
  for (std::size_t i = 0; i < 3; ++i) points[i] = {c.speeds[i], ParseNumber(c.sinks[i])};
  return points;
}

std::string Argument(const FitCase& c) {
  std::string arg;
  for (long long v : c.speeds) arg += std::to_string(v) + ",";
  arg += std::string(c.sinks[0]) + "," + c.sinks[1] + "," + c.sinks[2];
  return arg;
}

// What polar_fit.py computed: the signed scaled coefficients, truncated.
struct Reference {
  long long A = 0, B = 0, C = 0;
  bool near = false;  // a value within 1e-6 of a whole number
};

// Runs the independent fit once for every case given.
std::map<std::string, Reference> ReferenceFits(const std::vector<FitCase>& cases) {
  test::TempDir dir;
  std::vector<std::string> args = {
      "/usr/bin/python3", std::string(SKYBENCH_SOURCE_DIR) + "/tests/support/polar_fit.py"};
  for (const FitCase& c : cases) args.push_back(Argument(c));
  const std::string out = dir.Path() + "/fits.txt";
  const int status = test::RunTool(args, out);
  std::string text;
  if (status != 0 || !TryReadWholeFile(out, text)) {
    ADD_FAILURE() << "polar_fit.py failed (" << status << "): " << text;
    return {};
  }
  std::map<std::string, Reference> fits;
  std::istringstream lines(text);
  for (const FitCase& c : cases) {
    std::string line;
    std::getline(lines, line);
    std::istringstream words(line);
    Reference r;
    std::string flag;
    words >> r.A >> r.B >> r.C >> flag;
    r.near = flag == "near";
    fits[c.name] = r;
  }
  return fits;
}

// Points that a glider could have, fitted without a refusal. The first is the
// example of the editor's own help; its values are also written out.
const std::vector<FitCase> kFitted = {
    {"help example", {25, 35, 50}, {"1.2", "1.0", "1.6"}},
    {"symmetric", {30, 40, 50}, {"1.1", "1.0", "1.1"}},
    {"wide", {30, 45, 70}, {"1.1", "1.3", "2.9"}},
    {"very wide", {20, 50, 90}, {"1", "1.5", "4"}},
    {"steep", {30, 35, 40}, {"1.5", "1", "1.5"}},
    {"one km/h apart", {40, 41, 42}, {"1.0", "1.02", "1.05"}},
    {"fast glider", {24, 36, 60}, {"0.9", "1.1", "2.4"}},
};

TEST(PolarFit, FitsTheParabolaThroughThePoints) {
  const std::map<std::string, Reference> reference = ReferenceFits(kFitted);
  ASSERT_EQ(reference.size(), kFitted.size());
  for (const FitCase& c : kFitted) {
    SCOPED_TRACE(c.name);
    const Reference& r = reference.at(c.name);
    ASSERT_FALSE(r.near) << "choose points whose coefficients are not whole numbers";
    const PolarFit fit = PCalc(Points(c));
    ASSERT_EQ(fit.Status, PolarFitStatus::Fitted);
    EXPECT_FALSE(fit.Refused());
    EXPECT_EQ(fit.Values, (PolarCoefficients{r.A, r.B, r.C}));
  }
  // 25, 35 and 50 km/h at 1.2, 1.0 and 1.6 m/s: the values 0310, 0583, 0373.
  EXPECT_EQ(PCalc(Points(kFitted[0])).Values, (PolarCoefficients{310, 583, 373}));
}

TEST(PolarFit, RefusesWhatNoRowCanHold) {
  struct Refusal {
    FitCase points;
    PolarFitStatus status;
  };
  const std::vector<Refusal> refusals = {
      // Equal sinks: the parabola is the line y = 10 dm/s, so A = B = 0 and
      // the glide ratio would divide by zero.
      {{"equal sinks", {20, 30, 40}, {"1.0", "1.0", "1.0"}}, PolarFitStatus::ZeroCoefficient},
      // 27 km/h is 75 dm/s, with 45 dm/s of sink 60 dm/s horizontally; 36 km/h
      // is 100 dm/s, with 80 dm/s of sink also 60 dm/s: two points at one
      // horizontal speed, determinant zero.
      {{"one horizontal speed", {27, 36, 45}, {"4.5", "8", "1"}}, PolarFitStatus::ZeroDeterminant},
      // 20 km/h is 5.56 m/s: a sink of 6 m/s leaves no horizontal speed.
      {{"sink above speed", {20, 30, 40}, {"6", "1", "1"}}, PolarFitStatus::SinkNotBelowSpeed},
      // 36 km/h is exactly 10 m/s.
      {{"sink equal to speed", {20, 36, 40}, {"1", "10", "1"}}, PolarFitStatus::SinkNotBelowSpeed},
      {{"sink above the last speed", {20, 30, 40}, {"1", "1", "12"}},
       PolarFitStatus::SinkNotBelowSpeed},
      // Sinks rising steeply: a·100000 is about 50915.
      {{"five digits", {20, 25, 30}, {"1", "3", "7"}}, PolarFitStatus::TooManyDigits},
      {{"five digits, close speeds", {30, 31, 32}, {"1", "1.05", "1.2"}},
       PolarFitStatus::TooManyDigits},
      // The sink grows with speed from the start: b would be negative.
      {{"rising from the start", {25, 35, 50}, {"1.0", "1.2", "1.6"}}, PolarFitStatus::WrongSigns},
      // Highest sink in the middle: a sink curve open downwards. Its
      // coefficients have the signs of a polar as they are, but as a polar
      // it would climb 1 to 2 m/s at the measured speeds.
      {{"hump", {20, 30, 40}, {"1", "2", "1"}}, PolarFitStatus::WrongSigns},
  };
  std::vector<FitCase> fitted;  // those that the independent fit can solve
  for (const Refusal& r : refusals)
    if (r.status == PolarFitStatus::TooManyDigits || r.status == PolarFitStatus::WrongSigns ||
        r.status == PolarFitStatus::ZeroCoefficient)
      fitted.push_back(r.points);
  const std::map<std::string, Reference> reference = ReferenceFits(fitted);

  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.points.name);
    const PolarFit fit = PCalc(Points(r.points));
    EXPECT_EQ(fit.Status, r.status);
    EXPECT_TRUE(fit.Refused());
    EXPECT_EQ(fit.Values, PolarCoefficients{});
    // The independent fit agrees that the case is what the table says.
    const auto found = reference.find(r.points.name);
    if (found == reference.end()) continue;
    const Reference& x = found->second;
    if (r.status == PolarFitStatus::TooManyDigits) {
      EXPECT_TRUE(x.A >= 0 && x.B >= 0 && x.C >= 0);
      EXPECT_TRUE(x.A >= 10000 || x.B >= 10000 || x.C >= 10000);
    } else if (r.status == PolarFitStatus::WrongSigns) {
      EXPECT_TRUE(x.A < 0 || x.B < 0 || x.C < 0);
    } else {
      EXPECT_TRUE(x.A == 0 || x.C == 0);
    }
  }
}

TEST(PolarFit, SpeedsNotIncreasingGiveNothingAndNoRefusal) {
  const std::vector<FitCase> cases = {
      {"falling", {50, 35, 25}, {"1.6", "1.0", "1.2"}},
      {"first two equal", {25, 25, 50}, {"1.2", "1.0", "1.6"}},
      {"last two equal", {25, 50, 50}, {"1.2", "1.0", "1.6"}},
      {"middle lowest", {35, 25, 50}, {"1.0", "1.2", "1.6"}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PolarFit fit = PCalc(Points(c));
    EXPECT_EQ(fit.Status, PolarFitStatus::SpeedsNotIncreasing);
    EXPECT_FALSE(fit.Refused());
    EXPECT_EQ(fit.Values, PolarCoefficients{});
  }
}

TEST(PolarGlideRatio, Texts) {
  struct Case {
    PolarCoefficients polar;
    std::optional<std::string> text;
  };
  // a = −A/100000, b = B/1000, c = −C/10; ratio |1 / (2·√(a·c) − b)|.
  const Case cases[] = {
      // The defaults of P1, P2, P3 and the help example's fit.
      {{905, 1599, 833}, "L/D = 7.27"},
      {{167, 278, 215}, "L/D = 9.90"},
      {{176, 343, 256}, "L/D = 12.27"},
      {{310, 583, 373}, "L/D = 10.30"},
      // A = C = 100: 2·√(0.001 · 10) = 0.2. With B = 191 the ratio is
      // 1 / 0.009 = 111.11..., four significant digits 111.1.
      {{100, 191, 100}, "L/D = 111.10"},
      // With B = 6: 1 / 0.194 = 5.15463..., four significant digits 5.155,
      // then two decimals 5.16.
      {{100, 6, 100}, "L/D = 5.16"},
      // A = 0: |1 / (0 − 1)| = 1.
      {{0, 1000, 833}, "L/D = 1.00"},
      // B = 200 = 2·√(100 · 100): the denominator is zero.
      {{100, 200, 100}, std::nullopt},
      {{0, 0, 833}, std::nullopt},
      {{0, 0, 0}, std::nullopt},
      // a·c negative: no square root.
      {{-905, 1599, 833}, std::nullopt},
  };
  // The same texts under a decimal-comma locale, which the window makes
  // current when the user has one.
  for (const bool comma : {false, true}) {
    std::optional<test::CommaDecimalLocale> locale;
    if (comma) {
      locale.emplace();
      ASSERT_TRUE(locale->Ok()) << locale->Why();
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.polar.A) + "." + std::to_string(c.polar.B) + "." +
                   std::to_string(c.polar.C) + (comma ? " under a decimal-comma locale" : ""));
      EXPECT_EQ(GlideRatioText(c.polar), c.text);
      EXPECT_EQ(GlideRatio(c.polar).has_value(), c.text.has_value());
    }
  }
  // The ratio itself is not rounded.
  EXPECT_NEAR(*GlideRatio({100, 191, 100}), 1000.0 / 9.0, 1e-9);
}

TEST(PolarEntry, SpeedsInKmhAndMph) {
  struct Case {
    const char* text;
    int speedUnits;
    long long kmh;
  };
  const Case cases[] = {
      {"34", kSpeedKmh, 34},
      {" 34 ", kSpeedKmh, 34},
      {"+34", kSpeedKmh, 34},
      {"25", kSpeedMph, 40},  // 40.2335
      {"20", kSpeedMph, 32},  // 32.1868
      {"31", kSpeedMph, 50},  // 49.88954
      // Whole halves go to the even neighbour: 25000 × 1.60934 = 40233.5,
      // 75000 × 1.60934 = 120700.5.
      {"25000", kSpeedMph, 40234},
      {"75000", kSpeedMph, 120700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PolarSpeedKmh(c.text, c.speedUnits), c.kmh);
  }
  for (const char* text : {"34.5", "1e3", "34.", "", "3 4", "0x20", "99999999999"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(PolarSpeedKmh(text, kSpeedKmh), ConversionError);
  }
  try {
    PolarSpeedKmh("34.5", kSpeedKmh);
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "\"34.5\" is not a valid integer value");
  }
}

TEST(PolarEntry, SinksInMetresAndFeet) {
  EXPECT_DOUBLE_EQ(PolarSinkMs("1.2", 0), 1.2);
  EXPECT_DOUBLE_EQ(PolarSinkMs("4", 1), 1.2192);  // 4 × 0.3048
  EXPECT_DOUBLE_EQ(PolarSinkMs("1e0", 1), 0.3048);
  EXPECT_THROW(PolarSinkMs("1,2", 0), ConversionError);
}

TEST(PolarEntry, FirstInvalidField) {
  struct Case {
    PolarEntryTexts texts;
    int first;
  };
  const PolarEntryTexts good{{"25", "35", "50"}, {"1.2", "1.0", "1.6"}};
  auto with = [&](int index, const char* text) {
    PolarEntryTexts t = good;
    (index < 3 ? t.Speeds[index] : t.Sinks[index - 3]) = text;
    return t;
  };
  const Case cases[] = {
      {good, -1},
      {with(0, ""), 0},
      {with(1, "fast"), 1},
      {with(2, "-50"), 2},
      {with(3, "0"), 3},
      {with(4, "1,0"), 4},
      {with(5, "-1.6"), 5},
      {with(5, "."), 5},
      // Numbers that are positive pass, whole or not.
      {with(0, "25.5"), -1},
      {with(3, ".5"), -1},
      {with(4, "1e0"), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(FirstInvalidPolarField(c.texts), c.first);
  }
  // The first of several wins.
  PolarEntryTexts two = with(4, "x");
  two.Speeds[1] = "y";
  EXPECT_EQ(FirstInvalidPolarField(two), 1);
  EXPECT_EQ(PolarFieldInvalidMessage(), "The field  conains a not valid positive value.");
}

TEST(PolarEntry, PointsInTheSettingsUnits) {
  const PolarEntryTexts texts{{"20", "25", "31"}, {"3", "4", "5"}};
  const std::array<PolarPoint, 3> metric = PolarPoints(texts, kSpeedKmh, 0);
  const std::array<PolarPoint, 3> imperial = PolarPoints(texts, kSpeedMph, 1);
  const long long kmh[] = {32, 40, 50};
  const double sinks[] = {0.9144, 1.2192, 1.524};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(metric[i].SpeedKmh, std::stoll(texts.Speeds[i]));
    EXPECT_DOUBLE_EQ(metric[i].SinkMs, sky::test::ParseDouble(texts.Sinks[i]));
    EXPECT_EQ(imperial[i].SpeedKmh, kmh[i]);
    EXPECT_NEAR(imperial[i].SinkMs, sinks[i], 1e-12);
  }
}

TEST(PolarEntry, ValueTexts) {
  EXPECT_EQ(PolarValueText(0), "0000");
  EXPECT_EQ(PolarValueText(5), "0005");
  EXPECT_EQ(PolarValueText(310), "0310");
  EXPECT_EQ(PolarValueText(9999), "9999");

  struct Split {
    const char* text;
    std::array<std::string, 3> values;
  };
  const Split splits[] = {
      {"0905.1599.0833", {"0905", "1599", "0833"}},
      {"0000.0000.0000", {"0000", "0000", "0000"}},
      // An incomplete entry as the masked edit shows it.
      {"12__.0278.0215", {"12__", "0278", "0215"}},
      // Five digits from an image keep all of them.
      {"12345.0278.0215", {"12345", "0278", "0215"}},
      {"", {"", "", ""}},
      {"0905.1599", {"0905", "1599", ""}},
      {"0905-1599-0833", {"0905", "1599", "0833"}},
  };
  for (const Split& s : splits) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(SplitPolarText(s.text), s.values);
  }

  EXPECT_EQ(JoinPolarText({"0310", "0583", "0373"}, "0905.1599.0833"), "0310.0583.0373");
  EXPECT_EQ(JoinPolarText({"", "", ""}, "0905.1599.0833"), "0905.1599.0833");
  EXPECT_EQ(JoinPolarText({"0310", "", "0373"}, "0167.0278.0215"), "0310.0278.0373");
  EXPECT_EQ(JoinPolarText({"", "0001", ""}, "0176.0343.0256"), "0176.0001.0256");

  EXPECT_EQ(PolarValuesOf({"0905", "1599", "0833"}), (PolarCoefficients{905, 1599, 833}));
  EXPECT_EQ(PolarValuesOf({"-5", "1599", "0833"}), (PolarCoefficients{-5, 1599, 833}));
  EXPECT_EQ(PolarValuesOf({"12__", "0278", "0215"}), std::nullopt);
  EXPECT_EQ(PolarValuesOf({"", "0278", "0215"}), std::nullopt);
  EXPECT_EQ(PolarValuesOf({"0905", "1599", "8.33"}), std::nullopt);
}

}  // namespace
}  // namespace sky
