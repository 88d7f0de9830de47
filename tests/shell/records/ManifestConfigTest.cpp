#include "shell/records/ManifestConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/JsonFields.h"
#include "support/LogCapture.h"
#include "support/Paths.h"

using shell::ManifestConfig;
using shell::ManifestList;

TEST(ManifestConfig, EqualityAndHashFollowPathAndMd5Only) {
  ManifestConfig a{"AssetBundles/dep.all", 10, "abc", true};
  ManifestConfig b{"AssetBundles/dep.all", 99, "abc", false};
  ManifestConfig c{"AssetBundles/dep.all", 10, "abd", true};
  EXPECT_TRUE(a.Equals(b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a.Equals(c));
  std::unordered_set<ManifestConfig> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
}

TEST(ManifestList, ReadsLenientlyAndWritesCompactInOrder) {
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
  EXPECT_EQ(list->ToJson(),
            R"({"assetsList":[{"path":"only/path","size":0,"md5":"","packToPackage":false},)"
            R"({"path":"b","size":5,"md5":"m","packToPackage":true},{"path":"c","size":0,"md5":"","packToPackage":false}]})");
  auto again = ManifestList::Parse(list->ToJson());
  ASSERT_TRUE(again && again->assetsList);
  EXPECT_EQ(again->assetsList->at(1).path, "b");

  auto noList = ManifestList::Parse(R"({"other":[]})");
  ASSERT_TRUE(noList);
  EXPECT_FALSE(noList->assetsList.has_value());
  auto broken = ManifestList::Parse("not json");
  EXPECT_FALSE(broken);
  EXPECT_NE(broken.error().find("not valid JSON"), std::string::npos);
}

// The one-pass reader against the document reader it replaced (parse the whole text, then read
// the fields): the same refusals and texts, the same records, the same warnings in order.
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

engine::Result<ManifestList> parseByDocument(std::string_view text) {
  auto json = engine::parseJsonObject(text, "manifest");
  if (!json) return engine::Failure(json.error());
  ManifestList list;
  engine::readFields(engine::JsonRecordReader(*json, "manifest", "[ManifestConfig] "), list);
  return list;
}

struct Outcome {
  bool accepted = false;
  std::string error, written, warnings;
};

template <class Parse>
Outcome outcomeOf(Parse&& parse, std::string_view text, testsupport::LogCapture& log) {
  log.clear();
  Outcome o;
  auto list = parse(text);
  o.accepted = list.ok();
  o.error = list.error();
  if (list) o.written = list->ToJson();
  o.warnings = log.text();
  return o;
}

void expectSameAsDocumentReader(std::string_view text, testsupport::LogCapture& log) {
  const auto ours = outcomeOf([](auto t) { return ManifestList::Parse(t); }, text, log);
  const auto theirs = outcomeOf(parseByDocument, text, log);
  const auto streaming = outcomeOf([](auto t) { return ManifestList::ParseStreaming(t); }, text, log);
  const std::string shown(text.substr(0, 200));
  EXPECT_EQ(ours.accepted, theirs.accepted) << shown;
  EXPECT_EQ(ours.error, theirs.error) << shown;
  EXPECT_EQ(ours.written, theirs.written) << shown;
  EXPECT_EQ(ours.warnings, theirs.warnings) << shown;
  EXPECT_EQ(streaming.error, theirs.error) << shown;
  EXPECT_EQ(streaming.written, theirs.written) << shown;
  EXPECT_EQ(streaming.warnings, theirs.warnings) << shown;
  // Handed back instead of logged (the remote manifest's check reads them): the same warnings.
  if (!ours.accepted) return;
  std::vector<std::string> handedBack;
  log.clear();
  ASSERT_TRUE(ManifestList::Parse(text, "manifest", &handedBack)) << shown;
  std::string joined;
  for (const auto& w : handedBack) joined += w + "\n";
  EXPECT_EQ(joined, ours.warnings) << shown;
  EXPECT_EQ(log.text(), "") << shown;
}

// A manifest-shaped document with the faults readers trip on: wrong kinds, keys given twice,
// entries that are not objects, unknown nested values, numbers at the edges.
std::string generatedManifest(std::mt19937& random) {
  const char* values[] = {"\"a/b.ab\"", "\"\"", "null", "true", "false", "0", "-1", "12", "1.5", "-0.0", "1e3",
                          "9223372036854775807", "9223372036854775808", "18446744073709551615",
                          "18446744073709551616", "-9223372036854775809", "[]", "{}", "[1,{\"path\":\"x\"}]",
                          "{\"path\":\"in\"}", "\"\\u0041\\n\"", "-0", "1E2", "\"a\\\"b\"", "\"a\\\\\"",
                          "\"\xc3\xa9\"", " \"spaced\" ", "\"\\ud83d\\ude00\""};
  const char* keys[] = {"path", "size", "md5", "packToPackage", "pa\\u0074h", "extra", "Path", "assetsList"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto entry = [&] {
    if (pick(8) == 0) return std::string(values[pick(std::size(values))]);
    std::string e = "{";
    for (int k = 0, n = pick(6); k < n; ++k) {
      if (k) e += ",";
      e += "\"" + std::string(keys[pick(std::size(keys))]) + "\":" + values[pick(std::size(values))];
    }
    return e + "}";
  };
  std::string doc = "{";
  for (int part = 0, parts = 1 + pick(3); part < parts; ++part) {
    if (part) doc += ",";
    if (pick(4) == 0) {
      doc += "\"other\":" + std::string(values[pick(std::size(values))]);
      continue;
    }
    doc += "\"assetsList\":";
    if (pick(6) == 0) {
      doc += values[pick(std::size(values))];
      continue;
    }
    doc += "[";
    for (int i = 0, n = pick(6); i < n; ++i) doc += (i ? "," : "") + entry();
    doc += "]";
  }
  return doc + "}";
}

TEST(ManifestListReaders, AgreeOnTheFuzzSeedsAndOnTheDamagedTexts) {
  engine::Engine engine;
  testsupport::LogCapture log(engine.log());
  std::vector<std::string> texts;
  for (const char* corpus : {"fuzz/corpus/manifest_list", "fuzz/corpus/json"})
    for (const auto& file : fs::directory_iterator(testsupport::sourceDir() / corpus)) {
      std::ifstream in(file.path(), std::ios::binary);
      texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  ASSERT_GE(texts.size(), 10u);
  const std::string deep = std::string(64, '[') + std::string(64, ']');
  const std::string tooDeep = std::string(65, '[') + std::string(65, ']');
  const std::string more[] = {
      "", " ", "[]", "7", "\"x\"", "null", "{}", "{} {}", "{\"assetsList\":[]}x",
      // a key given twice: the last value counts, also when it has the wrong kind
      R"({"assetsList":[{"path":"a"}],"assetsList":"no"})", R"({"assetsList":"no","assetsList":[{"path":"b"}]})",
      R"({"assetsList":[1,{"size":"x"}],"assetsList":[{"md5":7}]})",
      R"({"assetsList":[{"path":"a","path":5,"size":"x","size":3,"md5":[],"md5":null}]})",
      R"({"assetsList":[{"packToPackage":true,"packToPackage":{}}, [], {"path":"p\u0000q"}]})",
      R"({"assetsList":[{"pa\u0074h":"escaped key", "path\u0000":"other key"}]})",
      // nesting right at the bound, beyond it, and beyond it after a syntax error
      "{\"assetsList\":[{\"x\":" + std::string(61, '[') + std::string(61, ']') + "}]}",
      "{\"assetsList\":[{\"x\":" + std::string(62, '[') + std::string(62, ']') + "}]}",
      "{\"a\":tru}" + tooDeep, "{\"a\":1}" + tooDeep, deep, tooDeep, "{\"s\":\"" + tooDeep + "\"}",
      // NUL bytes, numbers out of range, damaged text
      "{\"assetsList\":[]}\0"s, "{\"assetsList\":[{\"path\":\"a\0\"}]}"s, "\0" + tooDeep,
      R"({"assetsList":[{"size":1e400}]})", R"({"other":-1e999,"assetsList":[]})",
      R"({"assetsList":[{"path":"\ud800"}]})", "{\"assetsList\":[{\"path\":\"\xff\"}]}",
      R"({"assetsList":[{"path":"a"})", R"({"assetsList":[{"path":"a"},]})", "\xef\xbb\xbf{\"assetsList\":[]}",
      // what the quicker parser must not take unchecked: values it would step over, escapes in
      // strings and keys, text after the object, numbers of every kind
      R"({"assetsList":[{"path":"a","extra":tru}]})", R"({"assetsList":[{"path":"a","extra":[1 2]}]})",
      R"({"x":{"a" 1},"assetsList":[]})", R"({"assetsList":[{"path":"a","extra":01}]})",
      R"({"assetsList":[{"path":"a":[1]}]})", R"({"assetsList":[{"md5":"a":"b","size":1}]})",
      R"({"assetsList":[{"path":"a\"b","md5":"c\\","size":-0}]})", R"({"assetsList":[{"p\u0061th":"k","size":1E2}]})",
      R"({"assetsList":[{"path":"\udc00"}]})", R"({"assetsList":[{"path":"\ud83d\ude00"}]})",
      "{\"assetsList\":[{\"path\":\"a\tb\"}]}", "{\"assetsList\":[{\"path\":\"\xc3\"}]}",
      "{\"assetsList\":[]} \n\t ", "{\"assetsList\":[]}}", "{\"assetsList\":[]} {}",
      R"({"assetsList":[{"size":-9223372036854775809}]})",
      R"({"assetsList":[{"size":1.0},{"size":1e-400},{"packToPackage":nul}]})",
  };
  texts.insert(texts.end(), std::begin(more), std::end(more));
  for (const auto& text : texts) {
    expectSameAsDocumentReader(text, log);
    // Every cut of a short text, to meet the refusals at every point of the grammar.
    if (text.size() < 120)
      for (std::size_t cut = 0; cut < text.size(); ++cut) expectSameAsDocumentReader(text.substr(0, cut), log);
  }
}

