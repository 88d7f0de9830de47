// Manifest text from any source: a list or an error, never an exception; a list written back
// reads as the same list, entry for entry.

#include <string>

#include "shell/boot/ManifestConfig.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  std::string error;
  auto list = shell::ManifestList::Parse(fuzz::asText(data, size), &error);
  FUZZ_CHECK(list.has_value() == error.empty());
  if (!list) return 0;
  const std::string written = list->ToJson();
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
