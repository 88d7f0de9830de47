// The hot updates served as docs/deploy.md describes, by nginx alone with deploy/nginx.conf (its
// answers.js answering the checks) on a loopback port: first one update folder as shell-pack
// update wrote it, asked through the engine's web requests as the client asks (the checks, bad
// requests among them, the manifest and its signature, a file in a byte range); then a folder
// filled by shell-pack publish, from which the player installs, runs the hotfix, checks the
// version, takes the hot update and starts the game, while a second publish lands in the middle
// of its update.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/web/WebAddress.h"
#include "engine/web/WebRequest.h"
#include "shell/crypto/Md5Util.h"
#include "shell/download/ManifestSignature.h"
#include "support/Paths.h"
#include "support/PlayerProcess.h"
#include "support/Process.h"
#include "support/Programs.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runPack;
using Json = nlohmann::json;

std::string findNginx() {
  for (const char* p : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}

// The module deploy/nginx.conf loads (Debian's libnginx-mod-http-js).
constexpr const char* kJsModule = "/usr/lib/nginx/modules/ngx_http_js_module.so";

// A port that was free a moment ago (nginx takes its port from the config, not from us).
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  ::close(fd);
  return ntohs(a.sin_port);
}

// nginx with deploy/nginx.conf over `content`, laid out as docs/deploy.md says; only the port
// of the listen line differs.
class Nginx {
 public:
  Nginx(const fs::path& prefix, const fs::path& content) : prefix_(prefix) {
    fs::create_directories(prefix / "logs");
    fs::create_directories(prefix / "tmp");
    fs::create_directory_symlink(content, prefix / "content");
    port_ = freePort();
    std::string config = testsupport::readFile(testsupport::sourceDir() / "deploy/nginx.conf");
    const std::string listen = "listen 127.0.0.1:8080;";
    if (port_ == 0 || config.find(listen) == std::string::npos) return;
    config.replace(config.find(listen), listen.size(), "listen 127.0.0.1:" + std::to_string(port_) + ";");
    testsupport::writeFile(prefix / "nginx.conf", config);
    fs::copy_file(testsupport::sourceDir() / "deploy/answers.js", prefix / "answers.js");
    std::vector<std::string> args = {"-p", prefix.string(), "-c", (prefix / "nginx.conf").string()};
    // As root (a container), workers would switch to "nobody", who may not read a private temp folder.
    if (::geteuid() == 0) args.insert(args.end(), {"-g", "user root;"});
    server_ = std::make_unique<testsupport::ChildProcess>(findNginx(), args);
  }
  ~Nginx() {
    if (!server_) return;
    server_->signal(SIGTERM);  // the master takes its workers down with it
    server_->wait(20);
  }
  bool started() const { return server_ && server_->started(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string output() const { return server_ ? server_->output() : std::string(); }
  std::string accessLog() const { return testsupport::readFile(prefix_ / "logs/access.log"); }
  std::string errorLog() const { return testsupport::readFile(prefix_ / "logs/error.log"); }

 private:
  fs::path prefix_;
  int port_ = 0;
  std::unique_ptr<testsupport::ChildProcess> server_;
};

#define SKIP_WITHOUT_NGINX()                                                                                 \
  if (findNginx().empty())                                                                                   \
    GTEST_SKIP() << "nginx is not installed (deps/debian-packages.txt lists nginx-light); deploy/nginx.conf " \
                    "is not tried";                                                                          \
  if (::access(kJsModule, R_OK) != 0)                                                                        \
  GTEST_SKIP() << "nginx's JavaScript module " << kJsModule                                                  \
               << " is not installed (deps/debian-packages.txt lists libnginx-mod-http-js); deploy/nginx.conf " \
                  "is not tried"

}  // namespace


TEST(NginxContent, AnswersTheChecksAndServesAnUpdateFolderToTheEnginesWebRequests) {
  SKIP_WITHOUT_NGINX();
  testsupport::TempDir dir("nginx-content");
  ASSERT_EQ(runPack({"package", (testsupport::sourceDir() / "demo").string(), (dir / "package").string()}).status, 0);
  ASSERT_EQ(runPack({"keygen", (dir / "content").string()}).status, 0);
  const std::string publicKey = testsupport::readFile(dir / "content.public.xml");
  auto update = runPack({"update", (dir / "package").string(), (testsupport::sourceDir() / "demo/1.0.1").string(),
                      (dir / "server").string(), "--key", (dir / "content.private.xml").string()});
  ASSERT_EQ(update.status, 0) << update.output;
  Nginx nginx(dir / "nginx", dir / "server");
  ASSERT_TRUE(nginx.started());

  testsupport::TestEngine t;
  auto run = [&](std::shared_ptr<engine::WebRequest> request) {
    request->setTimeout(10);
    request->start();
    EXPECT_TRUE(t.runUntilWall([&] { return request->isDone(); }, 20)) << request->url();
    return request;
  };
  auto put = [&](const std::string& path, const std::string& body) {
    auto request = engine::WebRequest::put(nginx.url() + path, body);
    request->setRequestHeader("Content-Type", "application/json");
    return run(request);
  };

  // The version check; nginx may take a moment to listen.
  std::shared_ptr<engine::WebRequest> version;
  for (int attempt = 0; attempt < 100; ++attempt) {
    version = put("/version", R"({"PlatformId":"10000"})");
    if (version->result() != engine::WebResult::ConnectionError) break;
    ::usleep(100 * 1000);
  }
  ASSERT_EQ(version->responseCode(), 200) << version->error() << "\n" << nginx.output() << nginx.errorLog();
  const Json answer = Json::parse(version->text());
  EXPECT_EQ(answer["VersionId"], "1.0.1");
  EXPECT_EQ(answer["ManifestUrl"], nginx.url());
  EXPECT_EQ(answer["ResourceUrl"], nginx.url() + "/files");

  // The hotfix check passes the stored chunk and its signature on, for any packaged version.
  const Json stored = Json::parse(testsupport::readFile(dir / "server/hotfix/10000.json"));
  for (const std::string packaged : {"1.0.0", "0.9.0"}) {
    auto hotfix = put("/hotfix", R"({"ServerGroup":"10000","VersionId":")" + packaged + "\"}");
    ASSERT_EQ(hotfix->responseCode(), 200) << hotfix->text();
    const Json got = Json::parse(hotfix->text());
    EXPECT_EQ(got["CSharpHotfix"], stored["CSharpHotfix"]);
    EXPECT_EQ(got["LuaHotfix"], stored["LuaHotfix"]);
    EXPECT_EQ(got["Signature"], stored["Signature"]);
  }

