#include "support/PlayerProcess.h"

#include "support/Paths.h"

namespace testsupport {

std::filesystem::path playerProgram() { return builtProgram("apps/player/shell-player"); }

ProcessResult runPlayer(const std::vector<std::string>& args) { return runProcess(playerProgram().string(), args); }

}  // namespace testsupport
