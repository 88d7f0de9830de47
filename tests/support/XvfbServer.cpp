/*
 * Starts Xvfb with posix_spawn and learns its display number through a pipe. The constructor
 * doesn't throw for a missing program or a failed start: it leaves display_ empty, which makes
 * running() false, and puts the cause in reason_. The destructor ends and reaps the process
 * whenever pid_ is positive, even if no display was reported.
 */
#include "support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {
// Walks PATH as a shell does, where an empty entry means the current directory. For "/a:" the
// second pass starts at 3, equal to the size, and so still tries ".".
std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const auto end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}
}  // namespace

XvfbServer::XvfbServer(int width, int height) {
  const std::string program = findProgram("Xvfb");
  if (program.empty()) {
    reason_ = "Xvfb is not installed (Debian package xvfb)";
    return;
  }
  int fds[2];
  // A plain pipe without close-on-exec, since Xvfb must inherit the write end under the number
  // given in its arguments.
  if (pipe(fds) != 0) {
    reason_ = "cannot make a pipe for Xvfb";
    return;
  }
  // Xvfb writes the display number it chose to this descriptor once it accepts clients.
  const std::string fd = std::to_string(fds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args{program, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy closed, an Xvfb that dies early ends the pipe, and the read below stops
  // the loop instead of letting it run for 20 s.
  close(fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(fds[0]);
    reason_ = "cannot start Xvfb";
    return;
  }
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd in{fds[0], POLLIN, 0};
    if (poll(&in, 1, 100) <= 0) continue;
    char c = 0;
    // Read byte by byte up to the newline, so "99\n" becomes display ":99".
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    reason_ = "Xvfb did not report a display";
    return;
  }
  display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Allows about 5 s (50 times 100 ms) for a normal exit before SIGKILL.
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(100 * 1000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace testsupport
