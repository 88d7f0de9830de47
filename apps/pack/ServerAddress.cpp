#include "ServerAddress.h"

#include <cctype>
#include <charconv>

#include "PackCommands.h"

namespace pack {

namespace {

// The length of "scheme://authority" at the start of an http(s) URL, or 0.
std::size_t originLength(const std::string& url) {
  std::size_t start = 0;
  if (url.starts_with("http://"))
    start = 7;
  else if (url.starts_with("https://"))
    start = 8;
  else
    return 0;
  const std::size_t end = url.find_first_of("/?#", start);
  const std::size_t length = end == std::string::npos ? url.size() : end;
  return length > start ? length : 0;
}

bool validPort(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "80a" fails the end test; "70000"
  // fails the range and "080" the leading zero. The emptiness test guards front().
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= 1 && value <= 65535 &&
         text.front() != '+' && text.front() != '0';
}

// Letters, digits, '.', '-' and '_': a host name or an IPv4 address, nothing a URL could misread.
bool validHost(std::string_view host) {
  if (host.empty()) return false;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) return false;
  return true;
}

bool splitHostPort(std::string_view text, std::string& host, std::string& port) {
  // Splits at the last colon: "a:b:80" gives the host "a:b", which validHost refuses. Both outputs
  // are assigned before the check, so they mean something only when the result is true.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  host = std::string(text.substr(0, colon));
  port = std::string(text.substr(colon + 1));
  return validHost(host) && validPort(port);
}

}  // namespace

bool parseServerOrigin(const std::string& text, std::string& origin, std::string& error) {
  std::string url = text;
  if (url.ends_with("/")) url.pop_back();
  const std::size_t length = originLength(url);
  const std::size_t start = url.starts_with("https://") ? 8 : 7;
  std::string host, port;
  const std::string authority = length ? url.substr(start, length - start) : std::string();
  const bool withPort = authority.find(':') != std::string::npos;
  // A length short of the whole text means a path, query or fragment follows. "h" is checked as a
  // bare host, while "h:" counts as having a port and fails because that port is empty.
  if (length == 0 || length != url.size() ||
      !(withPort ? splitHostPort(authority, host, port) : validHost(authority))) {
    error = "'" + text + "' is not http://HOST[:PORT] (or https://), without a path";
    return false;
  }
  origin = url;
  return true;
}

bool parseGameAddress(const std::string& text, std::string& host, std::string& port, std::string& error) {
  if (!splitHostPort(text, host, port)) {
    error = "'" + text + "' is not HOST:PORT with a port from 1 to 65535";
    return false;
  }
  return true;
}

void applyServerAddress(shell::VersionConfig& record, const std::optional<std::string>& origin,
                        const std::optional<std::pair<std::string, std::string>>& game) {
  if (origin) {
    // The notice page is optional: only an http(s) URL there is moved along.
    if (const std::size_t length = originLength(record.noticeUrl)) record.noticeUrl.replace(0, length, *origin);
    for (auto [name, url] : {std::pair<const char*, std::string*>{"versionUrl", &record.versionUrl},
                             {"hotfixUrl", &record.hotfixUrl}}) {
      const std::size_t length = originLength(*url);
      if (length == 0)
        throw PackError(std::string("--server: the version record's \"") + name + "\" is not an http(s) URL whose "
                        "server could be replaced");
      url->replace(0, length, *origin);
    }
  }
  if (game) {
    record.host = game->first;
    record.port = game->second;
  }
}

}  // namespace pack
