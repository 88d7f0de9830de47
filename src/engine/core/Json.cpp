#include "engine/core/Json.h"

#include <climits>
#include <vector>

#include "engine/core/JsonStream.h"
#include "engine/core/Log.h"

namespace engine {

// Counts brackets without checking that they pair up, so it also works on text that is not valid
// JSON. For example, [{"a":"[["}] gives 2, because the brackets inside the string are passed over.
int jsonDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is used up here, so the \" in "\"[" does not end the
      // string and the bracket after it is not counted.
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
        // deepest changes only on a new maximum, and the scan ends at the first one past the
        // limit: with limit 64 the 65th open bracket returns 65.
        if (++depth > deepest && (deepest = depth) > limit) return deepest;
        break;
      case ']':
      case '}':
        // Stray closers stop at zero. Otherwise ]][[ would end at depth 0 and hide two real
        // levels.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

namespace {
// Each text in what must read well after "is": source "settings" gives "settings is not valid
// JSON".
std::string named(std::string_view source, const std::string& what) {
  return source.empty() ? what : std::string(source) + " is " + what;
}

// The refusals of both readers, worded once.
std::string syntaxError(std::size_t byte) { return "not valid JSON (syntax error at byte " + std::to_string(byte) + ")"; }
std::string tooDeep(int maxDepth) { return "nested deeper than " + std::to_string(maxDepth) + " levels"; }
constexpr const char* kOutOfRange = "not valid JSON (a number is out of range)";
constexpr const char* kNotJson = "not valid JSON";
constexpr const char* kNotObject = "not a JSON object";
}  // namespace

Result<Json> parseJson(std::string_view text, std::string_view source, int maxDepth) {
  auto fail = [&](const std::string& why) -> Result<Json> { return Failure(named(source, why)); };
  // The JSON library takes a NUL byte for the end of the text and would accept whatever follows
  // it; a raw NUL is never valid JSON.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) return fail(syntaxError(nul + 1));
  if (jsonDepth(text, maxDepth) > maxDepth) return fail(tooDeep(maxDepth));
  try {
    return Result<Json>(Json::parse(text.begin(), text.end()));
  } catch (const Json::parse_error& e) {
    // The library's message quotes the text near the fault; give only the offset.
    return fail(syntaxError(e.byte));
  } catch (const Json::out_of_range&) {
    return fail(kOutOfRange);
  } catch (const std::exception&) {
    return fail(kNotJson);
  }
}

Result<Json> parseJsonObject(std::string_view text, std::string_view source, int maxDepth) {
  auto doc = parseJson(text, source, maxDepth);
  if (doc && !doc->is_object()) return Failure(named(source, kNotObject));
  return doc;
}

namespace {
// The parser's events handed to frames. A skipped object or array has a null frame on the
// stack, so its end is matched without a frame.
class FrameDriver {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  FrameDriver(JsonFrame& object, int maxDepth) : object_(object), maxDepth_(maxDepth) {}

  bool null() { return scalar({}); }
  bool boolean(bool v) { return scalar({.kind = JsonScalar::Kind::Boolean, .boolean = v}); }
  bool number_integer(number_integer_t v) { return scalar({.kind = JsonScalar::Kind::Integer, .integer = v}); }
  // The library reports integers without a minus sign here and negative ones through
  // number_integer, so an integer field has to accept both kinds.
  bool number_unsigned(number_unsigned_t v) {
    return scalar({.kind = JsonScalar::Kind::Unsigned, .unsignedInteger = v});
  }
  bool number_float(number_float_t v, const string_t&) { return scalar({.kind = JsonScalar::Kind::Float, .number = v}); }
  bool string(string_t& v) { return scalar({.kind = JsonScalar::Kind::String, .text = &v}); }
  bool binary(binary_t&) { return true; }  // JSON text has none

