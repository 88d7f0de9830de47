// Manifest text from any source: a list or an error, never an exception; a list written back
// reads as the same list, entry for entry; and the one-pass reader agrees with reading the
// parsed document (same refusal text, same list, same warnings).

#include <string>

#include "engine/core/JsonFields.h"
#include "shell/boot/ManifestConfig.h"
#include "support/FuzzSupport.h"

namespace {

// The warnings logged since the last call.
std::string takeWarnings() {
  static std::string* lines = [] {
    auto* text = new std::string;
    fuzz::quietEngine().log().addSink([text](engine::LogType, std::string_view message, std::string_view) {
      text->append(message).push_back('\n');
    });
    return text;
  }();
  std::string out;
  out.swap(*lines);
  return out;
}

std::optional<shell::ManifestList> parseByDocument(std::string_view text, std::string* error) {
  auto json = engine::parseJsonObject(text, error, "manifest");
  if (!json) return std::nullopt;
  shell::ManifestList list;
  engine::readFields(engine::JsonRecordReader(*json, "manifest", "[ManifestConfig] "), list);
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  const auto text = fuzz::asText(data, size);
  takeWarnings();
  std::string error;
  auto list = shell::ManifestList::Parse(text, &error);
  FUZZ_CHECK(list.has_value() == error.empty());
  const std::string warnings = takeWarnings();
  std::string documentError;
  auto byDocument = parseByDocument(text, &documentError);
  FUZZ_CHECK(byDocument.has_value() == list.has_value());
  FUZZ_CHECK(documentError == error);
  FUZZ_CHECK(takeWarnings() == warnings);
  if (!list) return 0;
  const std::string written = list->ToJson();
  FUZZ_CHECK(byDocument->ToJson() == written);
  auto again = shell::ManifestList::Parse(written, &error);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->assetsList.has_value() == list->assetsList.has_value());
  if (list->assetsList) {
    const auto& a = *list->assetsList;
    const auto& b = *again->assetsList;
    FUZZ_CHECK(a.size() == b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      FUZZ_CHECK(a[i] == b[i] && a[i].GetHashCode() == b[i].GetHashCode());
      FUZZ_CHECK(a[i].size == b[i].size && a[i].packToPackage == b[i].packToPackage);
    }
  }
  FUZZ_CHECK(again->ToJson() == written);
  return 0;
}
