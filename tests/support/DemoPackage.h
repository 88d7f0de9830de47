#pragma once
// The demo package as `./dev run` prepares it: demo/resources and demo/assets copied, the
// demo build settings beside them, and demo/prepare run with this build's shell-pack (which
// adds assets/LuaPath.zip).

#include <filesystem>
#include <string>

namespace testsupport {

// Prepares the package in `folder` (made when missing); false with the reason in `error`.
bool prepareDemoPackage(const std::filesystem::path& folder, std::string* error);

}  // namespace testsupport
