#pragma once
// The hotfix server's answer: an enciphered chunk the boot scene runs, and a text handed to
// the game scripts. JSON keys are the member names, case-sensitive; a missing key keeps the
// default. The check that asks for it comes later; the record is complete.

#include <string>
#include <string_view>

#include "engine/core/RecordFields.h"
#include "engine/core/Result.h"

namespace shell {

class GameHotfixConfig {
 public:
  std::string CSharpHotfix = "";
  std::string LuaHotfix = "";

  static constexpr auto fields() {
    using C = GameHotfixConfig;
    return engine::fieldTable(
        engine::field("CSharpHotfix", &C::CSharpHotfix, "enciphered Lua source the boot scene runs; empty: none"),
        engine::field("LuaHotfix", &C::LuaHotfix, "text handed unchanged to the game scripts"));
  }

  // The reason, naming `source`, when the text is not a JSON object.
  static engine::Result<GameHotfixConfig> Parse(std::string_view text, std::string_view source = "hotfix check answer");
  // Compact JSON in field order.
  std::string ToJson() const;
};

}  // namespace shell
