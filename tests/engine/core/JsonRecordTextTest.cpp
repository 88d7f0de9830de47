// Records read straight from text, for every field kind, against reading the parsed document.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/JsonFields.h"
#include "support/LogCapture.h"

namespace {

// The underlying type is int, so with a 32-bit int the 2147483648 in the texts below is one past
// the largest value and -2147483648 is the smallest that still fits.
enum class Shade { Plain = 0, Dark = 2 };

// The defaults differ from an empty string and from zero, so a field the reader left alone can be
// told in the written JSON from one read as empty or zero.
struct Leaf {
  std::string name = "leaf";
  double weight = 0.5;
  static constexpr auto fields() {
    return engine::fieldTable(engine::field("name", &Leaf::name, "name"),
                              engine::field("weight", &Leaf::weight, "weight"));
  }
};

// The optional keeps a missing list apart from an empty one. With Leaf inside Branch inside Tree,
// a list element can itself hold a list, so warnings can come from three depths.
struct Branch {
  Shade shade = Shade::Dark;
  std::optional<std::vector<Leaf>> leaves;
  bool bare = true;
  static constexpr auto fields() {
    return engine::fieldTable(engine::field("shade", &Branch::shade, "shade"),
                              engine::field("leaves", &Branch::leaves, "leaves"),
                              engine::field("bare", &Branch::bare, "bare"));
  }
};

struct Tree {
  std::int64_t age = 7;
  std::optional<std::vector<Branch>> branches;
  std::string kind = "oak";
  std::optional<std::vector<Leaf>> fallen;
  static constexpr auto fields() {
    return engine::fieldTable(engine::field("age", &Tree::age, "age"),
                              engine::field("branches", &Tree::branches, "branches"),
                              engine::field("kind", &Tree::kind, "kind"),
                              engine::field("fallen", &Tree::fallen, "fallen"));
  }
};

// One read boiled down to comparable text. A refusal leaves written without a value and fills
// error instead.
struct Outcome {
  std::optional<std::string> written;
  std::string error, warnings;
};

// The reference path: parse the whole document first, then read the fields out of it. A text that
// fails to parse never reaches the field reader, so it can raise no field warnings.
Outcome byDocument(const std::string& text, testsupport::LogCapture& log) {
  // Both paths share one capture, so it is emptied first. Otherwise the warnings of the read
  // before would be counted with this one.
  log.clear();
  Outcome o;
  if (auto json = engine::parseJsonObject(text, "tree.json"); !json) {
    o.error = json.error();
  } else {
    Tree tree;
    // The source name and the log prefix must match those in byText, because the warnings are
    // compared as whole strings.
    engine::readFields(engine::JsonRecordReader(*json, "tree.json", "[Tree] "), tree);
    o.written = engine::fieldsToJson(tree).dump();
  }
  o.warnings = log.text();
  return o;
}

// The path under test: the record is read from the text in one call, and its result is reduced to
// the same Outcome as in byDocument.
Outcome byText(const std::string& text, testsupport::LogCapture& log) {
  log.clear();
  Outcome o;
  if (auto tree = engine::readRecordText<Tree>(text, "tree.json", "[Tree] "))
    o.written = engine::fieldsToJson(*tree).dump();
  else
    o.error = tree.error();
  o.warnings = log.text();
  return o;
}

TEST(JsonRecordText, ReadsEveryKindAsTheDocumentReaderDoes) {
  engine::Engine engine;
  testsupport::LogCapture log(engine.log());
  const std::string texts[] = {
      R"({})",
      R"({"age":-3,"kind":null,"branches":[{"shade":0,"bare":false,"leaves":[{"name":"a","weight":2},{"weight":-1.25}]}]})",
      // wrong kinds at every level, warned in table order whatever the text's order
      R"({"kind":5,"fallen":[3,{"weight":"heavy","name":[]}],"age":1.5,
          "branches":[{"bare":1,"leaves":[{"name":{}}, "x"],"shade":2147483648},{"shade":-2147483648}]})",
      R"({"branches":[{"shade":18446744073709551615},{"shade":9223372036854775808},{"shade":1.0}]})",
      R"({"age":18446744073709551615,"fallen":[{"weight":18446744073709551615},{"weight":-5}]})",
      // keys given twice: the last one counts, and a superseded list's warnings are dropped
      R"({"fallen":[1,2],"fallen":[{"name":"kept"}],"age":"x","age":4,"kind":"a","kind":[]})",
      R"({"branches":[{"leaves":[7],"leaves":null}],"branches":[{"leaves":[{"name":1}]}]})",
      R"({"branches":[{"shade":"x","shade":2,"bare":true,"bare":"no"}]})",
      // refused texts: no warnings at all
      R"({"kind":5,"fallen":[3]} trailing)", R"({"kind":5,"age":1e999})", R"(["kind"])",
  };
  for (const auto& text : texts) {
    const auto theirs = byDocument(text, log);
    const auto ours = byText(text, log);
    // An empty optional equals only another empty one, so this also fails when just one of the two
    // readers accepts the text.
    EXPECT_EQ(ours.written, theirs.written) << text;
    EXPECT_EQ(ours.error, theirs.error) << text;
    EXPECT_EQ(ours.warnings, theirs.warnings) << text;
  }
  // The cases above do reach the warnings and the refusals.
  EXPECT_NE(byText(texts[2], log).warnings.find("[Tree] tree.json: \"weight\" is not a number"), std::string::npos);
  // Calling rfind with position 0 matches only at the start, which leaves the byte number after
  // the prefix unchecked.
  EXPECT_EQ(byText(texts[8], log).error.rfind("tree.json is not valid JSON (syntax error at byte ", 0), 0u);
  EXPECT_EQ(byText(texts[9], log).error, "tree.json is not valid JSON (a number is out of range)");
  // An integer above INT64_MAX is no integer field's value (it used to come out negative).
  for (const auto& read : {byText(texts[4], log), byDocument(texts[4], log)}) {
    // The text gives 18446744073709551615, which is 2^64-1 and would be -1 as a signed 64-bit
    // value. The field is refused, so it keeps its default of 7.
    EXPECT_NE(read.written->find("\"age\":7"), std::string::npos) << *read.written;
    EXPECT_NE(read.warnings.find("\"age\" is not an integer"), std::string::npos) << read.warnings;
  }
  for (const auto& read : {byText(texts[3], log), byDocument(texts[3], log)})
    EXPECT_EQ(read.written->find("\"shade\":-1"), std::string::npos) << *read.written;
}

TEST(JsonRecordText, HonoursTheDepthBound) {
  engine::Engine engine;
  testsupport::LogCapture log(engine.log());
  // The object is the first level and the brackets supply the rest: nested(8) is one brace around
  // seven arrays.
  auto nested = [](int levels) {
    return R"({"kind":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  // The bound is inclusive, so 8 levels pass at a limit of 8 and 9 do not. An array is no value
  // for the text field kind, yet that alone does not fail the read.
  EXPECT_TRUE(engine::readRecordText<Tree>(nested(8), "t", "[Tree] ", 8));
  auto deep = engine::readRecordText<Tree>(nested(9), "t", "[Tree] ", 8);
  EXPECT_FALSE(deep);
  EXPECT_EQ(deep.error(), "t is nested deeper than 8 levels");
}

}  // namespace
