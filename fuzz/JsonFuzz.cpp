// The engine's bounded JSON reader on any text: it returns a document or an error and never
// throws; the depth pre-scan agrees with the text's nesting as the JSON library reads it, and
// with the document it lets through (shallower only where an object repeats a key, since the
// last value replaces the earlier ones); a document written back reads the same; the record
// reader takes any object.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "support/FuzzSupport.h"

namespace {

int depthOf(const engine::Json& j) {
  if (!j.is_structured()) return 0;
  int deepest = 0;
  for (const auto& child : j) deepest = std::max(deepest, depthOf(child));
  return deepest + 1;
}

// The text's nesting as the library's event reader sees it, before any key replaces another.
struct TextShape : nlohmann::json_sax<engine::Json> {
  int depth = 0, deepest = 0;
  bool repeatsAKey = false;
  std::vector<std::set<std::string>> keys;  // of each open object (none for an array)

  bool open(bool object) {
    deepest = std::max(deepest, ++depth);
    if (object) keys.emplace_back();
    return true;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& k) override {
    repeatsAKey = !keys.back().insert(k).second || repeatsAKey;
    return true;
  }
  bool end_object() override {
    keys.pop_back();
    --depth;
    return true;
  }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override {
    --depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  const auto text = fuzz::asText(data, size);

  auto doc = engine::parseJson(text, "input");
  FUZZ_CHECK(doc.ok() == doc.error().empty());
  if (!doc) return 0;
  TextShape shape;
  FUZZ_CHECK(engine::Json::sax_parse(text.begin(), text.end(), &shape));
  const int depth = shape.deepest;
  FUZZ_CHECK(depth <= engine::kMaxJsonDepth);
  FUZZ_CHECK(engine::jsonDepth(text, engine::kMaxJsonDepth) == depth);
  const int documentDepth = depthOf(*doc);
  FUZZ_CHECK(shape.repeatsAKey ? documentDepth <= depth : documentDepth == depth);

  const std::string written = doc->dump();
  auto again = engine::parseJson(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == *doc);

  // A tighter limit refuses exactly the deeper documents.
  const int limit = depth > 0 ? depth - 1 : 0;
  FUZZ_CHECK(engine::parseJson(text, {}, limit).ok() == (depth <= limit));

  if (doc->is_object()) {
    FUZZ_CHECK(engine::parseJsonObject(text).ok());
    engine::JsonRecordReader read(*doc, "input", "[Fuzz] ");
    for (const auto& [key, value] : doc->items()) {
      std::string s;
      bool b = false;
      std::int64_t i = 0;
      double d = 0;
      int e = 0;
      read.text(key.c_str(), s);
      read.flag(key.c_str(), b);
      read.integer(key.c_str(), i);
      read.number(key.c_str(), d);
      read.enumeration(key.c_str(), e);
    }
  } else {
    FUZZ_CHECK(!engine::parseJsonObject(text).ok());
  }
  return 0;
}
