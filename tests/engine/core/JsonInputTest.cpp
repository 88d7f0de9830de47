// The bounded JSON reader on damaged input: what it refuses and how it says so.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Json.h"

namespace {

using namespace std::string_literals;

TEST(JsonInputTest, RefusesDamagedTextByOffsetOnly) {
  struct Case {
    std::string text;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {R"({"a":[1,2]})", ""},
      // A NUL byte ends the text for the JSON library; what follows must not be ignored.
      {"{\"a\":1}\0{\"b\""s, "in is not valid JSON (syntax error at byte 8)"},
      {"7\0"s, "in is not valid JSON (syntax error at byte 2)"},
      {R"({"secret":1e999})", "in is not valid JSON (a number is out of range)"},
      {R"({"secret":tru})", "in is not valid JSON (syntax error at byte 14)"},
      {std::string(65, '[') + std::string(65, ']'), "in is nested deeper than 64 levels"},
      {"[\"[[[[\"]", ""},
  };
  for (const auto& c : cases) {
    auto doc = engine::parseJson(c.text, "in");
    EXPECT_EQ(doc.ok(), c.error.empty()) << c.text;
    EXPECT_EQ(doc.error(), c.error) << c.text;
  }
}

}  // namespace
