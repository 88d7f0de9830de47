// The engine's bounded JSON reader on any text: it returns a document or an error and never
// throws; the depth pre-scan agrees with the document it lets through; a document written
// back reads the same; the record reader takes any object.

#include <algorithm>
#include <string>

#include "engine/core/Json.h"
#include "support/FuzzSupport.h"

namespace {

int depthOf(const engine::Json& j) {
  if (!j.is_structured()) return 0;
  int deepest = 0;
  for (const auto& child : j) deepest = std::max(deepest, depthOf(child));
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  const auto text = fuzz::asText(data, size);

  std::string error;
  auto doc = engine::parseJson(text, &error, "input");
  FUZZ_CHECK(doc.has_value() == error.empty());
  if (!doc) return 0;
  const int depth = depthOf(*doc);
  FUZZ_CHECK(depth <= engine::kMaxJsonDepth);
  FUZZ_CHECK(engine::jsonDepth(text, engine::kMaxJsonDepth) == depth);

  const std::string written = doc->dump();
  auto again = engine::parseJson(written, &error);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *doc);

  // A tighter limit refuses exactly the deeper documents.
  const int limit = depth > 0 ? depth - 1 : 0;
  FUZZ_CHECK(engine::parseJson(text, nullptr, {}, limit).has_value() == (depth <= limit));

  if (doc->is_object()) {
    FUZZ_CHECK(engine::parseJsonObject(text, nullptr).has_value());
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
    FUZZ_CHECK(!engine::parseJsonObject(text, nullptr).has_value());
  }
  return 0;
}
