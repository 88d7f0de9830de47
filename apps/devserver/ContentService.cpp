#include "devserver/ContentService.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>

#include "engine/core/Json.h"
#include "engine/core/LogText.h"
#include "engine/storage/ArchiveReader.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/RSAKeyXml.h"

namespace fs = std::filesystem;

namespace devserver {

namespace {

constexpr std::size_t kMaxBody = 64 * 1024;         // of a request: the checks send a few dozen bytes
constexpr std::uintmax_t kMaxAnswer = 1 << 20;      // of a stored answer
constexpr std::size_t kChunk = 64 * 1024;

void addContentOption(CLI::App& app, const char* name, std::string& field, const char* text, const char* type) {
  app.add_option(name, field, text)->option_text(type);
}

// Client text in one line: control bytes as \xNN, at most `limit` bytes.
std::string printable(std::string_view text, std::size_t limit = 200) { return engine::printableText(text, limit); }

// Tells whether client text can become part of a file name: 1 to 64 letters, digits, dots,
// underscores or hyphens. No path separator gets through, so the name stays within the folder it
// is appended to.
bool safeId(const std::string& id) {
  if (id.empty() || id.size() > 64 || id == "." || id == "..") return false;
  return std::all_of(id.begin(), id.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
           ch == '_' || ch == '-';
  });
}

std::optional<std::string> readSmallFile(const fs::path& path) {
  std::error_code ec;
  // On an error file_size returns the largest possible value, so this comparison refuses a file
  // whose size cannot be read as well as one that is too big.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxAnswer) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// expanded again. `from` must not be empty, or the loop would keep finding a match.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// An IPv6 address needs brackets to keep its colons apart from the port: ::1 becomes [::1].
std::string hostForUrl(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// Reads decimal digits from the front of `s` and moves `s` past them. A sign, a leading space or a
// value over 64 bits gives false and leaves `s` where it was.
bool takeNumber(std::string_view& s, std::uint64_t& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end == s.data()) return false;
  s.remove_prefix(static_cast<std::size_t>(end - s.data()));
  return true;
}

// Both ends are inclusive. An unsatisfiable range is a valid request that lies outside the file
// and leads to status 416, unlike an empty optional, which means the header is ignored.
struct ByteRange {
  std::uint64_t first = 0, last = 0;
  bool satisfiable = true;
};

// One range of "bytes=A-B", "bytes=A-" or "bytes=-N"; nothing for anything else (several
// ranges, other units), which is answered with the whole file as a server may.
std::optional<ByteRange> parseRange(std::string_view header, std::uint64_t size) {
  if (!header.starts_with("bytes=")) return std::nullopt;
  header.remove_prefix(6);
  ByteRange r;
  if (header.starts_with("-")) {
    header.remove_prefix(1);
    std::uint64_t suffix = 0;
    if (!takeNumber(header, suffix) || !header.empty() || suffix == 0) return std::nullopt;
    if (size == 0) return ByteRange{0, 0, false};
    // The last N bytes: "bytes=-200" of a 1000-byte file is 800 to 999, and an N of 1000 or more
    // gives the whole file.
    r.first = suffix >= size ? 0 : size - suffix;
    r.last = size - 1;
    return r;
  }
  if (!takeNumber(header, r.first) || header.empty() || header.front() != '-') return std::nullopt;
  header.remove_prefix(1);
  // The end for the open form "bytes=A-". An empty file has no last byte, so 0 stands in to avoid
  // wrapping below zero, and the check of `first` at the end marks the range unsatisfiable.
  r.last = size == 0 ? 0 : size - 1;
  if (!header.empty()) {
    std::uint64_t last = 0;
    if (!takeNumber(header, last) || !header.empty() || last < r.first) return std::nullopt;
    // An end past the file is shortened, not refused: "bytes=900-5000" of 1000 bytes becomes 900
    // to 999.
    r.last = std::min(last, r.last);
  }
  if (r.first >= size) r.satisfiable = false;
  return r;
}

// Signs the bytes of `text` with SHA-256 and returns the signature in Base64. No padding is chosen
// here, so an RSA key uses OpenSSL's default, PKCS#1 v1.5. The key stays the caller's.
std::string signSha256(EVP_PKEY* key, const std::string& text) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The first EVP_DigestSign call has no buffer and only reports the largest size a signature can
  // have; the second one writes it and sets the real length, to which the vector is then trimmed.
  std::size_t length = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1)
    throw std::runtime_error("cannot sign the hotfix answer");
  std::vector<std::uint8_t> signature(length);
  if (EVP_DigestSign(ctx.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size()) != 1)
    throw std::runtime_error("cannot sign the hotfix answer");
  signature.resize(length);
  return Pellory::RcxCrypto::Base64::ToBase64String(signature);
}

}  // namespace

