// The development content server as the client meets it: the version answer per platform
// id with its {base} filled in, the hotfix answer with and without a signature, the manifest
// and resource files with byte ranges, paths that try to leave the content, every fault
// kind, the analytics sink, and the program's start, stop and refusals.

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "devserver/ContentService.h"
#include "engine/web/WebAddress.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/RSAHelper.h"
#include "shell/crypto/RSAKeyXml.h"
#include "support/Paths.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using devserver::ContentService;
using Json = nlohmann::json;
using testsupport::writeFile;

// Drives the content service over real HTTP inside the test process, then runs the built program
// as a child process. writeServerSide lays out a content folder, settingsFor points the settings
// at it, and Running starts the service, collects its log lines and holds a client for it.
// RawConnection takes over where a request has to be malformed or left half sent. Every test has
// its own temporary folder and a port picked by the system, so tests do not meet. Log lines and
// error texts are compared by fragment, so rewording them in the service breaks tests here.
const std::string kBlob = "0123456789abcdefghij";  // files/a/blob.bin

// The server side as shell-pack update writes it, cut down to what the routes read.
void writeServerSide(const fs::path& dir) {
  // The size 20 is the length of kBlob and has to change with it. The md5 is a placeholder that no
  // test compares.
  writeFile(dir / "manifest", R"({"assetsList":[{"path":"a/blob.bin","size":20,"md5":"x","packToPackage":true}]})");
  // In the blob the offset can be read off the character: digits stand at 0 to 9 and letters from
  // 10, so "f" is byte 15.
  writeFile(dir / "files/a/blob.bin", kBlob);
  writeFile(dir / "version/10000.json", R"({"VersionId":"1.0.1","ManifestUrl":"{base}","ResourceUrl":"{base}/files","PlatformId":"10000"})");
  // Without {base} in it, this answer must come back byte for byte. Platform 10001 also has no
  // file under hotfix/, which the test of the empty hotfix record needs.
  writeFile(dir / "version/10001.json", R"({"VersionId":"1.0.2","PlatformId":"10001"})");
  writeFile(dir / "hotfix/10000.json", R"({"CSharpHotfix":"ENCIPHERED-CHUNK","LuaHotfix":"for lua"})");
  // Lands beside the content folder, so callers must pass a subfolder of their temporary folder;
  // passing the temporary folder itself would write outside it.
  writeFile(dir.parent_path() / "secret.txt", "outside the content");
}

// A started service with its log and a client. Member order matters: the mutex and lines are
// declared before the service, so they exist before its log callback can run and outlive it on
// destruction. The callback holds this, so the object must stay where it was built.
struct Running {
  explicit Running(ContentService::Settings settings)
      : service(std::move(settings), [this](const std::string& line) {
          // The service may log from its worker threads while the test thread reads the lines.
          std::lock_guard lock(mutex);
          lines.push_back(line);
        }) {
    // Port 0 lets the system choose a free port, so port() is asked after start, and the client
    // can be built no earlier than that.
    service.start("127.0.0.1", 0);
    client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
    // Ten seconds: a request the service does not answer ends as an empty result instead of
    // hanging the test.
    client->set_read_timeout(10);
  }
  // The address that {base} must turn into when no public URL is set.
  std::string base() const { return "http://127.0.0.1:" + std::to_string(service.port()); }
  httplib::Result put(const std::string& path, const std::string& body) {
    return client->Put(path.c_str(), body, "application/json");
  }
  // Copies the log under the lock and ends each line with a newline, so a search text ending in
  // "\n" also proves that the line stops there.
  std::string printed() {
    std::lock_guard lock(mutex);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }

  std::mutex mutex;  // guards lines
  std::vector<std::string> lines;
  ContentService service;
  std::unique_ptr<httplib::Client> client;
};

ContentService::Settings settingsFor(const fs::path& dir) {
  ContentService::Settings s;
  s.contentDir = dir;
  return s;
}