TEST(ManifestListReaders, AgreeOnGeneratedManifests) {
  engine::Engine engine;
  testsupport::LogCapture log(engine.log());
  std::mt19937 random(20261224);
  for (int i = 0; i < 3000; ++i) {
    std::string doc = generatedManifest(random);
    if (i % 3 == 0) doc[random() % doc.size()] = "{}[]\",:x0"[random() % 9];  // one damaged byte
    expectSameAsDocumentReader(doc, log);
    if (HasFailure()) break;
  }
}

// Manifests of a few hundred kilobytes, which the quicker parser reads a window of whole entries
// at a time: with a few odd entries, with "},{" inside every path or a list of objects inside
// every entry (so windows are cut inside strings and nested values), and with a damaged byte.
TEST(ManifestListReaders, AgreeOnLargeManifestsReadInWindows) {
  engine::Engine engine;
  testsupport::LogCapture log(engine.log());
  std::mt19937 random(20270102);
  const char* odd[] = {R"({"path":"a},{b","size":1})", R"({"path":"x","extra":[{},{"y":1},{}]})", "7",
                       R"({"size":"big"})", R"({"md5":"\"},{\""})", "{}", R"({"path":"e\u0041"})"};
  for (int i = 0; i < 12; ++i) {
    const int kind = i % 3;
    std::string doc = R"({"assetsList":[)";
    for (int e = 0; e < 2500; ++e) {
      if (e) doc += ",";
      if (random() % 40 == 0) {
        doc += odd[random() % std::size(odd)];
        continue;
      }
      doc += R"({"path":"AssetBundles/)" + std::to_string(e) + (kind == 1 ? "},{" : "") + R"(.ab","size":)" +
             std::to_string(e) + R"(,"md5":"0123456789abcdef0123456789abcdef","packToPackage":)" +
             (e % 2 ? "true" : "false") + (kind == 2 ? R"(,"deps":[{},{"a":[{},{}]}])" : "") + "}";
    }
    doc += "]}";
    if (i % 4 == 3) doc += "\n";
    if (i >= 6) doc[random() % doc.size()] = "{}[]\",:x0"[random() % 9];  // one damaged byte
    expectSameAsDocumentReader(doc, log);
    if (HasFailure()) break;
  }
}