// CLI11 keeps references to the fields and fills them while parsing, so `options` must outlive the
// parse. A field whose option is not given keeps its default from ContentOptions.
void addContentOptions(CLI::App& app, ContentOptions& options) {
  addContentOption(app, "--content", options.contentDir,
                   "serve the version and hotfix checks, the manifest, the resource files and the analytics sink from "
                   "DIR (written by shell-pack update; docs/devserver.md)",
                   "DIR");
  app.add_option("--port", options.port, "the port of the content service (default 8701; 0: a free port, printed)")
      ->option_text("PORT")
      ->check(CLI::Range(0, 65535));
  addContentOption(app, "--public-url", options.publicUrl,
                   "what {base} in the answers becomes (default: http://ADDRESS:PORT the request came to)", "URL");
  addContentOption(app, "--hotfix-key", options.hotfixKey,
                   "sign each hotfix answer's CSharpHotfix with this RSA private key (XML form): \"Signature\"", "FILE");
  app.add_option("--fault", options.faults,
                 "make a fault on a route: ROUTE:delay=MS|status=CODE|drop|truncate[:times=N] (repeatable)")
      ->option_text("SPEC");
  app.add_flag("--answers-only", options.answersOnly,
               "serve only the version and hotfix checks and the analytics sink (files come from elsewhere, "
               "docs/deploy.md)");
}

// Keeps the OpenSSL key type out of the header, which only declares this struct.
struct ContentService::Signer {
  shell::EvpPkeyPtr key;
};

// What a route method decided, before any fault is applied to it. When `file` is empty, `body` is
// sent and `offset` and `length` are not used.
struct ContentService::Answer {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  fs::path file;  // streamed from here when set: bytes [offset, offset + length)
  std::uint64_t offset = 0, length = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  // Goes into the printed request line, not to the client.
  std::string note;

  static Answer text(int status, std::string body, std::string note = {}) {
    Answer a;
    a.status = status;
    a.body = std::move(body) + "\n";
    a.note = std::move(note);
    return a;
  }
  // The number of bytes the response announces: for a file this is the length of the chosen range,
  // not of the whole file.
  std::uint64_t size() const { return file.empty() ? body.size() : length; }
};

// `faults_` is built from `settings_`, which works because the header declares `settings_` before
// it.
ContentService::ContentService(Settings settings, Print print)
    : settings_(std::move(settings)),
      print_(std::make_shared<const Print>(std::move(print))),
      faults_(settings_.faults),
      server_(std::make_unique<httplib::Server>()) {
  std::error_code ec;
  if (!fs::is_directory(settings_.contentDir, ec))
    throw std::invalid_argument("--content " + settings_.contentDir.string() + ": not a folder");
  // Resolved once here because file() compares the parts of this path with those of resolved
  // request paths; an unresolved link in the root would make every comparison fail.
  root_ = fs::canonical(settings_.contentDir, ec);
  if (!fs::is_directory(root_ / "version", ec))
    throw std::invalid_argument("--content " + settings_.contentDir.string() +
                                ": no version/ folder (is it the output of shell-pack update?)");
  // Without the file routes nothing reads the manifest, so an answers-only folder may lack it.
  if (!settings_.answersOnly && !fs::is_regular_file(root_ / "manifest", ec))
    throw std::invalid_argument("--content " + settings_.contentDir.string() + ": no manifest");
  auto& url = settings_.publicUrl;
  while (url.ends_with("/")) url.pop_back();
  if (!url.empty()) {
    const bool scheme = url.starts_with("http://") || url.starts_with("https://");
    // The URL is pasted unescaped into stored JSON text, where a quote, a backslash or a control
    // character would break the string around it.
    const bool plain = std::none_of(url.begin(), url.end(), [](unsigned char c) {
      return c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '{' || c == '}';
    });
    if (!scheme || !plain) throw std::invalid_argument("--public-url " + url + ": not a plain http:// or https:// URL");
  }
  if (!settings_.hotfixKeyXml.empty()) {
    auto signer = std::make_shared<Signer>();
    // Any failure to read the key is rethrown as std::invalid_argument, so the caller has one
    // exception type for all bad settings.
    try {
      signer->key = shell::RSAKeyXml::Read(settings_.hotfixKeyXml, true, "--hotfix-key");
    } catch (const std::exception& e) {
      throw std::invalid_argument(e.what());
    }
    signer_ = std::move(signer);
  }
  install();
}

