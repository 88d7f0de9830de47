// What a manifest entry may name, on the quick paths the checks take for paths that are normal
// already: the same answers as the general ones.

#include "shell/download/ManifestEntries.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/download/UpdateRollback.h"

namespace {

namespace me = shell::manifestentries;

TEST(ManifestEntriesPaths, NormalPathsAreKnownWithoutNormalising) {
  const std::string cases[] = {"a",  "a/b.ab", "AssetBundles/x.ab", "a b/c", "a/.b", "a/b..", "..a", ".a/b",
                               "",   "/a",     "a/",                "a//b",  "./a",  "a/./b", "a/.", "..",
                               "a/..", "a/../b", "C:/x",            "c:",    "1:/x", "a\\b",  std::string("a\0b", 3),
                               "é/ü", "a:b"};
  for (const auto& path : cases) {
    auto normal = me::NormalPath(path);
    EXPECT_EQ(me::IsNormalPath(path), normal && *normal == path) << path;
  }
}

TEST(ManifestEntriesPaths, TheShellsFilesAreFoundInAnyCaseAndAtAnyLength) {
  const me::ShellFiles files;
  const std::string longDir(300, 'd');  // longer than what is lowered on the stack
  const std::pair<std::string, std::string> cases[] = {
      {"Update_Kept/a", "roll an update back"},
      {"UPDATE_LAUNCHES", "roll an update back"},
      {"update_kept", "roll an update back"},
      {"update_keptx/a", ""},
      {"a/update_kept", ""},
      {longDir + "/X.Download", "download's staging file"},
      {longDir + "/x.download.PART", "download's staging file"},
      {longDir + "/a.txt", ""},
      {"Settings.SQLite3-WAL", "settings store"},
      {"settings.sqlite3-walx", ""},
      {"VERSION.TMP", "record file \"version\""},
      {"version.tmpx", ""},
      {"GameLog.log", "log file"},
  };
  for (const auto& [path, want] : cases) {
    const std::string reason = files.Reason(path);
    if (want.empty())
      EXPECT_EQ(reason, "") << path;
    else
      EXPECT_NE(reason.find(want), std::string::npos) << path << ": " << reason;
  }
  // The quick form for normal paths agrees with the general one.
  for (const char* path : {"update_kept/a", "update_kept", "update_launches", "x/update_kept", "update_launches/x"})
    EXPECT_EQ(shell::rollback::IsOwnPath(path), shell::rollback::IsOwnPath(std::string("./") + path)) << path;
}

}  // namespace
