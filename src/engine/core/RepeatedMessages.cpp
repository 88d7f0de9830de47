#include "engine/core/RepeatedMessages.h"

namespace engine {

// Decides for each key whether to write, count or summarise. Repeats are reported only when
// another one arrives: first seen at 0 s, then at 0.4 and 1.2 s, the last call returns "repeated 2
// times".
RepeatedMessages::Verdict RepeatedMessages::note(std::string_view key, std::string_view message, double now) {
  Verdict verdict;
  auto it = seen_.find(std::string(key));
  if (it == seen_.end()) {
    if (seen_.size() >= kMaxKeys) {
      // The map entry goes first, because its key is read from the list node that pop_front
      // destroys.
      seen_.erase(order_.front());
      order_.pop_front();
    }
    order_.emplace_back(key);
    seen_.emplace(order_.back(), Seen{now, 0, std::prev(order_.end())});
    verdict.writeInFull = true;
    return verdict;
  }
  Seen& seen = it->second;
  ++seen.held;
  if (now - seen.lastLine >= kReportInterval) {
    const std::string_view firstLine = message.substr(0, message.find('\n'));
    verdict.repeat = "repeated " + std::to_string(seen.held) + (seen.held == 1 ? " time: " : " times: ") +
                     std::string(firstLine);
    seen.held = 0;
    seen.lastLine = now;
  }
  return verdict;
}

}  // namespace engine