  struct Bad {
    const char* path;
    std::string body;
    long status;
  };
  const Bad bad[] = {
      {"/version", "PlatformId=10000", 400},
      {"/version", "", 400},
      {"/version", "[\"10000\"]", 400},
      {"/version", R"({"PlatformId":10000})", 400},
      {"/version", R"({"PlatformId":"99999"})", 404},
      {"/version", R"({"PlatformId":"../hotfix/10000"})", 404},
      {"/version", R"({"PlatformId":"10000","pad":")" + std::string(5000, 'x') + "\"}", 413},
      {"/hotfix", R"({"ServerGroup":"10000"})", 400},
      {"/hotfix", R"({"VersionId":"1.0.0"})", 400},
      {"/hotfix", "{", 400},
      {"/hotfix", R"({"ServerGroup":"99999","VersionId":"1.0.0"})", 404},
      {"/hotfix", R"({"ServerGroup":"..","VersionId":"1.0.0"})", 404},
  };
  for (const auto& b : bad)
    EXPECT_EQ(put(b.path, b.body)->responseCode(), b.status) << b.path << " " << b.body.substr(0, 60);
  EXPECT_EQ(run(engine::WebRequest::get(nginx.url() + "/version"))->responseCode(), 403);

  // The manifest, its signature and a file in a range, where the answer says.
  auto manifest = run(engine::WebRequest::get(answer["ManifestUrl"].get<std::string>() + "/manifest"));
  ASSERT_EQ(manifest->responseCode(), 200) << manifest->error();
  EXPECT_EQ(manifest->text(), testsupport::readFile(dir / "server/manifest"));
  auto signature = run(engine::WebRequest::get(answer["ManifestUrl"].get<std::string>() + "/manifest.sig"));
  EXPECT_EQ(signature->responseCode(), 200);
  EXPECT_EQ(shell::manifestsig::Verify(signature->text(), manifest->text(), "1.0.1", publicKey).error(), "");
  const std::string path = "LuaPath/game/Boot.lua.txt";
  const std::string whole = testsupport::readFile(dir / "server/files" / path);
  auto ranged = engine::WebRequest::get(answer["ResourceUrl"].get<std::string>() + "/" + path);
  ranged->setRangeStart(100);
  run(ranged);
  EXPECT_EQ(ranged->result(), engine::WebResult::Success) << ranged->error();
  EXPECT_EQ(ranged->responseCode(), 206);
  EXPECT_EQ(ranged->resumedFrom(), 100);
  EXPECT_EQ(ranged->text(), whole.substr(100));

  // The stored answers and the rest of the folder are not served.
  for (const char* hidden : {"/version/10000.json", "/hotfix/10000.json", "/manifest_later", "/.shell-pack-output"})
    EXPECT_EQ(run(engine::WebRequest::get(nginx.url() + hidden))->responseCode(), 404) << hidden;
}

