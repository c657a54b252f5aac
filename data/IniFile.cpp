/*
 * Keeps an INI document as ordered sections of ordered key/value pairs, filled by Parse from a
 * file or text and searched case-insensitively by the read methods. Each WriteString edits the
 * pairs and then calls Store, which rebuilds the whole text with ToText and writes it through
 * WriteFileAtomic when a path was given.
 */
#include "data/IniFile.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "data/AsciiCase.h"
#include "data/FileIO.h"

namespace sky {
namespace {

// Strips ASCII white space from both ends; a line of spaces becomes empty.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsAsciiSpace(s[b])) ++b;
  while (e > b && IsAsciiSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  std::string text;
  if (TryReadWholeFile(path_, text)) Parse(text);
}

IniFile IniFile::FromText(const std::string& text) {
  IniFile ini;
  ini.Parse(text);
  return ini;
}

void IniFile::Parse(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  // Points into sections_ and is reset after every push_back, since a push_back may move the
  // vector's elements.
  decltype(sections_)::value_type* current = nullptr;
  while (std::getline(in, line)) {
    line = Trim(line);
    // Comments are recognised only at the start of a trimmed line, so "a=1 ;x" keeps ";x" in its
    // value.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      sections_.push_back({Trim(line.substr(1, line.size() - 2)), {}});
      current = &sections_.back();
      continue;
    }
    const std::size_t eq = line.find('=');
    // Lines without "=" and keys before the first header are dropped.
    if (eq == std::string::npos || current == nullptr) continue;
    // Split at the first "=": "k = b=c" gives key "k" and value " b=c", with the value's leading
    // space kept.
    current->second.push_back({Trim(line.substr(0, eq)), line.substr(eq + 1)});
  }
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
  // Repeated headers stay separate sections; they are searched in file order and the first
  // matching key wins.
  for (const auto& [name, entries] : sections_) {
    if (!SameAsciiTextIgnoringCase(name, section)) continue;
    for (const auto& [k, v] : entries)
      if (SameAsciiTextIgnoringCase(k, key)) return v;
  }
  return fallback;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
  const std::string text = Trim(ReadString(section, key, ""));
  int value = 0;
  const char* end = text.data() + text.size();
  const char* begin = text.data();
  // std::from_chars takes no "+", so it is skipped here: "+12" reads 12.
  if (!text.empty() && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // "12abc" stops early (ptr != end) and an out-of-range number sets ec, so both give fallback.
  if (text.empty() || ec != std::errc() || ptr != end) return fallback;
  return value;
}

bool IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& raw_value) {
  // One line per key: a line break in a value must not add keys or sections.
  std::string value;
  for (char c : raw_value)
    if (c != '\r' && c != '\n') value += c;
  decltype(sections_)::value_type* target = nullptr;
  for (auto& s : sections_)
    if (SameAsciiTextIgnoringCase(s.first, section)) target = &s;
  if (target == nullptr) {
    sections_.push_back({section, {}});
    target = &sections_.back();
  }
  bool found = false;
  for (auto& [k, v] : target->second) {
    if (SameAsciiTextIgnoringCase(k, key)) {
      v = value;
      found = true;
      break;
    }
  }
  if (!found) target->second.push_back({key, value});
  return Store();
}

bool IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, std::to_string(value));
}

// Comments and blank lines dropped by Parse are not written back, and each section ends with an
// empty line.
std::string IniFile::ToText() const {
  std::string out;
  for (const auto& [name, entries] : sections_) {
    out += "[" + name + "]\n";
    for (const auto& [k, v] : entries) out += k + "=" + v + "\n";
    out += "\n";
  }
  return out;
}

bool IniFile::Store() const {
  // An instance without a path (default-constructed or from FromText) writes nothing, and the
  // write counts as done.
  if (path_.empty()) return true;
  try {
    WriteFileAtomic(path_, ToText());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace sky
