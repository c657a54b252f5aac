/*
 * Loads the simulator's flights JSON. It reads the whole file, builds a Json tree with a small
 * recursive-descent Parser, then turns each element of "flights" into a SimFlight, decoding its
 * hex image and its points. A syntax error, a missing key, a number of the wrong kind, bad hex or
 * an image whose length differs from image_size throws std::runtime_error, so a caller gets either
 * every flight or an exception.
 */
#include "tests/support/SimFlights.h"

#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace sky::test {

namespace {

// Just enough JSON for the simulator's own file: objects, arrays, numbers, strings (no escapes
// beyond \" and \\), true, false, null.
struct Json {
  // One struct holds every kind, and only the fields of its kind are filled. Bool keeps true as
  // number 1 and false as 0.
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  // Throws on a missing key or on a non-object, so callers chain lookups without checks. Has, by
  // contrast, does not look at the kind.
  const Json& operator[](const std::string& key) const {
    auto it = members.find(key);
    if (kind != Object || it == members.end())
      throw std::runtime_error("flights JSON: missing \"" + key + "\"");
    return it->second;
  }
  bool Has(const std::string& key) const { return members.count(key) != 0; }
  double Num() const {
    if (kind != Number) throw std::runtime_error("flights JSON: number expected");
    return number;
  }
  // The conversion truncates toward zero: 3.9 gives 3, and -3.9 gives -3.
  int Int() const { return static_cast<int>(Num()); }
};

// Holds only a reference to the text, which must outlive the parser. i_ is the read position and
// is shared by every method.
class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}

  // Only whitespace may follow the top value; anything else fails, reporting the offset.
  Json Parse() {
    Json value = Value();
    Skip();
    if (i_ != s_.size()) Fail();
    return value;
  }

 private:
  [[noreturn]] void Fail() const {
    throw std::runtime_error("flights JSON: syntax error at " + std::to_string(i_));
  }
  void Skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }
  bool Eat(char c) {
    Skip();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Whitespace is not skipped here, because Value has already skipped it before calling Word.
  bool Word(const char* word) {
    const std::string w(word);
    if (s_.compare(i_, w.size(), w) != 0) return false;
    i_ += w.size();
    return true;
  }
  std::string Text() {
    if (!Eat('"')) Fail();
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      if (s_[i_] == '\\' && i_ + 1 < s_.size()) ++i_;
      out += s_[i_++];
    }
    if (i_ >= s_.size()) Fail();
    ++i_;
    return out;
  }
  Json Value() {
    Skip();
    if (i_ >= s_.size()) Fail();
    Json v;
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      v.kind = Json::Object;
      // Empty containers are handled before the loop, because the loop needs at least one value. A
      // trailing comma as in "[1,]" fails: Value then sees ']' and the number parse rejects it.
      if (Eat('}')) return v;
      do {
        std::string key = Text();
        if (!Eat(':')) Fail();
        // If a key repeats, the later value wins.
        v.members[key] = Value();
      } while (Eat(','));
      if (!Eat('}')) Fail();
    } else if (c == '[') {
      ++i_;
      v.kind = Json::Array;
      if (Eat(']')) return v;
      do v.items.push_back(Value());
      while (Eat(','));
      if (!Eat(']')) Fail();
    } else if (c == '"') {
      v.kind = Json::String;
      v.text = Text();
    } else if (Word("null")) {
      v.kind = Json::Null;
    } else if (Word("true")) {
      v.kind = Json::Bool;
      v.number = 1;
    } else if (Word("false")) {
      v.kind = Json::Bool;
    } else {
      // A JSON number: "." whatever the C locale says.
      const char* start = s_.c_str() + i_;
      v.kind = Json::Number;
      // std::from_chars reads the number whatever the current locale is, and it reports how many
      // characters it used, which advances i_.
      const auto read = std::from_chars(start, s_.c_str() + s_.size(), v.number);
      if (read.ec != std::errc()) Fail();
      i_ += static_cast<size_t>(read.ptr - start);
    }
    return v;
  }

  const std::string& s_;
  size_t i_ = 0;
};

// Every key must be present. Position fields are read only when "lat" holds a number, so a null
// "lat" leaves them 0 with hasPosition false.
SimPoint ToPoint(const Json& j) {
  SimPoint p;
  p.time = static_cast<uint32_t>(j["time"].Num());
  p.kind = j["kind"].Int();
  p.sats = j["sats"].Int();
  p.baro = j["baro"].Int();
  p.vario = j["vario"].Num();
  p.airspeed = j["airspeed"].Int();
  p.hasPosition = j["lat"].kind == Json::Number;
  if (p.hasPosition) {
    p.lat = j["lat"].Num();
    p.lon = j["lon"].Num();
    p.latRad = j["lat_rad"].Num();
    p.lonRad = j["lon_rad"].Num();
    p.gpsAlt = j["gps_alt"].Int();
    p.groundspeed = j["groundspeed"].Int();
    p.track = j["track"].Int();
  }
  return p;
}

// Two hex digits make one byte: "0aFF" gives 0x0A 0xFF. Odd length or a non-hex digit throws.
std::string FromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) throw std::runtime_error("flights JSON: odd hex text");
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair = hex.substr(i, 2);
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
        !std::isxdigit(static_cast<unsigned char>(pair[1])))
      throw std::runtime_error("flights JSON: not hex: " + pair);
    bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  return bytes;
}

}  // namespace

std::vector<SimFlight> ReadSimFlights(const std::string& jsonPath) {
  // Binary mode keeps the file's bytes exactly as they are.
  std::ifstream in(jsonPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + jsonPath);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  const Json root = Parser(content).Parse();
  std::vector<SimFlight> flights;
  // A "flights" value that is not an array has no items and yields an empty list without error.
  for (const Json& f : root["flights"].items) {
    SimFlight flight;
    // .text of a non-string is empty, with no error.
    flight.name = f["name"].text;
    flight.startBlock = f["start_block"].Int();
    flight.startOffset = f["start_offset"].Int();
    flight.endBlock = f["end_block"].Int();
    flight.endOffset = f["end_offset"].Int();
    for (const Json& b : f["blocks"].items) flight.blocks.push_back(b.Int());
    flight.imageSize = f["image_size"].Int();
    flight.fillerBytes = f["filler_bytes"].Int();
    flight.records = f["records"].Int();
    flight.recordSize = f["record_size"].Int();
    flight.firstTime = static_cast<uint32_t>(f["first_time"].Num());
    flight.lastTime = static_cast<uint32_t>(f["last_time"].Num());
    flight.minBaro = f["min_baro"].Int();
    flight.maxBaro = f["max_baro"].Int();
    flight.listEntry = f["list_entry"].text;
    flight.image = FromHex(f["image"].text);
    if (static_cast<int>(flight.image.size()) != flight.imageSize)
      throw std::runtime_error("flights JSON: image of " + flight.name + " is not image_size");
    for (const Json& n : f["nan_records"].items) flight.nanRecords.push_back(n.Int());
    for (const Json& p : f["points"].items) flight.points.push_back(ToPoint(p));
    flights.push_back(std::move(flight));
  }
  return flights;
}

}  // namespace sky::test