  bool start_object(std::size_t) { return open(false); }
  bool start_array(std::size_t) { return open(true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& name) {
    // A null top means the object is being skipped, so its keys are dropped. The stack cannot be
    // empty, since a key comes only inside an open object.
    if (JsonFrame* top = stack_.back()) top->key(name);
    return true;
  }

  // Returning false ends the parse, and sax_parse then returns false too. The reason is kept in
  // why_ for streamJsonObject to report.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    if (const auto* syntax = dynamic_cast<const Json::parse_error*>(&e))
      why_ = syntaxError(syntax->byte);
    else if (dynamic_cast<const Json::out_of_range*>(&e))
      why_ = kOutOfRange;
    else
      why_ = kNotJson;
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  bool rootIsObject() const { return rootIsObject_; }
  const std::string& why() const { return why_; }

 private:
  bool scalar(const JsonScalar& value) {
    if (stack_.empty()) return true;  // a top-level scalar: not an object
    if (JsonFrame* top = stack_.back()) top->scalar(value);
    return true;
  }
  bool open(bool array) {
    // The size is taken before the push, so with maxDepth 64 the 65th open is refused. Skipped
    // levels count as well, because they are on the stack.
    if (static_cast<int>(stack_.size()) >= maxDepth_) {
      tooDeep_ = true;
      return false;
    }
    JsonFrame* next = nullptr;
    if (stack_.empty()) {
      // A top-level array gets a null frame and is still parsed to its end, so a syntax error
      // inside it is reported before the wrong root kind.
      rootIsObject_ = !array;
      if (!array) next = &object_;
    } else if (JsonFrame* top = stack_.back()) {
      // Only a live frame is asked. Below a skipped value next stays null, so everything nested in
      // it is skipped too.
      next = top->open(array);
    }
    stack_.push_back(next);
    return true;
  }
  bool close() {
    // Only the frame that ended is told; its parent becomes the top again and receives the next
    // key or value.
    JsonFrame* top = stack_.back();
    stack_.pop_back();
    if (top) top->close();
    return true;
  }

  JsonFrame& object_;
  const int maxDepth_;
  std::vector<JsonFrame*> stack_;
  bool tooDeep_ = false;
  bool rootIsObject_ = false;
  // Holds a usable reason even when the parse stops without parse_error being called.
  std::string why_ = kNotJson;
};
}  // namespace

Status streamJsonObject(std::string_view text, JsonFrame& object, std::string_view source, int maxDepth) {
  auto fail = [&](const std::string& why) -> Status { return Failure(named(source, why)); };
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) return fail(syntaxError(nul + 1));
  FrameDriver driver(object, maxDepth);
  bool parsed = false;
  try {
    parsed = Json::sax_parse(text.begin(), text.end(), &driver);
  } catch (const std::exception&) {
    return fail(kNotJson);
  }
  if (!parsed) {
    // The document reader checks the depth of the whole text before parsing, so nesting too
    // deep after a syntax error is still the reason given.
    if (driver.tooDeep() || jsonDepth(text, maxDepth) > maxDepth) return fail(tooDeep(maxDepth));
    return fail(driver.why());
  }
  if (!driver.rootIsObject()) return fail(kNotObject);
  return Status::success();
}

// A null value empties the field, unlike a missing key, which leaves it as it was.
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

namespace {
// An integer that the int64 view gives unchanged: one above INT64_MAX would come out negative.
bool fitsInt64(const Json& v) {
  // is_number_integer holds for signed and unsigned values alike, so the unsigned ones need the
  // upper bound: 9223372036854775807 passes, 9223372036854775808 does not.
  return v.is_number_integer() &&
         (!v.is_number_unsigned() || v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX));
}
}  // namespace

// 3.0 is stored as a float and so is refused, although its value is whole.
void JsonRecordReader::integer(const char* key, std::int64_t& field) const {
  auto it = object_.find(key);
  if (it == object_.end()) return;
  if (fitsInt64(*it))
    field = it->get<std::int64_t>();
  else
    wrongType(key, "an integer");
}

// Integers are accepted and converted, so 3 reads as 3.0; beyond 2^53 the result may be rounded.
void JsonRecordReader::number(const char* key, double& field) const {
  auto it = object_.find(key);
  if (it == object_.end()) return;
  if (it->is_number())
    field = it->get<double>();
  else
    wrongType(key, "a number");
}

// False means that value is untouched, whether the key is missing or its value unfit; only the
// second case warns. enumeration relies on this to keep its field.
bool JsonRecordReader::int32(const char* key, std::int64_t& value) const {
  auto it = object_.find(key);
  if (it == object_.end()) return false;
  // fitsInt64 must come first, as it makes the int64 reads exact: 2147483647 passes, 2147483648
  // warns.
  if (fitsInt64(*it) && it->get<std::int64_t>() >= INT32_MIN && it->get<std::int64_t>() <= INT32_MAX) {
    value = it->get<std::int64_t>();
    return true;
  }
  wrongType(key, "an integer");
  return false;
}

// The prefix is joined to the source with no separator, so it must bring its own trailing space.
// The message names the key but never the value found.
void JsonRecordReader::wrongType(const char* key, const char* expected) const {
  logWarning(std::string(prefix_) + std::string(source_) + ": \"" + key + "\" is not " + expected +
             "; the default is kept");
}

}  // namespace engine