// Manifests of a megabyte and more, whose windows are shared out among threads: clean, with
// warnings in every run (they keep their order), and with what makes a run's count of entries
// wrong (an item that is not an object, a "},{" inside a string), so the reading gives up and
// reads the windows one after another.
TEST(ManifestListReaders, AgreeOnManifestsReadByThreads) {
  engine::Engine engine;
  testsupport::LogCapture log(engine.log());
  const auto manifest = [](const std::function<std::string(int)>& odd) {
    std::string doc = R"({"assetsList":[)";
    for (int e = 0; e < 12000; ++e) {
      if (e) doc += ",";
      const std::string special = odd(e);
      doc += !special.empty() ? special
                              : R"({"path":"AssetBundles/)" + std::to_string(e) + R"(.ab","size":)" + std::to_string(e) +
                                    R"(,"md5":"0123456789abcdef0123456789abcdef","packToPackage":)" +
                                    (e % 2 ? "true" : "false") + "}";
    }
    return doc + "]}";
  };
  const std::string texts[] = {
      manifest([](int) { return std::string(); }),
      manifest([](int e) { return e % 997 == 5 ? R"({"path":)" + std::to_string(e) + R"(,"size":"x"})" : ""; }),
      manifest([](int e) { return e == 11000 ? std::string("7") : ""; }),
      manifest([](int e) { return e == 6001 ? std::string(R"({"path":"a},{b","md5":"\"},{\""})") : ""; }),
  };
  for (const auto& text : texts) {
    expectSameAsDocumentReader(text, log);
    log.clear();
    std::vector<std::string> byThreads, byOne;
    const auto four = ManifestList::ParseUsingThreads(4, text, "manifest", &byThreads);
    const auto one = ManifestList::ParseUsingThreads(1, text, "manifest", &byOne);
    ASSERT_TRUE(four && one);
    EXPECT_EQ(four->ToJson(), one->ToJson());
    EXPECT_EQ(byThreads, byOne);
  }
  std::string damaged = texts[1];
  damaged[damaged.size() * 3 / 4] = '"';
  expectSameAsDocumentReader(damaged, log);
}

}  // namespace