// A bare connection, for requests no well-behaved client would send.
class RawConnection {
 public:
  RawConnection(int port, const std::string& bytes) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // True once the socket is open, connected and has taken every byte; the && chain stops at the
    // first failure. MSG_NOSIGNAL turns a send to a closed connection into an error, where SIGPIPE
    // would end the test program.
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                 ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The destructor closes the descriptor, so a copy would close it a second time.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool connected() const { return connected_; }
  // What the server sends until it closes the connection; nothing when it is still open after `wait`.
  std::optional<std::string> readUntilClosed(std::chrono::milliseconds wait) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      // Recomputed on each turn, so a server that trickles bytes cannot stretch the wait beyond
      // the deadline.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      // A poll result of 0 is a time-out and a negative one an error; both report that no close
      // was seen, and bytes read so far are dropped.
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // 0 is an orderly close and a negative value an error such as a reset. Both count as closed
      // and keep what arrived, so an empty string means closed without a byte, unlike nullopt.
      if (n <= 0) return got;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Still open, with nothing sent by the server so far.
  bool openAndSilent() {
    // With a zero time-out poll returns at once. Data, a close or an error would all count as an
    // event and give 1, so 0 means still open and silent.
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

}  // namespace

TEST(ContentService, AnswersTheVersionCheckPerPlatform) {
  testsupport::TempDir dir("content-version");
  writeServerSide(dir / "c");
  Running server(settingsFor(dir / "c"));
  const std::string base = server.base();
  struct Case {
    std::string body;
    int status;
    std::string answer;  // exact body, or a fragment for errors
  };
  // The id "../hotfix/10000" would lead from version/ to a file that exists, so its 404 shows that
  // the id cannot step out of that folder. The key is case-sensitive: "platformId" counts as
  // missing and gives 400, while an unknown id gives 404.
  const std::vector<Case> cases = {
      {R"({"PlatformId":"10000"})", 200,
       R"({"VersionId":"1.0.1","ManifestUrl":")" + base + R"(","ResourceUrl":")" + base + R"(/files","PlatformId":"10000"})"},
      {R"({"PlatformId":"10001"})", 200, R"({"VersionId":"1.0.2","PlatformId":"10001"})"},
      {R"({"PlatformId":"99"})", 404, "no version answer"},
      {R"({"PlatformId":"../hotfix/10000"})", 404, "no version answer"},
      {R"({"platformId":"10000"})", 400, "no \"PlatformId\""},
      {"PlatformId=10000", 400, "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto r = server.put("/version", c.body);
    // An empty result means no response came at all, and reading through it would be undefined, so
    // this has to be an ASSERT and not an EXPECT.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(r->body, c.answer);
      EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    } else {
      EXPECT_NE(r->body.find(c.answer), std::string::npos) << r->body;
    }
  }
  EXPECT_NE(server.printed().find("http: PUT /version -> 200, "), std::string::npos) << server.printed();

  // A public URL replaces the address the request came to.
  auto settings = settingsFor(dir / "c");
  // The trailing slash is deliberate input: the template is "{base}/files", so pasting the URL in
  // unchanged would give "8080//files", and the test expects a single slash.
  settings.publicUrl = "http://files.example:8080/";
  Running behindProxy(std::move(settings));
  auto r = behindProxy.put("/version", R"({"PlatformId":"10000"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["ResourceUrl"], "http://files.example:8080/files");
}

// Covers the hotfix answer without a key, where the stored file comes back unchanged, and with
// one, where a Signature over the CSharpHotfix text is added.
TEST(ContentService, SignsTheHotfixAnswerWhenGivenAKey) {
  testsupport::TempDir dir("content-hotfix");
  writeServerSide(dir / "c");
  {
    Running unsigned_(settingsFor(dir / "c"));
    auto r = unsigned_.put("/hotfix", R"({"ServerGroup":"10000","VersionId":"1.0.0"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, R"({"CSharpHotfix":"ENCIPHERED-CHUNK","LuaHotfix":"for lua"})");
    // A platform without a hotfix gets the empty record: nothing to run, the boot goes on.
    r = unsigned_.put("/hotfix", R"({"ServerGroup":"10001","VersionId":"1.0.0"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"CSharpHotfix":"","LuaHotfix":""})");
    // ServerGroup is the field that must be present: the fault test below sends it without
    // VersionId and gets 200.
    EXPECT_EQ(unsigned_.put("/hotfix", "{}")->status, 400);
  }

  // The pair is made during the test; the service gets the private half, and the public half
  // checks what it signed.
  const auto keys = shell::RSAHelper::GenerateKeyPair(1024);
  auto settings = settingsFor(dir / "c");
  settings.hotfixKeyXml = keys.privateKeyXml;
  Running signed_(std::move(settings));
  auto r = signed_.put("/hotfix", R"({"ServerGroup":"10000","VersionId":"1.0.0"})");
  ASSERT_TRUE(r);
  const Json answer = Json::parse(r->body);
  EXPECT_EQ(answer["CSharpHotfix"], "ENCIPHERED-CHUNK");
  const auto signature = Pellory::RcxCrypto::Base64::FromBase64String(answer["Signature"].get<std::string>());
  // Checks an RSA signature with SHA-256 over the given text, with OpenSSL's default padding, PKCS
  // #1 v1.5, as none is set. A mismatch gives 0 and an error a negative value, so comparing with 1
  // treats both as not verified. Each call makes a new context, since one context serves one
  // verification.
  auto verify = [&](const std::string& text) {
    auto key = shell::RSAKeyXml::Read(keys.publicKeyXml, false, "public");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EXPECT_EQ(EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()), 1);
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
  };
  EXPECT_TRUE(verify("ENCIPHERED-CHUNK"));
  // One added space must break the signature, which shows that verify can fail at all.
  EXPECT_FALSE(verify("ENCIPHERED-CHUNK "));
  EXPECT_NE(signed_.printed().find("(platform 10000, version 1.0.0, signed)"), std::string::npos) << signed_.printed();

  auto bad = settingsFor(dir / "c");
  bad.hotfixKeyXml = keys.publicKeyXml;  // a public key cannot sign
  // The constructor itself refuses the key, so the error appears before anything listens.
  EXPECT_THROW(ContentService(std::move(bad), [](const std::string&) {}), std::invalid_argument);
}

TEST(ContentService, ServesFilesWithRangesAndNothingOutsideTheContent) {
  testsupport::TempDir dir("content-files");
  writeServerSide(dir / "c");
  // The link lies inside files/ but its target does not, so a check on the path text alone would
  // let it through.
  fs::create_symlink(dir / "secret.txt", dir / "c/files/link.txt");
  Running server(settingsFor(dir / "c"));
  auto& client = *server.client;

  auto whole = client.Get("/files/a/blob.bin");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, kBlob);
  EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
  EXPECT_EQ(client.Get("/manifest")->get_header_value("Content-Type"), "application/json");

  struct Range {
    std::string header;
    int status;
    std::string body, contentRange;
  };
  // Both ends of a range are inclusive, so 2-5 is four bytes. "-3" means the last three, 20 - 3 =
  // 17 up to 19. An end past the file is cut to 19, but a start at 20 has no byte left and gives
  // 416. Two ranges in one header get the whole file with 200, and the empty string then stands
  // for an absent Content-Range.
  for (const auto& c : std::vector<Range>{{"bytes=2-5", 206, "2345", "bytes 2-5/20"},
                                          {"bytes=15-", 206, "fghij", "bytes 15-19/20"},
                                          {"bytes=-3", 206, "hij", "bytes 17-19/20"},
                                          {"bytes=18-99", 206, "ij", "bytes 18-19/20"},
                                          {"bytes=20-", 416, "range not satisfiable\n", "bytes */20"},
                                          {"bytes=1-2,4-5", 200, kBlob, ""}}) {
    SCOPED_TRACE(c.header);
    auto r = client.Get("/files/a/blob.bin", {{"Range", c.header}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body, c.body);
    EXPECT_EQ(r->get_header_value("Content-Range"), c.contentRange);
  }

  // Names a URL carries only percent-encoded, as the client sends them.
  client.set_url_encode(false);
  // The last name holds a literal "%25" on disk. Its percent sign is encoded again for the URL,
  // giving "100%2525.txt"; decoding once finds the file, while decoding twice would look for
  // "100%.txt".
  for (const std::string name : {"a#b.txt", "a?b.txt", "a b.txt", "100%25.txt"}) {
    writeFile(dir / "c/files/odd" / name, "bytes of " + name);
    auto r = client.Get(("/files/odd/" + engine::WebAddress::encodePathSegments(name)).c_str());
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r->status, 200) << name;
    EXPECT_EQ(r->body, "bytes of " + name);
  }

  // The first path would reach the manifest, which exists, if its encoded dots were followed after
  // decoding. A folder, a missing file, the raw version record and the root are plain 404s as
  // well.
  for (const char* path : {"/files/%2e%2e/manifest", "/files/..%2f..%2fsecret.txt", "/files/link.txt", "/files/a",
                           "/files/missing", "/version/10000.json", "/"}) {
    SCOPED_TRACE(path);
    auto r = client.Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    // The text of secret.txt contains this word, so finding it would mean the file had leaked into
    // the answer.
    EXPECT_EQ(r->body.find("outside"), std::string::npos);
  }

  // Answers only: the files come from elsewhere (nginx).
  auto settings = settingsFor(dir / "c");
  settings.answersOnly = true;
  Running answers(std::move(settings));
  EXPECT_EQ(answers.client->Get("/manifest")->status, 404);
  EXPECT_EQ(answers.put("/version", R"({"PlatformId":"10000"})")->status, 200);
}

TEST(ContentService, MakesTheFaultsItIsToldTo) {
  testsupport::TempDir dir("content-faults");
  writeServerSide(dir / "c");
  // Parses a spec as the command line would give it; the parse yields either a fault or an error
  // text.
  auto fault = [&](const std::string& spec) {
    auto f = devserver::parseFault(spec);
    EXPECT_TRUE(f) << f.error();
    return *f;
  };
  auto settings = settingsFor(dir / "c");
  // A spec is ROUTE:KIND with an optional times=N. The route is a known name or, as in the last
  // one, a path prefix starting with a slash. Without times the fault stays on, which is why the
  // manifest is dropped on both requests below.
  settings.faults = {fault("version:status=503:times=2"), fault("hotfix:delay=300:times=1"), fault("manifest:drop"),
                     fault("/files/a/:truncate:times=1")};
  Running server(std::move(settings));
  auto& client = *server.client;

  // status: twice, then the real answer.
  for (int i = 0; i < 2; ++i) {
    auto r = server.put("/version", R"({"PlatformId":"10000"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
  }
  EXPECT_EQ(server.put("/version", R"({"PlatformId":"10000"})")->status, 200);
  // delay: late, but the answer itself.
  const auto start = std::chrono::steady_clock::now();
  auto late = server.put("/hotfix", R"({"ServerGroup":"10000"})");
  ASSERT_TRUE(late);
  // A lower bound alone, so a slow machine cannot fail it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(late->status, 200);
  EXPECT_NE(late->body.find("ENCIPHERED-CHUNK"), std::string::npos);
  // drop: every time, no body arrives.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(client.Get("/manifest")) << "dropped";
  // truncate, matched by path prefix: the body breaks off once.
  auto cut = client.Get("/files/a/blob.bin");
  // A body that breaks off may surface as a failed request or as a short body, so either is
  // accepted.
  EXPECT_TRUE(!cut || cut->body.size() < kBlob.size());
  auto again = client.Get("/files/a/blob.bin");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, kBlob);

  const std::string lines = server.printed();
  // The number after # counts the uses of that fault, so status shows #1 and #2. The truncated
  // blob breaks off at half, 10 of 20 bytes.
  for (const char* line : {"PUT /version -> 503 (fault status=503 #1)", "PUT /version -> 503 (fault status=503 #2)",
                           "(platform 10000, fault delay=300 #1)", "GET /manifest -> 200, dropped before the body",
                           "GET /files/a/blob.bin -> 200, cut after 10 of 20 bytes (fault truncate #1)"})
    EXPECT_NE(lines.find(line), std::string::npos) << line << "\n" << lines;

  // Each refusal names its real problem.
  struct Bad {
    const char* spec;
    const char* says;
  };
  // The last three specs are made of valid pieces and are refused for their combination: a second
  // kind, even after times, or a second times.
  for (const auto& bad : std::vector<Bad>{{"version", "expected ROUTE:KIND"},
                                          {"nowhere:drop", "unknown route \"nowhere\""},
                                          {"files:delay=-1", "the delay must be"},
                                          {"files:status=99", "the status must be"},
                                          {"files:explode", "unknown fault \"explode\""},
                                          {"files:drop:times=0", "times must be times=N"},
                                          {"files:drop:twice", "unknown \"twice\" after the fault"},
                                          {"manifest:status=200:status=500",
                                           "one fault per --fault: \"status=200\" and \"status=500\" are two"},
                                          {"files:truncate:times=2:drop", "\"truncate\" and \"drop\" are two"},
                                          {"files:drop:times=1:times=2", "times is given twice"}}) {
    SCOPED_TRACE(bad.spec);
    auto refused = devserver::parseFault(bad.spec);
    EXPECT_FALSE(refused);
    const std::string& error = refused.error();
    // rfind with position 0 can match at the start alone, so this is a starts-with test. The
    // message must begin by repeating the whole spec, as in "--fault files:explode: ".
    EXPECT_EQ(error.rfind(std::string("--fault ") + bad.spec + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.says), std::string::npos) << error;
  }
}

TEST(ContentService, IdleAndHalfSentConnectionsDoNotStarveTheOthers) {
  testsupport::TempDir dir("content-idle");
  writeServerSide(dir / "c");
  auto settings = settingsFor(dir / "c");
  // Longer than the client waits, so only a free worker can answer in time.
  settings.readTimeout = std::chrono::seconds(60);
  Running server(std::move(settings));
  // More than the library's default pool (about one worker per core) could hold.
  std::vector<std::unique_ptr<RawConnection>> idle;
  // The four texts stop inside the method, inside the path, after a header line with no blank line
  // following, and inside a body that announces 40 bytes and sends 5.
  const std::vector<std::string> halves = {"G", "GET /manif", "GET /manifest HTTP/1.1\r\nHost: x\r\n",
                                           "PUT /version HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n{\"Pla"};
  // i % 4 walks through the four texts, so all stages are held open together: the first two 13
  // times, the others 12 times.
  for (int i = 0; i < 50; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server.service.port(), halves[i % halves.size()]));
    ASSERT_TRUE(idle.back()->connected());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // every one of them taken by the server
  auto r = server.put("/version", R"({"PlatformId":"10000"})");
  ASSERT_TRUE(r) << "no answer while 50 half-sent requests were open";
  EXPECT_EQ(r->status, 200);
  // The server must answer while still holding these connections; closing them to free its workers
  // would fail here.
  for (std::size_t i = 0; i < idle.size(); ++i) EXPECT_TRUE(idle[i]->openAndSilent()) << "connection " << i;
}

