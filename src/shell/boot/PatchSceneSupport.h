#pragma once
// Small helpers shared by the boot scene's source files.

#include <sstream>
#include <string>
#include <string_view>

namespace shell::patchscene {

// Joins a directory (a path or a URL such as "jar:file://P!/assets") and a relative name.
inline std::string combine(const std::string& base, const std::string& relative) {
  if (base.empty() || base.back() == '/') return base + relative;
  return base + "/" + relative;
}

// A number the way the log shows it: "1920", "0.25".
inline std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

inline const char* boolText(bool value) { return value ? "True" : "False"; }

// A text as a JSON string literal, quotes included. Ids and versions come out as they are;
// a quote, backslash or control character is escaped, so no value can change the shape of a
// request body built around it.
inline std::string jsonString(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[(c >> 4) & 0xF];
          out += hex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// The first `characters` UTF-8 characters of a text (never cutting one in half), with "..."
// when there was more: enough of an answer to tell what came back.
inline std::string textHead(std::string_view text, std::size_t characters = 200) {
  std::size_t at = 0, count = 0;
  while (at < text.size() && count < characters) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    ++count;
  }
  return std::string(text.substr(0, at)) + (at < text.size() ? "..." : "");
}

}  // namespace shell::patchscene
