// The committed script API reference (docs/lua-api) is what the bridge publishes now: the
// test regenerates it with shell-pack into a temporary folder and compares every file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/lua/LuaEnv.h"
#include "support/Paths.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Keys use forward slashes and are relative to dir, so two folders compare by name wherever they
// lie. A folder that does not exist gives an empty map, where the iterator would throw.
std::map<std::string, std::string> filesBelow(const fs::path& dir) {
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).generic_string()] = testsupport::readFile(e.path());
  return out;
}

TEST(ApiDocs, TheCommittedReferenceMatchesWhatTheBridgePublishes) {
  testsupport::TempDir out("api-docs");
  auto r = testsupport::runProcess(testsupport::builtProgram("apps/pack/shell-pack").string(),
                                   {"api-docs", (out.path() / "lua-api").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  const auto fresh = filesBelow(out.path() / "lua-api");
  const auto committed = filesBelow(testsupport::sourceDir() / "docs" / "lua-api");
  // Without this, a run that wrote nothing could pass against an empty reference folder.
  ASSERT_FALSE(fresh.empty());
  const char* hint = "docs/lua-api differs from what the bridge publishes; regenerate it with ./dev api-docs";
  // Two passes are needed: this one finds new and changed files, the next finds committed files
  // that are no longer produced. ADD_FAILURE does not stop the test, so one run lists them all.
  for (const auto& [name, text] : fresh) {
    auto it = committed.find(name);
    if (it == committed.end())
      ADD_FAILURE() << name << " is missing: " << hint;
    else if (it->second != text)
      ADD_FAILURE() << name << " is out of date: " << hint;
  }
  for (const auto& [name, text] : committed)
    if (!fresh.count(name)) ADD_FAILURE() << name << " is no longer generated: " << hint;

  // The annotation files are Lua an editor can read.
  engine::lua::LuaEnv env;
  for (const auto& [name, text] : fresh) {
    if (!name.ends_with(".lua")) continue;
    // Handing the text over as a global avoids quoting it inside Lua code. load compiles it
    // without running it, and gives nil and a message on a syntax error; the '=' makes Lua show
    // the name as it stands.
    env.setGlobal("source", text);
    auto compiled = env.doString("local f, err = load(source, '=" + name + "') return err == nil, err", "check");
    EXPECT_TRUE(compiled.at(0).as<bool>()) << compiled.at(1).as<std::string>();
  }
}

}  // namespace
