#pragma once
// The text between <name> and </name> in a flat XML text (the key-value key form needs no more).

#include <string>
#include <string_view>

namespace shell {

inline bool XmlElementText(std::string_view xml, std::string_view name, std::string_view& text) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const auto a = xml.find(open);
  if (a == std::string_view::npos) return false;
  const auto b = xml.find(close, a + open.size());
  if (b == std::string_view::npos) return false;
  text = xml.substr(a + open.size(), b - a - open.size());
  return true;
}

}  // namespace shell
