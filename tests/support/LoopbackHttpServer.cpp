#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace testsupport {

namespace {

// Sizes are compared first, so std::equal cannot read past b. The casts matter because
// std::tolower is undefined for negative char values.
bool sameNameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A range with satisfiable false is answered with 416. That differs from parseRange returning
// nothing, which leaves the full body with status 200.
struct ByteRange {
  std::size_t first = 0;
  std::size_t last = 0;  // inclusive
  bool satisfiable = true;
};

// Takes leading digits off text. With no digits, or a number too large for size_t, it returns
// false and leaves text as it was.
bool takeNumber(std::string_view& text, std::size_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(std::size_t(end - text.data()));
  return true;
}

// One range of "bytes=A-B", "bytes=A-" or "bytes=-N" against a body of `size` bytes; none for
// anything else (several ranges, other units, bad syntax), which a server may ignore.
std::optional<ByteRange> parseRange(std::string_view header, std::size_t size) {
  if (header.substr(0, 6) != "bytes=" || header.find(',') != std::string_view::npos) return std::nullopt;
  header.remove_prefix(6);
  ByteRange range;
  if (!header.empty() && header.front() == '-') {
    header.remove_prefix(1);
    std::size_t suffix = 0;
    // The number must use up the rest of the header, so "bytes=-5x" is ignored, as is a suffix of
    // zero.
    if (!takeNumber(header, suffix) || !header.empty() || suffix == 0) return std::nullopt;
    // Returns before size - 1 could wrap around for an empty body.
    if (size == 0) return ByteRange{0, 0, false};
    // For 10 bytes, "bytes=-3" gives 7 to 9, and "bytes=-20" gives the whole body, 0 to 9.
    range.first = suffix >= size ? 0 : size - suffix;
    range.last = size - 1;
    return range;
  }
  if (!takeNumber(header, range.first) || header.empty() || header.front() != '-') return std::nullopt;
  header.remove_prefix(1);
  // The end defaults to the last byte and an explicit end is capped to it: for 10 bytes, both
  // "bytes=4-" and "bytes=4-99" give 4 to 9.
  range.last = size == 0 ? 0 : size - 1;
  if (!header.empty()) {
    std::size_t last = 0;
    if (!takeNumber(header, last) || !header.empty() || last < range.first) return std::nullopt;
    range.last = std::min(last, range.last);
  }
  // A start equal to the size is already out of reach: "bytes=10-" on 10 bytes is unsatisfiable,
  // as is any start on an empty body.
  if (range.first >= size) range.satisfiable = false;
  return range;
}

}  // namespace

// Returns the first match. A missing header and an empty one both give an empty string; hasHeader
// tells them apart.
std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameNameNoCase(key, name)) return value;
  }
  return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameNameNoCase(h.first, name); });
}

LoopbackHttpServer::LoopbackHttpServer() : server_(std::make_unique<httplib::Server>()) { listen(); }

LoopbackHttpServer::LoopbackHttpServer(const std::filesystem::path& certificateFile,
                                       const std::filesystem::path& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())), tls_(true) {
  // Checked before listen(), so a bad certificate throws while no thread has been started.
  if (!server_->is_valid()) throw std::runtime_error("loopback server: bad certificate or key");
  listen();
}

void LoopbackHttpServer::listen() {
  // Enough workers for held requests plus the connections a client keeps alive.
  server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  // One request per connection ("Connection: close"): an idle kept-alive connection would
  // hold stop() for the whole keep-alive time-out.
  server_->set_keep_alive_max_count(1);
  // The handlers are in place before the accept loop starts, so the first connection already finds
  // them.
  install();
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() is ignored until the accept loop runs, so do not hand out a server before that.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

// The path is appended unchanged and needs its own leading slash.
std::string LoopbackHttpServer::url(std::string_view path) const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::route(const std::string& method, const std::string& path, ScriptedResponse response) {
  // Each request gets its own copy of the response, so the handler can cut or move the body
  // without changing the route.
  route(method, path, [response](const RecordedRequest&) { return response; });
}

// A second route for the same method and path replaces the first, whatever its kind.
void LoopbackHttpServer::route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = Route{Kind::Scripted, std::move(handler)};
}

void LoopbackHttpServer::redirect(const std::string& method, const std::string& path, const std::string& location,
                                  int status) {
  // A location without a scheme is a path on this server: "/b" becomes this server's base address
  // followed by /b. A full address is kept, so a redirect can lead to another server.
  std::string target = location.find("://") == std::string::npos ? url(location) : location;
  ScriptedResponse response;
  response.status = status;
  response.headers.emplace_back("Location", target);
  route(method, path, response);
}

void LoopbackHttpServer::hang(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = Route{Kind::Hang, nullptr};
}

