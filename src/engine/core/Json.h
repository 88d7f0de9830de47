#pragma once
// The one way the project reads JSON that comes from outside (packages, records, settings,
// servers): a bounded nesting depth, every error of the JSON library caught, and errors
// reported by byte offset only, never by quoting the text (it may hold a secret).
//
// JsonRecordReader reads the fields of a record leniently: a key is matched by its exact
// name, an unknown key is ignored, a missing key leaves the field at its default, and a key
// of the wrong kind keeps the default with a warning naming the record's source and the key.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

using Json = nlohmann::json;

// Deep enough for every format of ours; a document nested deeper is refused before parsing.
inline constexpr int kMaxJsonDepth = 64;

// The document in `text`, or the reason it was refused ("not valid JSON (syntax error at
// byte N)", "nested deeper than 64 levels"), prefixed by `source` when given ("X is ...").
Result<Json> parseJson(std::string_view text, std::string_view source = {}, int maxDepth = kMaxJsonDepth);
// The same, and the document must be an object ("... is not a JSON object").
Result<Json> parseJsonObject(std::string_view text, std::string_view source = {}, int maxDepth = kMaxJsonDepth);
// The deepest nesting of arrays and objects in `text` (strings are skipped), stopping early
// once `limit` is passed.
int jsonDepth(std::string_view text, int limit);

class JsonRecordReader {
 public:
  // `logPrefix` names the record kind in warnings ("[VersionConfig] ").
  JsonRecordReader(const Json& object, std::string_view source, std::string_view logPrefix)
      : object_(object), source_(source), prefix_(logPrefix) {}

  void text(const char* key, std::string& field) const;
  void flag(const char* key, bool& field) const;
  void integer(const char* key, std::int64_t& field) const;
  void number(const char* key, double& field) const;
  template <class E>
  void enumeration(const char* key, E& field) const {
    std::int64_t v = static_cast<std::int64_t>(field);
    if (int32(key, v)) field = static_cast<E>(v);
  }

  // What nested readers (records inside records) need.
  const Json& object() const { return object_; }
  std::string_view source() const { return source_; }
  std::string_view logPrefix() const { return prefix_; }

 private:
  bool int32(const char* key, std::int64_t& value) const;
  void wrongType(const char* key, const char* expected) const;
  const Json& object_;
  std::string_view source_;
  std::string_view prefix_;
};

}  // namespace engine
