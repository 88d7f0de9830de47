#pragma once
// The content tool of this build, and the stop of a server child, for tests that drive the
// programs as a user would.

#include <csignal>
#include <string>
#include <vector>

#include "support/Paths.h"
#include "support/Process.h"

namespace testsupport {

// Runs shell-pack to its end with these arguments.
inline ProcessResult runPack(const std::vector<std::string>& args) {
  return runProcess(builtProgram("apps/pack/shell-pack").string(), args);
}

// Ends a server child with a signal when the scope ends and waits for it (SIGINT by default;
// nginx's master takes its workers down with SIGTERM, which a kill of the master alone would
// leave running).
struct StopWith {
  ChildProcess& child;
  int signal = SIGINT;
  ~StopWith() {
    child.signal(signal);
    child.wait(20);
  }
};

}  // namespace testsupport
