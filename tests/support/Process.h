#pragma once
// Runs a program of ours as a child process and captures what it prints. Every wait has a
// bound: a child still running when it passes is killed, so a hung program fails its test
// instead of hanging the run.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int status = -1;     // exit status, or -1 when it did not exit normally (or was killed)
  std::string output;  // standard output and standard error together
};

// Generous on purpose: a bound against hangs, never a measure of speed.
inline constexpr double kProcessTimeoutSeconds = 120;

// Arguments are passed as they are; nothing is interpreted by a shell.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         double timeoutSeconds = kProcessTimeoutSeconds);

// Quotes one word for a shell command line (for tests that build one on purpose).
std::string shellQuoted(const std::string& word);

// Runs a command line through /bin/sh (for tests that write their arguments with shell quoting).
ProcessResult runShell(const std::string& commandLine);

// A running child whose output is read as it comes, for tests that act while it runs.
class ChildProcess {
 public:
  // Starts the program with standard output and error on one pipe and standard input closed.
  ChildProcess(const std::string& program, const std::vector<std::string>& args);
  // Kills and reaps the child if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Reads output until `fragment` has appeared `times` times, the output ends or `seconds`
  // pass; true when it appeared that often.
  bool waitForOutput(const std::string& fragment, int times = 1, double seconds = kProcessTimeoutSeconds);
  // Sends a signal (SIGINT for Ctrl-C).
  void signal(int number);
  // Reads the rest of the output and waits for the exit, at most `seconds`, then kills the
  // child; the exit status, or -1.
  int wait(double seconds = kProcessTimeoutSeconds);
  const std::string& output() const { return output_; }

 private:
  // Reads what is there, waiting at most `milliseconds` for it; false at the end of output.
  bool pump(int milliseconds, bool* gotData = nullptr);
  void kill();

  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string output_;
};

}  // namespace testsupport
