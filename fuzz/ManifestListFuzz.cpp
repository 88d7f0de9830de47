// Manifest text from any source: a list or an error, never an exception; a list written back
// reads as the same list, entry for entry; and the one-pass reader agrees with reading the
// parsed document (same refusal text, same list, same warnings). The remote manifest's check
// takes only what the lenient reader reads without a warning, and what it takes can be fetched:
// normal, unique paths that are not the shell's, a 32-hex-digit md5, a size from 0 to 2^53.

#include <string>
#include <unordered_set>

#include "engine/core/JsonFields.h"
#include "shell/download/HotUpdate.h"
#include "shell/download/ManifestEntries.h"
#include "shell/records/ManifestConfig.h"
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

engine::Result<shell::ManifestList> parseByDocument(std::string_view text) {
  auto json = engine::parseJsonObject(text, "manifest");
  if (!json) return engine::Failure(json.error());
  shell::ManifestList list;
  engine::readFields(engine::JsonRecordReader(*json, "manifest", "[ManifestConfig] "), list);
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  const auto text = fuzz::asText(data, size);
  takeWarnings();
  auto list = shell::ManifestList::Parse(text);
  FUZZ_CHECK(list.ok() == list.error().empty());
  const std::string warnings = takeWarnings();
  auto byDocument = parseByDocument(text);
  FUZZ_CHECK(byDocument.ok() == list.ok());
  FUZZ_CHECK(byDocument.error() == list.error());
  FUZZ_CHECK(takeWarnings() == warnings);
  if (!list) return 0;
  const std::string written = list->ToJson();
  FUZZ_CHECK(byDocument->ToJson() == written);
  auto again = shell::ManifestList::Parse(written);
  FUZZ_CHECK(again.ok());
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

  takeWarnings();
  std::vector<std::string> handedBack;
  FUZZ_CHECK(shell::ManifestList::Parse(text, "manifest", &handedBack).ok());
  std::string joined;
  for (const auto& w : handedBack) joined += w + "\n";
  FUZZ_CHECK(joined == warnings && takeWarnings().empty());
  auto remote = shell::hotupdate::ReadRemoteManifest(text);
  FUZZ_CHECK(remote.ok() == remote.error().empty());
  FUZZ_CHECK(takeWarnings().empty());
  if (!remote) return 0;
  FUZZ_CHECK(warnings.empty() && list->assetsList && remote->size() == list->assetsList->size() && !remote->empty());
  std::unordered_set<std::string> paths;
  for (const auto& e : *remote) {
    const auto normal = shell::manifestentries::NormalPath(e.path);
    FUZZ_CHECK(normal && *normal == e.path);
    FUZZ_CHECK(shell::manifestentries::ShellFiles().Reason(e.path).empty());
    FUZZ_CHECK(paths.insert(e.path).second);
    FUZZ_CHECK(e.md5.size() == 32 && e.size >= 0 && e.size <= shell::manifestentries::MAX_ENTRY_SIZE);
  }
  return 0;
}
