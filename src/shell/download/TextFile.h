#pragma once
// Whole-file reads of the download side's text files, and their length as the log shows it.

#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace shell {

// The bytes of the file, or the reason naming the path ("cannot read X: ...").
engine::Result<std::string> ReadTextFile(const std::string& path);
// Characters of UTF-8 text (bytes that do not continue a character).
std::size_t CharacterCount(std::string_view text);

}  // namespace shell