TEST(ContentService, AConnectionThatStopsSendingIsClosedAfterTheReadTimeOut) {
  testsupport::TempDir dir("content-timeout");
  writeServerSide(dir / "c");
  auto settings = settingsFor(dir / "c");
  settings.readTimeout = std::chrono::milliseconds(300);
  Running server(std::move(settings));
  // Announces 40 bytes of body and sends one, so the server is left waiting for the rest.
  RawConnection half(server.service.port(), "PUT /version HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n{");
  ASSERT_TRUE(half.connected());
  const auto start = std::chrono::steady_clock::now();
  auto got = half.readUntilClosed(std::chrono::seconds(20));
  ASSERT_TRUE(got) << "still open";
  // The clock starts after the bytes were sent, when the server's 300 ms may already be running,
  // hence the slightly lower bound.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

TEST(ContentService, RefusesABadContentLengthWithoutWaitingForTheBody) {
  testsupport::TempDir dir("content-length");
  writeServerSide(dir / "c");
  Running server(settingsFor(dir / "c"));
  struct Case {
    std::string headers;
    std::string status;
  };
  // 18446744073709551615 is the largest 64-bit unsigned value, so it still reads as a number and
  // fails as too large, 413; the longer run of nines does not fit and is malformed, 400. 65537 is
  // one past 64 KiB. Two different lengths conflict and give 400, whereas equal repeats are
  // accepted further down.
  for (const auto& c : std::vector<Case>{{"Content-Length: -5\r\n", "400"},
                                         {"Content-Length: 99999999999999999999999\r\n", "400"},
                                         {"Content-Length: 18446744073709551615\r\n", "413"},
                                         {"Content-Length: 12abc\r\n", "400"},
                                         {"Content-Length: 0x10\r\n", "400"},
                                         {"Content-Length: 2\r\nContent-Length: 3\r\n", "400"},
                                         {"Content-Length: 65537\r\n", "413"}}) {
    SCOPED_TRACE(c.headers);
    // Just two bytes of body follow, so for the large lengths a server that waited for the whole
    // body would still be reading when the three seconds end.
    RawConnection conn(server.service.port(), "PUT /version HTTP/1.1\r\nHost: x\r\n" + c.headers + "\r\n{}");
    ASSERT_TRUE(conn.connected());
    // Answered and closed at once, long before the read time-out.
    auto got = conn.readUntilClosed(std::chrono::seconds(3));
    ASSERT_TRUE(got) << "no answer, or the connection stayed open";
    EXPECT_EQ(got->rfind("HTTP/1.1 " + c.status + " ", 0), 0u) << *got;
  }
  EXPECT_NE(server.printed().find("http: PUT /version -> 400 (bad Content-Length: \"-5\")"),
            std::string::npos)
      << server.printed();
  // A length within the limit, repeated with the same value, is read as usual.
  RawConnection fine(server.service.port(),
                     "PUT /version HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 22\r\n"
                     "Content-Length: 22\r\n\r\n{\"PlatformId\":\"10000\"}");
  // "Connection: close" in this request matters: on a kept-alive connection the read would run
  // into its deadline and return nothing. The body is exactly 22 bytes, as announced twice.
  auto got = fine.readUntilClosed(std::chrono::seconds(10));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->rfind("HTTP/1.1 200 ", 0), 0u) << *got;
}

