#include "support/Paths.h"

namespace testsupport {

// Both are compiled into the fixture library, so a test finds them whatever its environment.
std::filesystem::path sourceDir() { return SHELL_TEST_SOURCE_DIR; }
std::filesystem::path buildDir() { return SHELL_TEST_BUILD_DIR; }
std::filesystem::path builtProgram(const std::filesystem::path& relative) { return buildDir() / relative; }

}  // namespace testsupport
