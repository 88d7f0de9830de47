// Outside text in log lines: control bytes escaped, the message's own line breaks kept where
// asked, long text cut.

#include "engine/core/LogText.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(LogText, ControlBytesAreEscapedAndLongTextIsCut) {
  struct Case {
    std::string text;
    // Counts bytes of the source, not of the output: with a limit of 3, three NUL bytes become
    // twelve characters before the dots. With npos nothing is cut.
    std::size_t limit;
    engine::LineBreaks breaks;
    std::string shown;
  };
  const auto one = engine::LineBreaks::Escaped;
  const auto kept = engine::LineBreaks::Kept;
  // The limit of 6 on a six-byte text checks the boundary: dots appear only when something was
  // really left out.
  const Case cases[] = {
      {"plain text, ümlaut", std::string::npos, one, "plain text, ümlaut"},
      {"a\0b"s, std::string::npos, one, "a\\x00b"},
      {"\r\x1b[2J\x7f\x1f", std::string::npos, one, "\\x0d\\x1b[2J\\x7f\\x1f"},
      {"one\ntwo\tthree", std::string::npos, one, "one\\x0atwo\\x09three"},
      {"one\ntwo\tthree\r", std::string::npos, kept, "one\ntwo\tthree\\x0d"},
      {std::string(6094, '\0'), 3, one, "\\x00\\x00\\x00..."},
      {"abcdef", 6, one, "abcdef"},
      {"abcdef", 2, one, "ab..."},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::printableText(c.text, c.limit, c.breaks), c.shown) << c.shown;
}
