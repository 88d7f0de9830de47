#include "shell/boot/ManifestConfig.h"

#include <gtest/gtest.h>

#include <unordered_set>

using shell::ManifestConfig;
using shell::ManifestList;

TEST(ManifestConfig, EqualityAndHashFollowPathAndMd5Only) {
  ManifestConfig a{"AssetBundles/dep.all", 10, "abc", true};
  ManifestConfig b{"AssetBundles/dep.all", 99, "abc", false};
  ManifestConfig c{"AssetBundles/dep.all", 10, "abd", true};
  EXPECT_TRUE(a.Equals(b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a.Equals(c));
  // The set takes a and b as one entry, so it needs both the equality and a hash that agrees with
  // it: three inserted, two kept.
  std::unordered_set<ManifestConfig> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
}

TEST(ManifestList, ReadsLenientlyAndWritesCompactInOrder) {
  // The entries cover missing fields, an unknown key, an element that is no object, and a size of
  // the wrong kind.
  auto list = ManifestList::Parse(R"({"assetsList":[{"path":"only/path"},
      {"path":"b","size":5,"md5":"m","packToPackage":true,"extra":1}, 7, {"path":"c","size":"big"}]})");
  ASSERT_TRUE(list && list->assetsList);
  ASSERT_EQ(list->assetsList->size(), 3u);  // the number is skipped
  const auto& first = list->assetsList->at(0);
  EXPECT_EQ(first.path, "only/path");
  EXPECT_EQ(first.size, 0);
  EXPECT_EQ(first.md5, "");
  EXPECT_FALSE(first.packToPackage);
  EXPECT_EQ(list->assetsList->at(2).size, 0);  // a wrong kind keeps the default
  // Writing fills in the defaults, drops the unknown "extra" key and puts the fields in a fixed
  // order.
  EXPECT_EQ(list->ToJson(),
            R"({"assetsList":[{"path":"only/path","size":0,"md5":"","packToPackage":false},)"
            R"({"path":"b","size":5,"md5":"m","packToPackage":true},{"path":"c","size":0,"md5":"","packToPackage":false}]})");
  auto again = ManifestList::Parse(list->ToJson());
  ASSERT_TRUE(again && again->assetsList);
  EXPECT_EQ(again->assetsList->at(1).path, "b");

  // A missing list is accepted but stays unset, which callers can tell apart from an empty one.
  auto noList = ManifestList::Parse(R"({"other":[]})");
  ASSERT_TRUE(noList);
  EXPECT_FALSE(noList->assetsList.has_value());
  std::string error;
  // The error pointer is optional: the calls above leave it out.
  EXPECT_FALSE(ManifestList::Parse("not json", &error));
  EXPECT_NE(error.find("not valid JSON"), std::string::npos);
}
