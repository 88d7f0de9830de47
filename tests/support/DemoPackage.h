#pragma once
// The demo package as `./dev run` prepares it: demo/resources and demo/assets copied, the
// demo build settings beside them, and demo/prepare run with this build's shell-pack (which
// adds assets/LuaPath.zip).

#include <filesystem>
#include <string>

#include "engine/core/Result.h"

namespace testsupport {

// Prepares the package in `folder` (made when missing); or the reason it could not.
engine::Status prepareDemoPackage(const std::filesystem::path& folder);

}  // namespace testsupport
