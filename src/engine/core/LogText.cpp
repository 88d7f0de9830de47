/*
 * Copies text byte by byte into a new string, replacing control bytes with hex escapes.
 */
#include "engine/core/LogText.h"

namespace engine {

std::string printableText(std::string_view text, std::size_t limit, LineBreaks breaks) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The limit counts input bytes, so escapes can make the result longer.
  const std::size_t shown = text.size() < limit ? text.size() : limit;
  std::string out;
  out.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool kept = breaks == LineBreaks::Kept && (c == '\n' || c == '\t');
    if ((c < 0x20 || c == 0x7f) && !kept) {
      out += "\\x";
      // High half first: 0x1b gives 1 and 11, so \x1b.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > shown) out += "...";
  return out;
}

}  // namespace engine
