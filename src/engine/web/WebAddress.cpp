#include "engine/web/WebAddress.h"

#include <cctype>

namespace engine {

namespace {

// Only text is lowered, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes of a URL; a '%' that starts no escape stays as it is.
std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after the '%', so a trailing "%4" is copied as it stands. "%20" gives 2
    // * 16 + 0 = 32, a space. Decoded output is not scanned again: "%2541" becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The path part after "file://": "/abs", "localhost/abs", or (leniently) a relative path
// that was pasted behind the scheme.
bool filePathOf(std::string_view rest, std::string& path, std::string& error) {
  // Removes nine of the ten characters matched, so the path keeps its leading "/": "localhost/a"
  // becomes "/a".
  if (startsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty()) {
    error = "the address names no file";
    return false;
  }
  path = percentDecode(rest);
  // Checked after decoding, because "%00" only turns into a NUL there, and a C file call would end
  // the path at it.
  if (path.find('\0') != std::string::npos) {
    error = "the address contains a NUL character";
    return false;
  }
  return true;
}

// "scheme://" at the start: true and the lower-case scheme.
bool schemeOf(std::string_view url, std::string& scheme) {
  auto sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (std::size_t i = 0; i < sep; ++i) {
    char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  scheme.clear();
  for (std::size_t i = 0; i < sep; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  return true;
}

}  // namespace

std::string WebAddress::escapePath(std::string_view path) {
  static constexpr std::string_view kKept = "-._~/:@$&'()*+,;=";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    // Unsigned, because the shift below must give an index from 0 to 15 for bytes above 127 too:
    // 0xC3 becomes "%C3".
    auto byte = static_cast<unsigned char>(c);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || kKept.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string WebAddress::encodePathSegments(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Stricter than escapePath(): characters such as '+', '&' and ':' are escaped here as well, so
    // "a+b" becomes "a%2Bb".
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved || c == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string WebAddress::archiveEntryUrl(std::string_view archivePath, std::string_view entry) {
  // Escaping turns '!' into "%21", so the "!/" put in here is the first one in the result and
  // parse() splits at the right place even for an archive path like "/a!/b".
  return "jar:file://" + escapePath(archivePath) + "!/" + escapePath(entry);
}

WebAddress WebAddress::parse(std::string_view url) {
  WebAddress address;
  auto invalid = [&](std::string why) {
    address.kind = Kind::Invalid;
    address.error = "bad address \"" + std::string(url) + "\": " + std::move(why);
    return address;
  };
  if (url.empty()) return invalid("empty");

  // Must come before schemeOf(), which rejects the ':' inside "jar:file" and would let the address
  // pass as a plain path.
  if (startsWithNoCase(url, "jar:")) {
    if (!startsWithNoCase(url, "jar:file://")) return invalid("only jar:file:// archives can be read");
    std::string_view rest = url.substr(11);
    // Searched in the undecoded text, so an escaped "%21/" in the archive path does not split it.
    auto bang = rest.find("!/");
    if (bang == std::string_view::npos) return invalid("no \"!/\" between archive and entry");
    std::string error;
    if (!filePathOf(rest.substr(0, bang), address.path, error)) return invalid(error);
    address.entry = percentDecode(rest.substr(bang + 2));
    if (address.entry.empty()) return invalid("the address names no entry");
    address.kind = Kind::ArchiveEntry;
    return address;
  }

  std::string scheme;
  if (schemeOf(url, scheme)) {
    if (scheme == "http" || scheme == "https") {
      address.kind = Kind::Http;
      return address;
    }
    if (scheme == "file") {
      std::string error;
      if (!filePathOf(url.substr(7), address.path, error)) return invalid(error);
      address.kind = Kind::File;
      return address;
    }
    return invalid("unsupported protocol \"" + scheme + "\"");
  }

  // A plain path is taken byte for byte with no percent-decoding, so "a%20b" names a file with
  // those five characters.
  if (url.find('\0') != std::string_view::npos) return invalid("contains a NUL character");
  address.kind = Kind::File;
  address.path = std::string(url);
  return address;
}

}  // namespace engine
