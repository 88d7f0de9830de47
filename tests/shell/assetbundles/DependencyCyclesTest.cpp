// The dependency cycles of the dependency data: a table of small graphs, a chain too long for
// a recursive walk, and the reader's cycles of what it has read.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "shell/assetbundles/AssetBundleDataReader.h"
#include "shell/assetbundles/AssetBundleDataWriter.h"
#include "shell/assetbundles/DependencyCycles.h"

namespace {

using Quenrix::ABSystem::AssetBundleData;
using Quenrix::ABSystem::DependencyCycles;
using Records = std::unordered_map<std::string, std::shared_ptr<AssetBundleData>>;
using Cycles = std::vector<std::vector<std::string>>;

// Builds records keyed by full name, as the reader keeps them. A dependency may name a bundle that
// has no record, which one of the cases uses.
Records graph(const std::map<std::string, std::vector<std::string>>& edges) {
  Records records;
  for (const auto& [name, deps] : edges) {
    auto record = std::make_shared<AssetBundleData>();
    record->fullName = name;
    record->dependencies = deps;
    records[name] = record;
  }
  return records;
}

// The records lie in an unordered map, so the cycles may be found in any order. Only the outer
// list is sorted; the members inside each cycle must already come in name order.
Cycles sorted(Cycles cycles) {
  std::sort(cycles.begin(), cycles.end());
  return cycles;
}

TEST(DependencyCycles, EveryGroupThatNeedsItselfAndNothingElse) {
  struct Case {
    const char* name;
    std::map<std::string, std::vector<std::string>> edges;
    Cycles cycles;
  };
  const Case cases[] = {
      {"none", {{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}, {}},
      {"a pair", {{"a", {"b"}}, {"b", {"a"}}, {"c", {"a"}}}, {{"a", "b"}}},
      {"a bundle that needs itself", {{"a", {"a", "b"}}, {"b", {}}}, {{"a"}}},
      {"a ring of three and a separate pair", {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}, {"x", {"y"}}, {"y", {"x"}}},
       {{"a", "b", "c"}, {"x", "y"}}},
      {"names the data does not hold lead nowhere", {{"a", {"missing"}}, {"missing2", {"a"}}}, {}},
      {"two cycles joined one way stay two", {{"a", {"b"}}, {"b", {"a", "c"}}, {"c", {"d"}}, {"d", {"c"}}},
       {{"a", "b"}, {"c", "d"}}},
  };
  for (const auto& c : cases) {
    const DependencyCycles found(graph(c.edges));
    // A whole-list comparison, so a cycle too many fails as well as one too few.
    EXPECT_EQ(sorted(found.cycles()), c.cycles) << c.name;
    for (const auto& cycle : found.cycles()) {
      for (const auto& member : cycle) {
        EXPECT_TRUE(found.CycleOf(member)) << c.name;
        EXPECT_TRUE(found.InSameCycle(cycle.front(), member)) << c.name;
      }
    }
  }
  // Index 3 is the ring of three with the separate pair: "a" and "x" are both in cycles, but not
  // in the same one. A case inserted before it would shift the index.
  const DependencyCycles two(graph(cases[3].edges));
  EXPECT_FALSE(two.InSameCycle("a", "x"));
  // An unknown name is no error; it belongs to no cycle.
  EXPECT_FALSE(two.InSameCycle("a", "nothing"));
  EXPECT_FALSE(two.CycleOf("nothing"));
}

TEST(DependencyCycles, AChainOfAHundredThousandClosedAtItsEnd) {
  std::map<std::string, std::vector<std::string>> edges;
  const int n = 100000;
  // The remainder closes the ring: b99999 needs b0, so all the bundles form one cycle. A walk that
  // recursed once per bundle would go 100000 calls deep.
  for (int i = 0; i < n; ++i) edges["b" + std::to_string(i)] = {"b" + std::to_string((i + 1) % n)};
  const DependencyCycles found(graph(edges));
  ASSERT_EQ(found.cycles().size(), 1u);
  EXPECT_EQ(found.cycles()[0].size(), std::size_t(n));
}

TEST(DependencyCycles, TheReaderFindsThemForWhatItHasRead) {
  using Quenrix::ABSystem::AssetBundleDataWriter;
  auto bytesOf = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  const AssetBundleData a{"a", "a.ab", "h", "A", {}, {"b.ab"}, false, {}}, b{"b", "b.ab", "h", "B", {}, {"a.ab"}, false, {}},
      c{"c", "c.ab", "h", "C", {}, {"c.ab"}, false, {}};
  Quenrix::ABSystem::AssetBundleDataReader reader;
  // Asking before anything has been read gives an empty list.
  EXPECT_TRUE(reader.Cycles().cycles().empty());
  reader.ReadBytes(bytesOf(AssetBundleDataWriter::WriteText({a, b})));
  EXPECT_EQ(reader.Cycles().cycles(), (Cycles{{"a.ab", "b.ab"}}));
  // A second read adds to the first, so the cycles must be worked out anew: the pair is still
  // there and c.ab, which needs itself, joins it.
  reader.ReadBytes(bytesOf(AssetBundleDataWriter::WriteText({c})));
  EXPECT_EQ(sorted(reader.Cycles().cycles()), (Cycles{{"a.ab", "b.ab"}, {"c.ab"}}));
}

}  // namespace