namespace {

// Problems of a data directory against the manifest it committed: every entry must be there
// (downloaded, or the package's own copy) with the manifest's MD5, unless it is one of the
// deferred files still owed to the game ("manifest_later").
std::vector<std::string> inconsistencies(const fs::path& data, const fs::path& package, const std::string& manifest) {
  std::vector<std::string> problems;
  std::set<std::string> owed;
  if (fs::exists(data / "manifest_later")) {
    const Json later = Json::parse(testsupport::readFile(data / "manifest_later"));
    for (const auto& e : later["assetsList"]) owed.insert(e["path"].get<std::string>());
  }
  const Json list = Json::parse(manifest);
  for (const auto& e : list["assetsList"]) {
    const std::string path = e["path"];
    if (owed.count(path)) continue;
    const fs::path file = fs::exists(data / path) ? data / path : package / "assets" / path;
    if (!fs::exists(file)) problems.push_back(path + " is missing");
    else if (shell::Md5Util::Get(testsupport::readFile(file)) != e["md5"]) problems.push_back(path + " differs");
  }
  return problems;
}

const std::vector<std::string> kOddNames = {"Odd/a#b.txt", "Odd/a?b.txt", "Odd/a b.txt", "Odd/100%25.txt"};

// Version 1.0.2 of the demo: 1.0.1 with its changed script changed again, so both releases hold
// a file under the same path with other bytes, and files whose names need percent-encoding.
fs::path writeDemo102(const fs::path& dir) {
  const fs::path demo = testsupport::sourceDir() / "demo";
  Json content = Json::parse(testsupport::readFile(demo / "1.0.1/content.json"));
  content["settings"] = (demo / "build-settings.json").string();
  content["scripts"] = {(demo / "scripts").string(), (demo / "1.0.1/scripts").string(), "scripts"};
  content["bundles"] = {(demo / "bundles/bundles.json").string(), (demo / "1.0.1/bundles/bundles.json").string()};
  content["files"] = {(demo / "files").string(), (demo / "1.0.1/files").string(), "files"};
  content["resources"] = (demo / "resources").string();
  content["hotfix"] = {{"CSharpHotfix", (demo / "1.0.1/hotfix/boot.lua").string()},
                       {"LuaHotfix", (demo / "1.0.1/hotfix/game.txt").string()}};
  testsupport::writeFile(dir / "content.json", content.dump(2));
  std::string version = testsupport::readFile(demo / "1.0.1/version.json");
  version.replace(version.find("\"1.0.1\""), 7, "\"1.0.2\"");
  testsupport::writeFile(dir / "version.json", version);
  // Names that a URL carries only percent-encoded.
  for (const auto& name : kOddNames) testsupport::writeFile(dir / "files" / name, "the file " + name);
  fs::create_directories(dir / "scripts/game");
  testsupport::writeFile(dir / "scripts/game/Boot.lua",
                         testsupport::readFile(demo / "1.0.1/scripts/game/Boot.lua") + "\n-- 1.0.2\n");
  return dir;
}

}  // namespace

