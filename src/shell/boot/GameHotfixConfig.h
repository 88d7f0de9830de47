#pragma once
// The hotfix server's answer: an enciphered chunk the boot scene runs, and a text handed to
// the game scripts. Only the record lives here so far; the check that fills it comes later.

#include <string>

namespace shell {

class GameHotfixConfig {
 public:
  std::string CSharpHotfix = "";
  std::string LuaHotfix = "";
};

}  // namespace shell
