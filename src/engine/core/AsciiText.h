#pragma once
// ASCII-only case folding: names in records and on disk are compared byte for byte apart
// from A-Z, whatever the locale.

#include <string>
#include <string_view>

namespace engine {

inline std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace engine
