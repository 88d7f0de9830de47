#pragma once
// Hexadecimal text of bytes, both ways, for the development servers' scripts and lines.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// Lower-case hexadecimal; more than `limit` bytes end in "..." (0: no limit).
std::string toHex(std::span<const std::uint8_t> bytes, std::size_t limit = 0);
// Pairs of hexadecimal digits, either case, spaces allowed between pairs; nothing when the
// text is anything else.
std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text);

}  // namespace devserver
