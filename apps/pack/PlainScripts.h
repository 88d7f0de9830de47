#pragma once
// The editor's script folder of a package (shell-pack package --plain-scripts): every script in
// plain text as LuaPath/<relative path>.txt ("LuaPath/game/Boot.lua.txt"), where the player reads
// the scripts with --platform editor (docs/lua-host.md). It is for development only: the
// scripts travel unciphered, and nothing in the manifest lists them.

#include <vector>

#include "ContentBuild.h"

namespace pack {

std::vector<BuiltFile> plainScriptFiles(const BuiltContent& built);

}  // namespace pack
