#pragma once
// Whole-file reads of the download side's text files, and their length as the log shows it.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The bytes of the file, or nothing with the path and the reason in `error`.
std::optional<std::string> ReadTextFile(const std::string& path, std::string* error);
// Characters of UTF-8 text (bytes that do not continue a character).
std::size_t CharacterCount(std::string_view text);

}  // namespace shell
