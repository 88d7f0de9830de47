#pragma once
// A Lua error seen from C++: the Lua message and the Lua traceback at the point of failure.
// what() is the full text (message, newline, traceback) so generic handlers log everything.

#include <stdexcept>
#include <string>

namespace engine::lua {

class LuaError : public std::runtime_error {
 public:
  LuaError(std::string message, std::string traceback)
      : std::runtime_error(traceback.empty() ? message : message + "\n" + traceback),
        message_(std::move(message)),
        traceback_(std::move(traceback)) {}

  const std::string& message() const { return message_; }
  const std::string& traceback() const { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
};

}  // namespace engine::lua
