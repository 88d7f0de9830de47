// The hot update served as docs/deploy.md describes: nginx with deploy/nginx.conf on a
// loopback port serving the demo's update to 1.0.1, the devserver answering the checks beside
// it; the engine's web requests fetch what the client would (the answer, the manifest at its
// URL and a resource file, in a byte range, and files whose names need percent-encoding), then
// the player takes the whole hot update from there into the game, verifying the signed manifest
// that nginx serves beside it.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/web/WebAddress.h"
#include "engine/web/WebRequest.h"
#include "shell/crypto/Md5Util.h"
#include "shell/download/ManifestSignature.h"
#include "support/Paths.h"
#include "support/PlayerProcess.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"
#include "support/Programs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runPack;
using testsupport::StopWith;
using Json = nlohmann::json;

std::string findNginx() {
  for (const char* p : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}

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

}  // namespace

TEST(NginxContent, ServesTheHotUpdateToTheEnginesWebRequestsAndToThePlayer) {
  const std::string nginx = findNginx();
  if (nginx.empty()) GTEST_SKIP() << "nginx is not installed (deps/debian-packages.txt lists nginx-light); "
                                     "deploy/nginx.conf is not tried";
  testsupport::TempDir dir("nginx-content");
  // The demo, with files in its update whose names a URL carries only percent-encoded.
  const fs::path demo = dir / "demo";
  fs::copy(testsupport::sourceDir() / "demo", demo, fs::copy_options::recursive);
  const std::vector<std::string> oddNames = {"Odd/a#b.txt", "Odd/a?b.txt", "Odd/a b.txt", "Odd/100%25.txt"};
  for (const auto& name : oddNames) testsupport::writeFile(demo / "1.0.1/files" / name, "the file " + name);
  ASSERT_EQ(runPack({"package", demo.string(), (dir / "package").string()}).status, 0);
  ASSERT_EQ(runPack({"keygen", (dir / "content").string()}).status, 0);
  const std::string publicKey = testsupport::readFile(dir / "content.public.xml");
  auto update = runPack({"update", (dir / "package").string(), (demo / "1.0.1").string(), (dir / "server").string(),
                      "--key", (dir / "content.private.xml").string()});
  ASSERT_EQ(update.status, 0) << update.output;
  for (const auto& name : oddNames)
    EXPECT_EQ(testsupport::readFile(dir / "server/files" / name), "the file " + name) << update.output;

  // The prefix as docs/deploy.md lays it out; only the port of the listen line differs.
  const fs::path prefix = dir / "nginx";
  fs::create_directories(prefix / "logs");
  fs::create_directories(prefix / "tmp");
  fs::create_directory_symlink(dir / "server", prefix / "content");
  const int port = freePort();
  ASSERT_GT(port, 0);
  std::string config = testsupport::readFile(testsupport::sourceDir() / "deploy/nginx.conf");
  const std::string listen = "listen 127.0.0.1:8080;";
  ASSERT_NE(config.find(listen), std::string::npos);
  config.replace(config.find(listen), listen.size(), "listen 127.0.0.1:" + std::to_string(port) + ";");
  testsupport::writeFile(prefix / "nginx.conf", config);
  std::vector<std::string> args = {"-p", prefix.string(), "-c", (prefix / "nginx.conf").string()};
  // As root (a container), workers would switch to "nobody", who may not read a private temp folder.
  if (::geteuid() == 0) args.insert(args.end(), {"-g", "user root;"});
  testsupport::ChildProcess server(nginx, args);
  ASSERT_TRUE(server.started());
  StopWith stopServer{server, SIGTERM};

  const std::string filesUrl = "http://127.0.0.1:" + std::to_string(port);
  testsupport::ChildProcess answers(testsupport::builtProgram("apps/devserver/shell-devserver").string(),
                                    {"--content", (dir / "server").string(), "--port", "0", "--answers-only",
                                     "--public-url", filesUrl});
  StopWith stopAnswers{answers, SIGINT};
  ASSERT_TRUE(answers.waitForOutput("http: listening on", 1, 30)) << answers.output();
  std::smatch m;
  const std::string printed = answers.output();
  ASSERT_TRUE(std::regex_search(printed, m, std::regex("listening on (http://127\\.0\\.0\\.1:[0-9]+)")));
  const std::string versionUrl = m[1].str() + "/version";

  testsupport::TestEngine t;
  auto run = [&](std::shared_ptr<engine::WebRequest> request) {
    request->setTimeout(10);
    request->start();
    EXPECT_TRUE(t.runUntilWall([&] { return request->isDone(); }, 20)) << request->url();
    return request;
  };

  // The version check, then the manifest and a file where the answer says.
  auto version = engine::WebRequest::put(versionUrl, R"({"PlatformId":"10000"})");
  version->setRequestHeader("Content-Type", "application/json");
  run(version);
  ASSERT_EQ(version->responseCode(), 200) << version->error();
  const Json answer = Json::parse(version->text());
  EXPECT_EQ(answer["VersionId"], "1.0.1");
  EXPECT_EQ(answer["ManifestUrl"], filesUrl);

  // nginx may take a moment to listen: ask until it answers.
  std::shared_ptr<engine::WebRequest> manifest;
  for (int attempt = 0; attempt < 100; ++attempt) {
    manifest = run(engine::WebRequest::get(answer["ManifestUrl"].get<std::string>() + "/manifest"));
    if (manifest->result() != engine::WebResult::ConnectionError) break;
    ::usleep(100 * 1000);
  }
  ASSERT_EQ(manifest->result(), engine::WebResult::Success) << manifest->error() << "\n" << server.output();
  EXPECT_EQ(manifest->responseCode(), 200);
  EXPECT_EQ(manifest->text(), testsupport::readFile(dir / "server/manifest"));
  auto signature = run(engine::WebRequest::get(answer["ManifestUrl"].get<std::string>() + "/manifest.sig"));
  EXPECT_EQ(signature->responseCode(), 200);
  EXPECT_EQ(shell::manifestsig::Verify(signature->text(), manifest->text(), "1.0.1", publicKey).error(), "");

  const std::string path = "LuaPath/game/Boot.lua.txt";
  const std::string whole = testsupport::readFile(dir / "server/files" / path);
  bool listed = false;
  const Json entries = Json::parse(manifest->text())["assetsList"];
  for (const auto& e : entries)
    if (e["path"] == path) listed = e["md5"] == shell::Md5Util::Get(whole);
  EXPECT_TRUE(listed) << "the manifest lists the served file with its digest";

  auto ranged = engine::WebRequest::get(answer["ResourceUrl"].get<std::string>() + "/" + path);
  ranged->setRangeStart(100);
  run(ranged);
  EXPECT_EQ(ranged->result(), engine::WebResult::Success) << ranged->error();
  EXPECT_EQ(ranged->responseCode(), 206);
  EXPECT_EQ(ranged->resumedFrom(), 100);
  EXPECT_EQ(ranged->text(), whole.substr(100));

  for (const auto& name : oddNames) {
    auto odd = run(engine::WebRequest::get(answer["ResourceUrl"].get<std::string>() + "/" +
                                           engine::WebAddress::encodePathSegments(name)));
    EXPECT_EQ(odd->responseCode(), 200) << name << ": " << odd->error();
    EXPECT_EQ(odd->text(), "the file " + name);
  }

  // What is not part of the resource tree is not served.
  auto hidden = run(engine::WebRequest::get(filesUrl + "/version/10000.json"));
  EXPECT_EQ(hidden->responseCode(), 404);

  // The player, its package pointed at the answering devserver: the checks there, the manifest
  // and every file from nginx, the commit, the game.
  auto pointed = runPack({"package", demo.string(), (dir / "package").string(), "--server", m[1].str()});
  ASSERT_EQ(pointed.status, 0) << pointed.output;
  auto settings = Json::parse(testsupport::readFile(dir / "package/build-settings.json"));
  settings["contentPublicKey"] = publicKey;
  testsupport::writeFile(dir / "package/build-settings.json", settings.dump());
  const fs::path data = dir / "data";
  const auto player = testsupport::runPlayer({"--package", (dir / "package").string(), "--data", data.string(),
                                              "--clock", "virtual", "--auto-confirm", "--exit-after", "60",
                                              "--exit-on-log", "[PatchScene] LoadObjects done", "--summary"});
  ASSERT_EQ(player.status, 0) << player.output;
  EXPECT_TRUE(testsupport::printed(player, "remote manifestUrl is " + filesUrl + "/manifest")) << player.output;
  EXPECT_TRUE(testsupport::printed(player, "remote manifest signature is " + filesUrl + "/manifest.sig")) << player.output;
  EXPECT_TRUE(testsupport::printed(player, "version and manifest been updated")) << player.output;
  EXPECT_FALSE(testsupport::printed(player, "down load assets failed ~")) << player.output;
  EXPECT_TRUE(testsupport::printed(player, "[demo] awake: version 1.0.1")) << player.output;
  EXPECT_EQ(testsupport::readFile(data / "manifest"), testsupport::readFile(dir / "server/manifest"));
  EXPECT_EQ(testsupport::readFile(data / path), whole);
  const std::string access = testsupport::readFile(prefix / "logs/access.log");
  EXPECT_NE(access.find("GET /files/" + path), std::string::npos) << access;
  EXPECT_NE(access.find("GET /manifest.sig"), std::string::npos) << access;
  for (const auto& name : oddNames) {
    EXPECT_EQ(testsupport::readFile(data / name), "the file " + name);
    EXPECT_NE(access.find("GET /files/" + engine::WebAddress::encodePathSegments(name) + " "), std::string::npos)
        << access;
  }
  EXPECT_TRUE(answers.waitForOutput("http: PUT /version -> 200", 2, 10)) << answers.output();
  EXPECT_EQ(answers.output().find("GET /files/"), std::string::npos) << answers.output();
}