TEST(NginxContent, ThePlayerTakesAPublishedUpdateFromNginxAloneAndASecondPublishMidwayLeavesItConsistent) {
  SKIP_WITHOUT_NGINX();
  testsupport::TempDir dir("nginx-publish");
  const fs::path demo = testsupport::sourceDir() / "demo";
  ASSERT_EQ(runPack({"package", demo.string(), (dir / "package").string()}).status, 0);
  ASSERT_EQ(runPack({"keygen", (dir / "content").string()}).status, 0);
  const std::string key = (dir / "content.private.xml").string();
  // 1.0.2 is built over the package of 1.0.1: its update holds only what changed since, and
  // publishing links in what 1.0.1's release holds for clients still on 1.0.0.
  ASSERT_EQ(runPack({"package", (demo / "1.0.1").string(), (dir / "package-1.0.1").string()}).status, 0);
  for (const auto& [old, content, out] :
       {std::tuple{dir / "package", demo / "1.0.1", dir / "update-1.0.1"},
        std::tuple{dir / "package-1.0.1", writeDemo102(dir / "demo-1.0.2"), dir / "update-1.0.2"}}) {
    auto update = runPack({"update", old.string(), content.string(), out.string(), "--key", key});
    ASSERT_EQ(update.status, 0) << update.output;
  }
  const fs::path served = dir / "served";
  auto first = runPack({"publish", (dir / "update-1.0.1").string(), served.string()});
  ASSERT_EQ(first.status, 0) << first.output;

  Nginx nginx(dir / "nginx", served);
  ASSERT_TRUE(nginx.started());
  auto pointed = runPack({"package", demo.string(), (dir / "package").string(), "--server", nginx.url()});
  ASSERT_EQ(pointed.status, 0) << pointed.output;
  auto settings = Json::parse(testsupport::readFile(dir / "package/build-settings.json"));
  settings["contentPublicKey"] = testsupport::readFile(dir / "content.public.xml");
  testsupport::writeFile(dir / "package/build-settings.json", settings.dump());
  const fs::path data = dir / "data";
  const std::vector<std::string> common = {"--package", (dir / "package").string(), "--data", data.string(),
                                           "--exit-after", "60", "--exit-on-log", "[PatchScene] LoadObjects done"};

  // The first run stops at the size prompt, after the version answer and the manifest of 1.0.1;
  // 1.0.2 is published before its confirm (at 8 s), so its files download after that publish.
  auto args = common;
  args.insert(args.end(), {"--headless", "--clock", "real", "--event", "8:confirm"});
  testsupport::ChildProcess player(testsupport::playerProgram().string(), args);
  ASSERT_TRUE(player.waitForOutput("need download size is", 1, 60)) << player.output() << nginx.errorLog();
  auto second = runPack({"publish", (dir / "update-1.0.2").string(), served.string()});
  ASSERT_EQ(second.status, 0) << second.output;
  ASSERT_EQ(player.output().find("[player] event confirm"), std::string::npos)
      << "the player confirmed before the second publish was done; the case is not tried";
  ASSERT_EQ(player.wait(90), 0) << player.output();
  const std::string out = player.output();
  EXPECT_NE(out.find("[hotfix] the demo hotfix chunk of 1.0.1 ran"), std::string::npos) << out;
  EXPECT_NE(out.find("version and manifest been updated"), std::string::npos) << out;
  EXPECT_NE(out.find("[demo] awake: version 1.0.1"), std::string::npos) << out;
  EXPECT_EQ(out.find("down load assets failed ~"), std::string::npos) << out;
  EXPECT_EQ(testsupport::readFile(data / "manifest"), testsupport::readFile(dir / "update-1.0.1/manifest"));
  EXPECT_EQ(inconsistencies(data, dir / "package", testsupport::readFile(data / "manifest")),
            std::vector<std::string>{});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("remote manifestUrl is \\S+/releases/([^/\\s]+)/manifest")));
  const std::string release = m[1].str();
  // Every file came from the release the client's answer named, after 1.0.2 was in place.
  const std::string access = nginx.accessLog();
  EXPECT_NE(access.find("GET /releases/" + release + "/files/LuaPath/game/Boot.lua.txt"), std::string::npos)
      << access;
  std::istringstream lines(access);
  for (std::string line; std::getline(lines, line);)
    if (line.find("/releases/") != std::string::npos && line.find("/releases/" + release + "/") == std::string::npos)
      ADD_FAILURE() << "a request outside the answered release: " << line;

  // The next start takes 1.0.2, as consistent.
  args = common;
  args.insert(args.end(), {"--clock", "virtual", "--auto-confirm"});
  const auto again = testsupport::runPlayer(args);
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(testsupport::printed(again, "[demo] awake: version 1.0.2")) << again.output;
  EXPECT_EQ(testsupport::readFile(data / "manifest"), testsupport::readFile(dir / "update-1.0.2/manifest"));
  EXPECT_EQ(inconsistencies(data, dir / "package", testsupport::readFile(data / "manifest")),
            std::vector<std::string>{});
  EXPECT_NE(second.output.find("linked from earlier releases"), std::string::npos) << second.output;

  // A player still on the package of 1.0.0 goes straight to 1.0.2, everything from its release.
  args = {"--package", (dir / "package").string(), "--data", (dir / "data-fresh").string(), "--exit-after", "60",
          "--exit-on-log", "[PatchScene] LoadObjects done", "--clock", "virtual", "--auto-confirm"};
  const auto fresh = testsupport::runPlayer(args);
  ASSERT_EQ(fresh.status, 0) << fresh.output;
  EXPECT_TRUE(testsupport::printed(fresh, "[demo] awake: version 1.0.2")) << fresh.output;
  EXPECT_FALSE(testsupport::printed(fresh, "down load assets failed ~")) << fresh.output;
  EXPECT_EQ(inconsistencies(dir / "data-fresh", dir / "package", testsupport::readFile(dir / "data-fresh/manifest")),
            std::vector<std::string>{});
  for (const auto& name : kOddNames) {
    EXPECT_EQ(testsupport::readFile(dir / "data-fresh" / name), "the file " + name);
    EXPECT_NE(nginx.accessLog().find("/files/" + engine::WebAddress::encodePathSegments(name) + " "),
              std::string::npos)
        << name;
  }

  // The older release stays until a prune, which keeps the answered one.
  EXPECT_TRUE(fs::is_directory(served / "releases" / release));
  auto pruned = runPack({"publish", (dir / "update-1.0.2").string(), served.string(), "--prune"});
  ASSERT_EQ(pruned.status, 0) << pruned.output;
  EXPECT_NE(pruned.output.find("pruned releases/" + release), std::string::npos) << pruned.output;
  EXPECT_FALSE(fs::exists(served / "releases" / release));
  EXPECT_EQ(std::distance(fs::directory_iterator(served / "releases"), fs::directory_iterator()), 1);
}
