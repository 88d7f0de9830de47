#pragma once
// The package step that runs luacheck (Debian package lua-check) over a content version's
// scripts, when it is installed, with the configuration made from the bridge
// (LuacheckConfig.h): a misspelt published name is found before a player runs the line.

#include "ContentDescription.h"

namespace pack {

// Checks the scripts the package would hold (the script folders merged as packaging merges
// them). Each finding is printed to stderr as a warning; with `strict` any finding, a failure
// of luacheck itself or luacheck missing throws PackError. Without luacheck (and not strict) it
// prints one line saying the scripts were not checked.
void lintScripts(const ContentDescription& content, bool strict);

}  // namespace pack
