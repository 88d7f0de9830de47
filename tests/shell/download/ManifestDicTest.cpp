#include "shell/download/ManifestDic.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace shell {
namespace {

ManifestConfig record(const std::string& path, const std::string& md5) { return ManifestConfig{path, 1, md5, false}; }

// Every path of the model is found with its record, and no other of `universe` is.
void expectSame(const ManifestDic& dic, const std::map<std::string, std::string>& model, int universe) {
  ASSERT_EQ(dic.size(), model.size());
  for (int i = 0; i < universe; ++i) {
    const std::string path = "p" + std::to_string(i);
    const auto expected = model.find(path);
    const ManifestConfig* found = dic.find(path);
    ASSERT_EQ(found != nullptr, expected != model.end()) << path;
    if (found) {
      EXPECT_EQ(found->path, path);
      EXPECT_EQ(found->md5, expected->second);
    }
  }
  std::map<std::string, std::string> walked;
  for (const auto& entry : dic) walked.emplace(entry.path, entry.md5);
  EXPECT_EQ(walked, model);
}

// Insertions, replacements and erasures at random, past several growths: erasing moves the
// entries of a run back and the last record into the gap, and both must keep every lookup whole.
TEST(ManifestDicTest, AgreesWithAMapThroughInsertsReplacementsAndErasures) {
  std::mt19937 random(7);
  constexpr int kUniverse = 600;
  ManifestDic dic;
  std::map<std::string, std::string> model;
  for (int step = 0; step < 20000; ++step) {
    const std::string path = "p" + std::to_string(random() % kUniverse);
    const std::string md5 = std::to_string(step);
    switch (random() % 3) {
      case 0: {
        ManifestConfig entry = record(path, md5);
        const auto [at, added] = dic.insert(std::move(entry));
        ASSERT_EQ(added, model.emplace(path, md5).second);
        EXPECT_EQ(at->md5, model[path]);
        if (!added) {
          EXPECT_EQ(entry.md5, md5);  // left as it was
        }
        break;
      }
      case 1:
        dic.insertOrAssign(record(path, md5));
        model[path] = md5;
        break;
      default:
        ASSERT_EQ(dic.erase(path), model.erase(path) == 1);
    }
    if (step % 2000 == 0) expectSame(dic, model, kUniverse);
  }
  expectSame(dic, model, kUniverse);
  EXPECT_THROW(static_cast<void>(dic.at("absent")), std::out_of_range);

  // Copies and moves each keep an index of their own records.
  ManifestDic copy = dic;
  ManifestDic moved = std::move(dic);
  dic.insert(record("p0", "again"));  // the moved-from one is empty and usable
  copy.erase("p1");
  expectSame(moved, model, kUniverse);
  EXPECT_EQ(dic.size(), 1u);
  moved = copy;
  model.erase("p1");
  expectSame(moved, model, kUniverse);
  expectSame(copy, model, kUniverse);
}

}  // namespace
}  // namespace shell
