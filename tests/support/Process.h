#pragma once
// Runs a program of ours as a child process and captures what it prints.

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int status = -1;     // exit status, or -1 when it did not exit normally
  std::string output;  // standard output and standard error together
};

// Arguments are passed as they are; nothing is interpreted by a shell.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args);

// Quotes one word for a shell command line (for tests that build one on purpose).
std::string shellQuoted(const std::string& word);

}  // namespace testsupport

namespace testsupport {
// Runs a command line through /bin/sh (for tests that write their arguments with shell quoting).
ProcessResult runShell(const std::string& commandLine);
}  // namespace testsupport
