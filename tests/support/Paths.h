#pragma once
// Where the tests find the source tree (demo data) and the build tree (the tools they run).

#include <filesystem>

namespace testsupport {

std::filesystem::path sourceDir();
std::filesystem::path buildDir();
// A program of the build: buildDir() / relative, e.g. "apps/player/shell-player".
std::filesystem::path builtProgram(const std::filesystem::path& relative);

}  // namespace testsupport
