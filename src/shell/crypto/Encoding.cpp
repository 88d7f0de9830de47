/*
 * Converts text between UTF-8 and four encodings by way of single code points. GetBytes copies
 * UTF-8 unchanged and otherwise decodes one code point at a time and writes it in the target form;
 * GetString goes the other way and rebuilds UTF-8. Malformed input does not throw: it is replaced
 * and reading goes on. The four encodings are shared constant objects, each created on first use.
 */
#include "shell/crypto/Encoding.h"

namespace Pellory::RcxCrypto {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// One past the last code point, U+10FFFF, so it cannot be mistaken for a decoded value.
constexpr char32_t kInvalid = 0x110000;

// Reads one code point of UTF-8 at `i`, advancing it; malformed input yields kInvalid for the
// longest invalid prefix (at least one byte), as decoders conventionally do.
char32_t nextCodePoint(std::span<const std::uint8_t> s, std::size_t& i) {
  const std::uint8_t b0 = s[i++];
  if (b0 < 0x80) return b0;
  int extra;
  char32_t cp;
  char32_t min;
  // C0 and C1 could only start overlong forms, F5 and above would pass U+10FFFF, and 80 to BF are
  // continuation bytes, so all of these end in the last branch as one invalid byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return kInvalid;
  }
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call reads it as a fresh start: E2 82 41
    // gives one kInvalid and then 'A'.
    if (i >= s.size() || (s[i] & 0xC0) != 0x80) return kInvalid;
    const char32_t next = (cp << 6) | (s[i] & 0x3F);
    // Reject overlong forms, surrogates and values past U+10FFFF as soon as they show.
    if (k == 0) {
      // The first continuation byte already settles the range, so the limits are shifted down to
      // the bits read so far. E0 80 gives 0, below 0x800 >> 6 = 0x20 (overlong); ED A0 gives
      // 0x360, which is 0xD800 >> 6 (surrogate); F4 90 gives 0x110, above 0x10F (too large).
      const char32_t partialMin = min >> (6 * (extra - 1));
      const char32_t partialMax = 0x10FFFF >> (6 * (extra - 1));
      if (next < partialMin || next > partialMax || (extra == 2 && next >= (0xD800 >> 6) && next <= (0xDFFF >> 6)))
        return kInvalid;
    }
    cp = next;
    ++i;
  }
  return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

const Encoding& Encoding::UTF8() {
  static const Encoding e(Kind::UTF8);
  return e;
}
const Encoding& Encoding::ASCII() {
  static const Encoding e(Kind::ASCII);
  return e;
}
const Encoding& Encoding::Latin1() {
  static const Encoding e(Kind::Latin1);
  return e;
}
const Encoding& Encoding::Unicode() {
  static const Encoding e(Kind::Unicode);
  return e;
}

std::string_view Encoding::name() const {
  switch (kind_) {
    case Kind::UTF8: return "utf-8";
    case Kind::ASCII: return "us-ascii";
    case Kind::Latin1: return "iso-8859-1";
    case Kind::Unicode: return "utf-16";
  }
  return "utf-8";
}

Bytes Encoding::GetBytes(std::string_view text) const {
  const auto in = asBytes(text);
  // Copied without decoding, so malformed sequences pass through here unchanged and are replaced
  // only by GetString.
  if (kind_ == Kind::UTF8) return Bytes(in.begin(), in.end());
  Bytes out;
  out.reserve(kind_ == Kind::Unicode ? in.size() * 2 : in.size());
  for (std::size_t i = 0; i < in.size();) {
    char32_t cp = nextCodePoint(in, i);
    // U+FFFD lies outside ASCII and Latin-1, so malformed input becomes '?' in those two and stays
    // U+FFFD in UTF-16.
    if (cp == kInvalid) cp = kReplacement;
    switch (kind_) {
      case Kind::ASCII: out.push_back(cp < 0x80 ? std::uint8_t(cp) : '?'); break;
      case Kind::Latin1: out.push_back(cp < 0x100 ? std::uint8_t(cp) : '?'); break;
      case Kind::Unicode:
        if (cp < 0x10000) {
          out.push_back(std::uint8_t(cp & 0xFF));
          out.push_back(std::uint8_t(cp >> 8));
        } else {
          // Splits the code point into a surrogate pair, low byte first: U+1F600 leaves v =
          // 0xF600, so hi is 0xD83D, lo is 0xDE00 and the bytes are 3D D8 00 DE.
          const char32_t v = cp - 0x10000;
          const char16_t hi = char16_t(0xD800 + (v >> 10));
          const char16_t lo = char16_t(0xDC00 + (v & 0x3FF));
          out.push_back(std::uint8_t(hi & 0xFF));
          out.push_back(std::uint8_t(hi >> 8));
          out.push_back(std::uint8_t(lo & 0xFF));
          out.push_back(std::uint8_t(lo >> 8));
        }
        break;
      case Kind::UTF8: break;
    }
  }
  return out;
}

std::string Encoding::GetString(std::span<const std::uint8_t> bytes) const {
  std::string out;
  out.reserve(bytes.size());
  switch (kind_) {
    case Kind::UTF8:
      for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        const char32_t cp = nextCodePoint(bytes, i);
        if (cp == kInvalid)
          appendUtf8(out, kReplacement);
        else
          out.append(reinterpret_cast<const char*>(bytes.data() + start), i - start);
      }
      break;
    case Kind::ASCII:
      for (auto b : bytes) out += b < 0x80 ? char(b) : '?';
      break;
    case Kind::Latin1:
      // A Latin-1 byte is its own code point, so E9 becomes the two UTF-8 bytes C3 A9.
      for (auto b : bytes) appendUtf8(out, b);
      break;
    case Kind::Unicode:
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t u = bytes[i] | (char32_t(bytes[i + 1]) << 8);
        // A high surrogate needs a whole second unit after it; one cut off by the end of the input
        // falls to the lone-surrogate branch below.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
          const char32_t lo = bytes[i + 2] | (char32_t(bytes[i + 3]) << 8);
          if (lo >= 0xDC00 && lo <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            // Skips the low half, on top of the loop's own step of two.
            i += 2;
          } else {
            // Only the high half is replaced; the unit after it is read on its own in the next
            // round.
            u = kReplacement;
          }
        } else if (u >= 0xD800 && u <= 0xDFFF) {
          u = kReplacement;
        }
        appendUtf8(out, u);
      }
      // The loop leaves an odd last byte unread, and it counts as one malformed character.
      if (bytes.size() % 2) appendUtf8(out, kReplacement);
      break;
  }
  return out;
}

}  // namespace Pellory::RcxCrypto
