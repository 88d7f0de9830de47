#include "support/PlayerProcess.h"

#include "support/Paths.h"

namespace testsupport {

std::filesystem::path playerProgram() { return builtProgram("apps/player/shell-player"); }

ProcessResult runPlayer(const std::vector<std::string>& args) {
  // Tests never open windows on a developer's desktop unless they ask for one.
  for (const auto& arg : args)
    if (arg == "--window" || arg == "--headless") return runProcess(playerProgram().string(), args);
  std::vector<std::string> headless{"--headless"};
  headless.insert(headless.end(), args.begin(), args.end());
  return runProcess(playerProgram().string(), headless);
}

}  // namespace testsupport
