#pragma once
// A virtual X server for tests that open windows: Xvfb started on a free display number of
// its own choosing (-displayfd), stopped with the fixture. When Xvfb is not installed the
// fixture is not running and reason() says so, for a GTEST_SKIP.

#include <sys/types.h>

#include <string>

namespace testsupport {

class XvfbServer {
 public:
  explicit XvfbServer(int width = 1920, int height = 1200);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return !display_.empty(); }
  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }
  const std::string& reason() const { return reason_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string reason_;
};

}  // namespace testsupport