void LoopbackHttpServer::drop(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = Route{Kind::Drop, nullptr};
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t LoopbackHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

// Counts requests waiting in a hang route right now, so a test can wait until a client is really
// stuck before it acts.
std::size_t LoopbackHttpServer::hangingCount() const {
  std::lock_guard lock(mutex_);
  return hanging_;
}

// Covers held responses and also bodies paused midway, since both wait in waitForRelease().
std::size_t LoopbackHttpServer::heldCount() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void LoopbackHttpServer::release() {
  {
    std::lock_guard lock(mutex_);
    // The flag stays set: nothing in the code here clears it, so requests held later pass straight
    // through.
    released_ = true;
  }
  stopped_.notify_all();
}

// True when the whole delay has passed, false as soon as the server stops. release() signals the
// same condition variable, but the predicate ignores it, so a delay is not cut short by it.
bool LoopbackHttpServer::waitOrStop(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  return !stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

bool LoopbackHttpServer::waitForRelease() {
  std::unique_lock lock(mutex_);
  ++held_;
  stopped_.wait(lock, [this] { return stopping_ || released_; });
  --held_;
  // Stopping wins over releasing: a handler woken when both are set gives up.
  return !stopping_;
}

// The flag is set and the waiters are woken before the join, because a handler still waiting would
// keep the listening thread from finishing. A repeated call, such as the destructor's after an
// explicit stop, returns early once the thread is joined.
void LoopbackHttpServer::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  stopped_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void LoopbackHttpServer::install() {
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    // The routes answer ranges themselves (or decline to); the library would otherwise cut
    // every body to the requested range whatever status the route gave.
    const_cast<httplib::Request&>(req).ranges.clear();
    RecordedRequest record;
    record.method = req.method;
    record.path = req.path;
    record.target = req.target;
    record.body = req.body;
    for (const auto& [key, value] : req.headers) record.headers.emplace_back(key, value);

    Route route;
    bool found = false;
    {
      // Recording comes before the route lookup and any delay, so requests() also shows unrouted,
      // hanging and held requests. The route is copied out because its handler runs without the
      // lock and may call back into the server.
      std::lock_guard lock(mutex_);
      requests_.push_back(record);
      auto it = routes_.find({req.method, req.path});
      if (it != routes_.end()) {
        route = it->second;
        found = true;
      }
    }
    if (!found) {
      res.status = 404;
      res.set_content("no route", "text/plain");
      return;
    }
    switch (route.kind) {
      case Kind::Hang: {
        // Only stop() ends this wait; release() does not.
        std::unique_lock lock(mutex_);
        ++hanging_;
        stopped_.wait(lock, [this] { return stopping_; });
        --hanging_;
        res.status = 503;
        return;
      }
      case Kind::Drop:
        // Promises 1024 bytes but fails on the first call for content, so the client sees the
        // connection end before the body is complete.
        res.set_content_provider(
            1024, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
      case Kind::Scripted: {
        ScriptedResponse response = route.handler(record);
        // The delay runs first and the hold second, so a response with both waits out its delay
        // before it counts as held.
        if (response.delay.count() > 0 && !waitOrStop(response.delay)) {
          res.status = 503;
          return;
        }
        if (response.held && !waitForRelease()) {
          res.status = 503;
          return;
        }
        res.status = response.status;
        for (const auto& [key, value] : response.headers) res.set_header(key, value);
        // Ranges are applied only to a scripted 200 that opts in. For "0123456789" and "bytes=2-5"
        // the answer is 206, Content-Range "bytes 2-5/10" and the body "2345", 5 - 2 + 1 bytes.
        if (response.status == 200 && response.ranges) {
          res.set_header("Accept-Ranges", "bytes");
          if (record.hasHeader("Range")) {
            if (auto range = parseRange(record.header("Range"), response.body.size())) {
              // Taken before the body is cut, since Content-Range must name the full size.
              const std::string total = std::to_string(response.body.size());
              if (!range->satisfiable) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + total);
                response.body.clear();
              } else {
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                    std::to_string(range->last) + "/" + total);
                response.body = response.body.substr(range->first, range->last - range->first + 1);
              }
            }
          }
        }
        if (response.isChunked) {
          // Shared ownership keeps the body alive after this handler returns, when the library
          // calls the provider. Pieces are at most 4096 bytes: 5000 bytes go out as 4096 and then
          // 904, and done() follows the second. An empty body ends at once. A chunked response
          // ignores breakKind.
          auto body = std::make_shared<std::string>(std::move(response.body));
          res.set_chunked_content_provider(response.contentType, [body](size_t offset, httplib::DataSink& sink) {
            if (offset < body->size() && !sink.write(body->data() + offset, std::min<size_t>(4096, body->size() - offset)))
              return false;
            if (offset + 4096 >= body->size()) sink.done();
            return true;
          });
          return;
        }
        // A break point at or beyond the end of the body, measured after any range cut, has no
        // effect.
        if (response.breakKind == ScriptedResponse::Break::None || response.breakAfter >= response.body.size()) {
          res.set_content(response.body, response.contentType);
          return;
        }
        auto body = std::make_shared<std::string>(std::move(response.body));
        const std::size_t cut = response.breakAfter;
        const bool pause = response.breakKind == ScriptedResponse::Break::Pause;
        // The full length is announced, but writing halts at cut: with 10 bytes and a cut of 4,
        // bytes 0 to 3 go out. Then the provider either fails, which breaks the connection, or
        // with Pause waits for release() and sends the rest. A stop during the pause also breaks
        // it.
        res.set_content_provider(body->size(), response.contentType,
                                 [this, body, cut, pause](size_t offset, size_t length, httplib::DataSink& sink) {
                                   if (offset < cut) {
                                     std::size_t n = std::min(length, cut - offset);
                                     return sink.write(body->data() + offset, n);
                                   }
                                   if (!pause || !waitForRelease()) return false;
                                   return sink.write(body->data() + offset, length);
                                 });
        return;
      }
    }
  };
  // The pattern takes in unrouted paths too, so they are recorded and get the handler's own 404.
  server_->Get(".*", handle);
  server_->Put(".*", handle);
  server_->Post(".*", handle);
  server_->Patch(".*", handle);
  server_->Delete(".*", handle);
  server_->Options(".*", handle);
}