TEST(ContentService, PrintsAnalyticsEvents) {
  testsupport::TempDir dir("content-analytics");
  writeServerSide(dir / "c");
  Running server(settingsFor(dir / "c"));
  // In the raw string \n is a JSON escape, so the user id holds a real line break once parsed. The
  // log must show it as \x0a, which keeps one event on one line.
  auto r = server.put("/analytics", R"({"DeviceId":"dev-1","EventName":"unzip_game_over","PlatformId":"10000","UserId":"u\n7"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(server.printed().find("analytics: unzip_game_over (device dev-1, platform 10000, user u\\x0a7)\n"),
            std::string::npos)
      << server.printed();
  // Valid JSON, but an array where an object is needed.
  EXPECT_EQ(server.put("/analytics", "[1]")->status, 400);
}

// Runs the built program itself: both listeners on free ports, a clean stop on SIGINT, and exit
// status 2 for ports in use and bad arguments.
TEST(DevServerProgram, ServesContentOnAFreePortAndStopsOnInterrupt) {
  testsupport::TempDir dir("devserver-content");
  writeServerSide(dir / "c");
  const auto program = testsupport::builtProgram("apps/devserver/shell-devserver").string();
  {
    testsupport::ChildProcess server(program, {"--content", (dir / "c").string(), "--port", "0", "--game-port", "0"});
    ASSERT_TRUE(server.waitForOutput("game: listening on", 1, 30)) << server.output();
    std::smatch m;
    // Taken after the game listener's line, and it must already hold the HTTP line as well. The
    // match results point into this string, so it has to outlive m and g.
    const std::string out = server.output();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("http: listening on http://127\\.0\\.0\\.1:([0-9]+)"))) << out;
    httplib::Client client("127.0.0.1", std::stoi(m[1]));
    auto r = client.Put("/version", R"({"PlatformId":"10000"})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(Json::parse(r->body)["ManifestUrl"], "http://127.0.0.1:" + m[1].str());
    ASSERT_TRUE(server.waitForOutput("http: PUT /version -> 200", 1, 30)) << server.output();
    // A port in use is refused, never shared: a second server there would answer half the requests.
    std::smatch g;
    ASSERT_TRUE(std::regex_search(out, g, std::regex("game: listening on 127\\.0\\.0\\.1:([0-9]+)"))) << out;
    // The port comes last in both argument lists, so args.back() is the number the error text must
    // contain.
    for (const auto& args : {std::vector<std::string>{"--content", (dir / "c").string(), "--port", m[1].str()},
                             std::vector<std::string>{"--game-port", g[1].str()}}) {
      auto taken = testsupport::runProcess(program, args);
      EXPECT_EQ(taken.status, 2) << taken.output;
      EXPECT_NE(taken.output.find(args.back()), std::string::npos) << taken.output;
      // The refusal must come before the program reports either address as listening.
      EXPECT_EQ(taken.output.find("listening"), std::string::npos) << taken.output;
    }
    server.signal(SIGINT);
    EXPECT_EQ(server.wait(30), 0) << server.output();
    EXPECT_NE(server.output().find("devserver: stopped"), std::string::npos);
  }

  struct Bad {
    std::vector<std::string> args;
    const char* message;
  };
  // The second case passes the temporary folder itself, which exists but holds just c and
  // secret.txt, so it fails on its layout and not on being absent.
  for (const auto& c : std::vector<Bad>{{{"--content", (dir / "none").string()}, "not a folder"},
                                        {{"--content", dir.path().string()}, "no version/ folder"},
                                        {{"--content", (dir / "c").string(), "--fault", "files:boom"}, "unknown fault"},
                                        {{"--content", (dir / "c").string(), "--listen", "localhost"}, "not a numeric"},
                                        {{"--content", (dir / "c").string(), "--public-url", "ftp://x"}, "--public-url"},
                                        {{"--content", (dir / "c").string(), "--hotfix-key", (dir / "none.xml").string()},
                                         "cannot read the key"}}) {
    SCOPED_TRACE(c.message);
    auto r = testsupport::runProcess(program, c.args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}
