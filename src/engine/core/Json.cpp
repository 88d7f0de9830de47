#include "engine/core/Json.h"

#include <climits>

#include "engine/core/Log.h"

namespace engine {

int jsonDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > deepest && (deepest = depth) > limit) return deepest;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

namespace {
std::string named(std::string_view source, const std::string& what) {
  return source.empty() ? what : std::string(source) + " is " + what;
}
}  // namespace

std::optional<Json> parseJson(std::string_view text, std::string* error, std::string_view source, int maxDepth) {
  auto fail = [&](const std::string& why) -> std::optional<Json> {
    if (error) *error = named(source, why);
    return std::nullopt;
  };
  // The JSON library takes a NUL byte for the end of the text and would accept whatever follows
  // it; a raw NUL is never valid JSON.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    return fail("not valid JSON (syntax error at byte " + std::to_string(nul + 1) + ")");
  if (jsonDepth(text, maxDepth) > maxDepth) return fail("nested deeper than " + std::to_string(maxDepth) + " levels");
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // The library's message quotes the text near the fault; give only the offset.
    return fail("not valid JSON (syntax error at byte " + std::to_string(e.byte) + ")");
  } catch (const Json::out_of_range&) {
    return fail("not valid JSON (a number is out of range)");
  } catch (const std::exception&) {
    return fail("not valid JSON");
  }
}

std::optional<Json> parseJsonObject(std::string_view text, std::string* error, std::string_view source,
                                    int maxDepth) {
  auto doc = parseJson(text, error, source, maxDepth);
  if (doc && !doc->is_object()) {
    if (error) *error = named(source, "not a JSON object");
    return std::nullopt;
  }
  return doc;
}

void JsonRecordReader::text(const char* key, std::string& field) const {
  auto it = object_.find(key);
  if (it == object_.end()) return;
  if (it->is_string())
    field = it->get<std::string>();
  else if (it->is_null())
    field = "";
  else
    wrongType(key, "a string");
}

void JsonRecordReader::flag(const char* key, bool& field) const {
  auto it = object_.find(key);
  if (it == object_.end()) return;
  if (it->is_boolean())
    field = it->get<bool>();
  else
    wrongType(key, "true or false");
}

void JsonRecordReader::integer(const char* key, std::int64_t& field) const {
  auto it = object_.find(key);
  if (it == object_.end()) return;
  if (it->is_number_integer())
    field = it->get<std::int64_t>();
  else
    wrongType(key, "an integer");
}

void JsonRecordReader::number(const char* key, double& field) const {
  auto it = object_.find(key);
  if (it == object_.end()) return;
  if (it->is_number())
    field = it->get<double>();
  else
    wrongType(key, "a number");
}

bool JsonRecordReader::int32(const char* key, std::int64_t& value) const {
  auto it = object_.find(key);
  if (it == object_.end()) return false;
  if (it->is_number_integer() && it->get<std::int64_t>() >= INT32_MIN && it->get<std::int64_t>() <= INT32_MAX) {
    value = it->get<std::int64_t>();
    return true;
  }
  wrongType(key, "an integer");
  return false;
}

void JsonRecordReader::wrongType(const char* key, const char* expected) const {
  logWarning(std::string(prefix_) + std::string(source_) + ": \"" + key + "\" is not " + expected +
             "; the default is kept");
}

}  // namespace engine
