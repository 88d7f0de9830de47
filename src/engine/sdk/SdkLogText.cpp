#include "engine/sdk/SdkLogText.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace engine::sdklog {

std::string quoted(const std::string& text) {
  // Invalid UTF-8 from a script is shown replaced rather than failing the call.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string object(const std::map<std::string, std::string>& values) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : values) j[k] = v;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string number(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace engine::sdklog
