#pragma once
// Reads the fields of a JSON record leniently: a key is matched by its exact name, an unknown
// key is ignored, a missing key leaves the field at its default, and a key of the wrong kind
// keeps the default with a warning naming the record's source and the key.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace shell {

class JsonRecordReader {
 public:
  using Json = nlohmann::json;

  // `logPrefix` names the record kind in warnings ("[VersionConfig] ").
  JsonRecordReader(const Json& object, std::string_view source, std::string_view logPrefix)
      : object_(object), source_(source), prefix_(logPrefix) {}

  void text(const char* key, std::string& field) {
    auto it = object_.find(key);
    if (it == object_.end()) return;
    if (it->is_string())
      field = it->get<std::string>();
    else if (it->is_null())
      field = "";
    else
      wrongType(key, "a string");
  }
  void flag(const char* key, bool& field) {
    auto it = object_.find(key);
    if (it == object_.end()) return;
    if (it->is_boolean())
      field = it->get<bool>();
    else
      wrongType(key, "true or false");
  }
  void integer(const char* key, std::int64_t& field) {
    auto it = object_.find(key);
    if (it == object_.end()) return;
    if (it->is_number_integer())
      field = it->get<std::int64_t>();
    else
      wrongType(key, "an integer");
  }
  template <class E>
  void enumeration(const char* key, E& field) {
    auto it = object_.find(key);
    if (it == object_.end()) return;
    if (it->is_number_integer() && it->get<std::int64_t>() >= INT32_MIN && it->get<std::int64_t>() <= INT32_MAX)
      field = static_cast<E>(it->get<int>());
    else
      wrongType(key, "an integer");
  }

  // The JSON object in `text`, or nothing with the reason in `error`.
  static std::optional<Json> parseObject(std::string_view text, std::string* error, std::string_view source) {
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
      if (error) *error = std::string(source) + (json.is_discarded() ? " is not valid JSON" : " is not a JSON object");
      return std::nullopt;
    }
    return json;
  }

 private:
  void wrongType(const char* key, const char* expected) {
    engine::logWarning(std::string(prefix_) + std::string(source_) + ": \"" + key + "\" is not " + expected +
                       "; the default is kept");
  }
  const Json& object_;
  std::string_view source_;
  std::string_view prefix_;
};

}  // namespace shell
