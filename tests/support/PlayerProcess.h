#pragma once
// The player of this build, run through its command line as a user would run it.

#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"

namespace testsupport {

std::filesystem::path playerProgram();

// Runs the player to its end (bounded by kProcessTimeoutSeconds); arguments as they are, with
// --headless added unless they say --window or --headless.
ProcessResult runPlayer(const std::vector<std::string>& args);

// True when the output holds `text`.
inline bool printed(const ProcessResult& run, const std::string& text) {
  return run.output.find(text) != std::string::npos;
}

}  // namespace testsupport
