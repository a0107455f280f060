// The text form of the Linux settings file: an INI-style key file, UTF-8,
// "[Option]" group, "Key=Value" lines. Lines the program does not own
// (comments, other groups, other keys) are kept as they are when a value is
// set. Values escape backslash, newline, carriage return and tab as \\ \n \r \t
// so that any path survives a round trip on one line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dovorez {

class KeyFile {
 public:
  static KeyFile Parse(std::string_view text);
  std::optional<std::string> Get(std::string_view group, std::string_view key) const;
  void Set(std::string_view group, std::string_view key, std::string_view value);
  std::string Serialize() const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace dovorez
