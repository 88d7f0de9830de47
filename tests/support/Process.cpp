/*
 * Forks a program with its standard output and error on one pipe and gathers what it prints in
 * output_. Both waitForOutput and wait take data in through pump, in slices of at most 100 ms, so
 * their loops keep returning to the deadline. Once the child is reaped, exited_ is set, and from
 * then on neither signal nor kill touches the pid, which the system may have given to another
 * process.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Clamped to 0..100: with 30 s left it gives 100, and past the deadline 0, since a negative
// timeout would make poll wait forever.
int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return int(std::clamp<long long>(left, 0, 100));
}

// Counts without overlap, so "aa" occurs twice in "aaaa". An empty fragment counts as the largest
// size_t, which meets whatever count is asked and avoids a search that never advances.
std::size_t occurrences(const std::string& text, const std::string& fragment) {
  if (fragment.empty()) return std::size_t(-1);
  std::size_t n = 0;
  for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + fragment.size())) ++n;
  return n;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Built before the fork, because allocating in the child could deadlock on a lock that another
  // thread held at that moment.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid_ == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    // The copies made by dup2 don't inherit O_CLOEXEC, so they survive execv while both original
    // pipe ends close.
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. The child then reports 127, so started() is true even for a
    // missing program.
    _exit(127);
  }
  // With this copy left open, the pipe would never report its end.
  close(fds[1]);
  fd_ = fds[0];
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  kill();
  if (fd_ >= 0) close(fd_);
}

bool ChildProcess::pump(int milliseconds, bool* gotData) {
  if (gotData) *gotData = false;
  if (fd_ < 0) return false;
  pollfd in{fd_, POLLIN, 0};
  const int ready = poll(&in, 1, milliseconds);
  if (ready < 0 && errno != EINTR) return false;
  // A timeout or an interrupted poll is not the end of output, so the caller may try again.
  if (ready <= 0) return true;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, std::size_t(n));
      if (gotData) *gotData = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return true;
    } else {
      close(fd_);
      fd_ = -1;
      return false;
    }
  }
}

bool ChildProcess::waitForOutput(const std::string& fragment, int times, double seconds) {
  const auto deadline = deadlineAfter(seconds);
  for (;;) {
    if (occurrences(output_, fragment) >= std::size_t(times)) return true;
    if (Clock::now() >= deadline || !pump(millisecondsUntil(deadline))) break;
  }
  // Counted again because the last pump may have added text just before it reported the end.
  return occurrences(output_, fragment) >= std::size_t(times);
}

void ChildProcess::signal(int number) {
  if (pid_ > 0 && !exited_) ::kill(pid_, number);
}

int ChildProcess::wait(double seconds) {
  if (pid_ <= 0) return -1;
  const auto deadline = deadlineAfter(seconds);
  while (!exited_) {
    // Output first, so a child blocked on a full pipe can go on.
    const bool open = pump(millisecondsUntil(deadline));
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (Clock::now() >= deadline) {
      kill();
      output_ += "\n[killed: still running after " + std::to_string(int(seconds)) + " s]\n";
      return -1;
    }
    // With the pipe closed pump returns at once, so this sleep keeps the loop from spinning until
    // the exit.
    if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // What is left in the pipe; a grandchild may keep it open, so stop when nothing comes.
  for (bool got = true; got && pump(0, &got);) {
  }
  return status_;
}

void ChildProcess::kill() {
  if (pid_ <= 0 || exited_) return;
  ::kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  exited_ = true;
  status_ = -1;
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args, double timeoutSeconds) {
  ChildProcess child(program, args);
  ProcessResult result;
  result.status = child.wait(timeoutSeconds);
  result.output = child.output();
  return result;
}

std::string shellQuoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

ProcessResult runShell(const std::string& commandLine) { return runProcess("/bin/sh", {"-c", commandLine}); }

}  // namespace testsupport
