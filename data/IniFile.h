#pragma once
// A small INI file: "[Section]" headers and "key=value" lines. Every write
// goes to the file at once (through a temporary file and a rename); a missing
// or unreadable file reads as empty.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sky {

class IniFile {
 public:
  IniFile() = default;  // in memory only; writes are not stored anywhere
  explicit IniFile(std::string path);

  // Parses INI text (used for files and for downloaded INI documents).
  static IniFile FromText(const std::string& text);

  const std::string& Path() const { return path_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  // A missing key or a value that is not a whole number gives fallback.
  int ReadInteger(const std::string& section, const std::string& key, int fallback) const;

  // Sets the value (line breaks left out) and writes the file. Returns false when the file could not
  // be written (the value is kept in memory).
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInteger(const std::string& section, const std::string& key, int value);

  std::string ToText() const;

 private:
  void Parse(const std::string& text);
  bool Store() const;

  std::string path_;
  // Sections and their keys in file order; key lookup ignores letter case.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections_;
};

}  // namespace sky