// Binds a port without ever listening on it. Connections are refused, and the open socket keeps
// the port from being given to someone else meanwhile. Port 0 lets the system choose, so
// getsockname is needed to learn the number.
RefusingPort::RefusingPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error("refusing port: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd_);
    throw std::runtime_error("refusing port: cannot bind 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() { ::close(fd_); }

std::string RefusingPort::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Owns both OpenSSL objects. The free functions accept null, so a partly filled Keys can be
// destroyed when the constructor throws.
struct TestCertificateAuthority::Keys {
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  ~Keys() {
    X509_free(certificate);
    EVP_PKEY_free(key);
  }
};

namespace {

[[noreturn]] void certificateFailure(const std::string& what) {
  throw std::runtime_error("test certificates: cannot " + what);
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Issuer and subject must be in the context because values such as "hash" and "keyid:always" are
  // worked out from these certificates.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) certificateFailure(std::string("make the extension ") + value);
  // X509_add_ext stores a copy, so the extension is freed here. Position -1 appends it.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// An unsigned certificate for `key` named `commonName`, issued by `issuer` (itself when null).
X509* makeCertificate(EVP_PKEY* key, const std::string& commonName, long serial, X509* issuer) {
  X509* certificate = X509_new();
  // The field counts from zero, so 2 means version 3, which extensions require.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
  // Valid from an hour ago until a day ahead, which leaves room for clocks that differ slightly.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // Comes after the subject is set, because a self-issued certificate copies its own subject as
  // issuer. The caller owns the result.
  X509_set_issuer_name(certificate, X509_get_subject_name(issuer ? issuer : certificate));
  return certificate;
}

void writePem(const std::filesystem::path& path, X509* certificate, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) certificateFailure("write " + path.string());
  // Writes the certificate when there is one and otherwise the key, unencrypted. The file is
  // closed before a failure is thrown.
  bool ok = certificate ? PEM_write_X509(file, certificate) == 1
                        : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(file);
  if (!ok) certificateFailure("write " + path.string());
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(std::filesystem::path dir)
    : dir_(std::move(dir)), certificateFile_(dir_ / "ca.pem"), keys_(std::make_unique<Keys>()) {
  keys_->key = EVP_EC_gen("P-256");
  if (!keys_->key) certificateFailure("make a key");
  X509* ca = makeCertificate(keys_->key, "Loopback Test CA", serial_++, nullptr);
  // Handed to keys_ at once, so it is freed if a later step throws.
  keys_->certificate = ca;
  addExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
  // Must be present before issue() runs, since "keyid:always" takes the key identifier from this
  // certificate. The extensions also have to precede the signature, which covers them.
  addExtension(ca, ca, NID_subject_key_identifier, "hash");
  if (X509_sign(ca, keys_->key, EVP_sha256()) == 0) certificateFailure("sign the authority");
  writePem(certificateFile_, ca, nullptr);
}

// Defined here because destroying keys_ needs the complete Keys type.
TestCertificateAuthority::~TestCertificateAuthority() = default;

TestCertificateAuthority::Issued TestCertificateAuthority::issue(const std::string& name,
                                                                 const std::string& subjectAltName) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) certificateFailure("make a key");
  X509* certificate = makeCertificate(key, name, serial_++, keys_->certificate);
  addExtension(certificate, keys_->certificate, NID_basic_constraints, "critical,CA:FALSE");
  addExtension(certificate, keys_->certificate, NID_key_usage, "critical,digitalSignature");
  addExtension(certificate, keys_->certificate, NID_ext_key_usage, "serverAuth");
  addExtension(certificate, keys_->certificate, NID_subject_alt_name, subjectAltName.c_str());
  addExtension(certificate, keys_->certificate, NID_authority_key_identifier, "keyid:always");
  // The result is kept rather than thrown on at once, so the certificate and key are freed first
  // and no files are written for a failed signature.
  bool signed_ = X509_sign(certificate, keys_->key, EVP_sha256()) != 0;
  Issued issued{dir_ / (name + ".pem"), dir_ / (name + "-key.pem")};
  if (signed_) {
    writePem(issued.certificateFile, certificate, nullptr);
    writePem(issued.keyFile, nullptr, key);
  }
  X509_free(certificate);
  EVP_PKEY_free(key);
  if (!signed_) certificateFailure("sign " + name);
  return issued;
}

}  // namespace testsupport
