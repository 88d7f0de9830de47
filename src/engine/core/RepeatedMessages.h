#pragma once
// Holds back a message that comes again and again (a script error in a per-frame callback):
// the first one is written in full, later ones are counted and reported as one short line at
// most once a second.

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class RepeatedMessages {
 public:
  struct Verdict {
    bool writeInFull = false;           // the first time: write the message as it is
    std::optional<std::string> repeat;  // otherwise, when due: "repeated N times: <first line>"
  };

  // `key` tells messages apart (message and stack trace); `now` is in seconds.
  Verdict note(std::string_view key, std::string_view message, double now);

  static constexpr double kReportInterval = 1.0;
  static constexpr std::size_t kMaxKeys = 256;  // the oldest is forgotten beyond this

 private:
  struct Seen {
    double lastLine = 0;      // when a line about it was last written
    std::uint64_t held = 0;   // repeats not reported yet
    std::list<std::string>::iterator age;
  };
  std::unordered_map<std::string, Seen> seen_;
  std::list<std::string> order_;  // oldest first
};

}  // namespace engine