// The handlers use the members through `this`, so the thread has to be joined before they are
// destroyed.
ContentService::~ContentService() { stop(); }

void ContentService::start(const std::string& address, int port) {
  // Address reuse only: httplib's default also shares the port with any other server that asks
  // (SO_REUSEPORT), so a port in use would be taken twice instead of refused.
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof yes);
  });
  // The two bind calls report differently, one with a port or a negative value, the other with a
  // bool; both are brought to a port or -1.
  const int bound = port == 0 ? server_->bind_to_any_port(address) : (server_->bind_to_port(address, port) ? port : -1);
  if (bound <= 0)
    throw std::runtime_error("cannot listen on " + hostForUrl(address) + ":" + std::to_string(port) +
                             " (in use, or not an address of this machine)");
  port_ = bound;
  (*print_)("http: listening on http://" + hostForUrl(address) + ":" + std::to_string(port_) + ", serving " +
            root_.string() + (settings_.answersOnly ? " (answers only)" : ""));
  // Binding was done above on the caller's thread, so a port in use is thrown from start() instead
  // of being lost in this thread.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

void ContentService::stop() {
  {
    // The flag is set before the server is stopped and the thread joined, since a handler sleeping
    // in a delay fault would otherwise hold up the join for the rest of its delay. A second call
    // does no harm: the thread is no longer joinable.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

bool ContentService::waitOrStop(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  // The predicate is tested before sleeping and after each wake-up, so a stop that came earlier
  // returns at once and a spurious wake-up does not end the delay.
  return !stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

std::string ContentService::base(const httplib::Request& req) const {
  if (!settings_.publicUrl.empty()) return settings_.publicUrl;
  return "http://" + hostForUrl(req.local_addr) + ":" + std::to_string(req.local_port);
}

void ContentService::install() {
  // The library's pool has about one worker per core, so a few idle clients would stall the rest.
  const unsigned workers = std::max(1u, settings_.workers);
  server_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  server_->set_payload_max_length(kMaxBody);
  server_->set_keep_alive_timeout(2);
  server_->set_read_timeout(std::chrono::duration_cast<std::chrono::microseconds>(settings_.readTimeout));
  // Before the body is read: the library reads a negative length as a huge one and waits for it.
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return refuseBadLength(req, res) ? httplib::Server::HandlerResponse::Handled
                                     : httplib::Server::HandlerResponse::Unhandled;
  });
  auto route = [this](std::string name) {
    return [this, name](const httplib::Request& req, httplib::Response& res) { handle(name, req, res); };
  };
  server_->Put("/version", route("version"));
  server_->Put("/hotfix", route("hotfix"));
  server_->Put("/analytics", route("analytics"));
  if (!settings_.answersOnly) {
    server_->Get("/manifest", route("manifest"));
    server_->Get("/manifest.sig", route("signature"));
    server_->Get("/files/.*", route("files"));
  }
  server_->Get(".*", route(""));
  server_->Put(".*", route(""));
  server_->Post(".*", route(""));
}

// Content-Length must be one plain decimal number (repeated only with the same value) of at
// most the body limit: 400 otherwise, 413 above the limit, and the connection closes unread.
bool ContentService::refuseBadLength(const httplib::Request& req, httplib::Response& res) {
  const auto [first, last] = req.headers.equal_range("Content-Length");
  if (first == last) return false;
  std::optional<std::uint64_t> length;
  bool valid = true;
  for (auto it = first; it != last && valid; ++it) {
    const std::string& text = it->second;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    valid = ec == std::errc() && end == text.data() + text.size() && (!length || *length == value);
    length = value;
  }
  if (valid && *length <= kMaxBody) return false;
  const int status = valid ? 413 : 400;
  const std::string why = valid ? "a body above the " + std::to_string(kMaxBody / 1024) + " KiB limit" : "bad Content-Length";
  res.status = status;
  res.set_header("Connection", "close");
  // The library keeps the connection open after its answer and would read the unread body as
  // the next request; a provider that ends with false makes it close the connection once the
  // whole answer is out.
  auto body = std::make_shared<const std::string>(why + "\n");
  res.set_content_provider(body->size(), "text/plain", [body](std::size_t, std::size_t, httplib::DataSink& sink) {
    sink.write(body->data(), body->size());
    return false;
  });
  (*print_)("http: " + req.method + " " + printable(req.path, 300) + " -> " + std::to_string(status) + " (" + why +
            ": \"" + printable(first->second, 40) + "\")");
  return true;
}

ContentService::Answer ContentService::versionAnswer(const httplib::Request& req) {
  auto body = engine::parseJsonObject(req.body, "the version check's body");
  if (!body) return Answer::text(400, body.error());
  auto id = body->find("PlatformId");
  if (id == body->end() || !id->is_string()) return Answer::text(400, "the body has no \"PlatformId\" text");
  const std::string platform = id->get<std::string>();
  const std::string shown = "platform " + printable(platform, 64);
  auto text = safeId(platform) ? readSmallFile(root_ / "version" / (platform + ".json")) : std::nullopt;
  if (!text) return Answer::text(404, "no version answer for this platform", "no answer for " + shown);
  Answer a;
  a.body = replaceAll(*text, "{base}", base(req));
  a.contentType = "application/json";
  a.note = shown;
  return a;
}

ContentService::Answer ContentService::hotfixAnswer(const httplib::Request& req) {
  auto body = engine::parseJsonObject(req.body, "the hotfix check's body");
  if (!body) return Answer::text(400, body.error());
  auto group = body->find("ServerGroup");
  if (group == body->end() || !group->is_string()) return Answer::text(400, "the body has no \"ServerGroup\" text");
  const std::string platform = group->get<std::string>();
  std::string note = "platform " + printable(platform, 64);
  if (auto v = body->find("VersionId"); v != body->end() && v->is_string()) note += ", version " + printable(v->get<std::string>(), 32);

  auto text = safeId(platform) ? readSmallFile(root_ / "hotfix" / (platform + ".json")) : std::nullopt;
  std::string csharp, lua, signature;
  if (text) {
    auto stored = engine::parseJsonObject(*text, "the stored hotfix answer");
    if (!stored) return Answer::text(500, "the stored hotfix answer is damaged", stored.error());
    if (auto c = stored->find("CSharpHotfix"); c != stored->end() && c->is_string()) csharp = c->get<std::string>();
    if (auto l = stored->find("LuaHotfix"); l != stored->end() && l->is_string()) lua = l->get<std::string>();
    // shell-pack update --key stores the chunk's signature; --hotfix-key signs it afresh instead.
    if (auto g = stored->find("Signature"); g != stored->end() && g->is_string()) signature = g->get<std::string>();
  } else {
    note += ", no hotfix: empty answer";
  }
  nlohmann::ordered_json answer;
  answer["CSharpHotfix"] = csharp;
  answer["LuaHotfix"] = lua;
  if (signer_) {
    answer["Signature"] = signSha256(signer_->key.get(), csharp);
    note += ", signed";
  } else if (!signature.empty()) {
    answer["Signature"] = signature;
    note += ", signed by the content";
  }
  Answer a;
  a.body = answer.dump();
  a.contentType = "application/json";
  a.note = note;
  return a;
}

ContentService::Answer ContentService::analytics(const httplib::Request& req) {
  auto body = engine::parseJsonObject(req.body, "the analytics event");
  if (!body) return Answer::text(400, body.error());
  auto field = [&](const char* key) {
    auto it = body->find(key);
    return it != body->end() && it->is_string() ? printable(it->get<std::string>(), 128) : std::string();
  };
  (*print_)("analytics: " + field("EventName") + " (device " + field("DeviceId") + ", platform " + field("PlatformId") +
            ", user " + field("UserId") + ")");
  return Answer::text(200, "ok");
}

ContentService::Answer ContentService::file(const httplib::Request& req, const fs::path& path,
                                            const std::string& contentType) {
  std::error_code ec;
  // Follows links and "..", so a link in the content folder that leads out of it is judged by its
  // target. A path that does not exist sets `ec` and ends as 404.
  const fs::path real = fs::canonical(path, ec);
  // Compares whole path parts, because a text prefix would let /srv/content2 pass for
  // /srv/content.
  const auto inside = [&] {
    auto r = root_.begin(), p = real.begin();
    for (; r != root_.end(); ++r, ++p)
      if (p == real.end() || *p != *r) return false;
    return true;
  };
  if (ec || !inside() || !fs::is_regular_file(real, ec)) return Answer::text(404, "no such file");
  const std::uint64_t size = fs::file_size(real, ec);
  if (ec) return Answer::text(404, "no such file");
  Answer a;
  a.file = real;
  a.contentType = contentType;
  a.length = size;
  a.headers.emplace_back("Accept-Ranges", "bytes");
  if (req.has_header("Range")) {
    // A header that parseRange() does not take leaves the answer as set above: status 200 and the
    // whole file.
    if (auto range = parseRange(req.get_header_value("Range"), size)) {
      if (!range->satisfiable) {
        Answer none = Answer::text(416, "range not satisfiable", "range " + printable(req.get_header_value("Range"), 64));
        none.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return none;
      }
      a.status = 206;
      a.offset = range->first;
      // Both ends count, so 0-99 is 100 bytes.
      a.length = range->last - range->first + 1;
      a.headers.emplace_back("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                  std::to_string(range->last) + "/" + std::to_string(size));
      a.note = "bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) + "/" + std::to_string(size);
    }
  }
  return a;
}

void ContentService::handle(const std::string& route, const httplib::Request& req, httplib::Response& res) {
  // Ranges are answered here; the library would otherwise cut every body to the range asked for.
  const_cast<httplib::Request&>(req).ranges.clear();
  const std::string line = "http: " + req.method + " " + printable(req.path, 300);
  std::int64_t round = 0;
  std::optional<Fault> fault = route.empty() ? std::nullopt : faults_.take(route, req.path, &round);
  std::string faultNote;
  if (fault) faultNote = "fault " + fault->describe() + (fault->times >= 0 || round > 1 ? " #" + std::to_string(round) : "");

  if (fault && fault->kind == Fault::Kind::Delay && !waitOrStop(fault->delay)) {
    res.status = 503;
    (*print_)(line + " -> 503 (stopping during " + faultNote + ")");
    return;
  }
  if (fault && fault->kind == Fault::Kind::Status) {
    res.status = fault->status;
    res.set_content("fault: status " + std::to_string(fault->status) + "\n", "text/plain");
    (*print_)(line + " -> " + std::to_string(fault->status) + " (" + faultNote + ")");
    return;
  }

  Answer a;
  if (route == "version") a = versionAnswer(req);
  else if (route == "hotfix") a = hotfixAnswer(req);
  else if (route == "analytics") a = analytics(req);
  else if (route == "manifest") a = file(req, root_ / "manifest", "application/json");
  else if (route == "signature") a = file(req, root_ / "manifest.sig", "application/json");
  else if (route == "files") {
    const std::string rel = req.path.substr(std::string_view("/files/").size());
    auto normal = engine::ArchiveReader::normalizeEntryName(rel);
    a = normal && *normal == rel ? file(req, root_ / "files" / rel, "application/octet-stream")
                                 : Answer::text(404, "no such file", "refused path");
  } else {
    a = Answer::text(404, "no such route");
  }

  res.status = a.status;
  for (const auto& [k, v] : a.headers) res.set_header(k, v);
  const std::uint64_t size = a.size();
  const bool drop = fault && fault->kind == Fault::Kind::Drop;
  const bool truncate = fault && fault->kind == Fault::Kind::Truncate;
  const std::uint64_t cut = drop ? 0 : truncate ? size / 2 : size;
  std::string notes = a.note;
  if (!faultNote.empty()) notes += (notes.empty() ? "" : ", ") + faultNote;
  std::string outcome = std::to_string(a.status) + ", " + std::to_string(size) + " bytes";
  if (drop) outcome = std::to_string(a.status) + ", dropped before the body";
  if (truncate) outcome = std::to_string(a.status) + ", cut after " + std::to_string(cut) + " of " + std::to_string(size) + " bytes";
  (*print_)(line + " -> " + outcome + (notes.empty() ? "" : " (" + notes + ")"));

  if (a.file.empty() && !drop && !truncate) {
    res.set_content(a.body, a.contentType.c_str());
    return;
  }
  auto body = std::make_shared<std::string>(std::move(a.body));
  auto in = a.file.empty() ? nullptr : std::make_shared<std::ifstream>(a.file, std::ios::binary);
  const std::uint64_t start = a.offset;
  res.set_content_provider(
      static_cast<std::size_t>(size), a.contentType.c_str(),
      [body, in, start, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        if (offset >= cut) return false;  // the fault: close the connection here
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({length, kChunk, cut - offset}));
        if (!in) return sink.write(body->data() + offset, n);
        std::string chunk(n, '\0');
        in->seekg(static_cast<std::streamoff>(start + offset));
        if (!in->read(chunk.data(), static_cast<std::streamsize>(n))) return false;
        return sink.write(chunk.data(), n);
      });
}

}  // namespace devserver
