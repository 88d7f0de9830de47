#pragma once
// Text from outside (a manifest, a server's answer, a client's request) made fit for a log
// line: control bytes (below 0x20, and 0x7f) become \xNN, so a NUL, a carriage return or a
// terminal escape sequence never reaches a console or a log file raw.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

enum class LineBreaks {
  Escaped,  // '\n' and '\t' as \x0a and \x09: the text stays on one line
  Kept,     // '\n' and '\t' as they are: a message's own further lines
};

// `text` with its control bytes escaped; more than `limit` bytes end in "...".
std::string printableText(std::string_view text, std::size_t limit = std::string_view::npos,
                          LineBreaks breaks = LineBreaks::Escaped);

}  // namespace engine
