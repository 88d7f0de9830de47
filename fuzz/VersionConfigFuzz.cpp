// The version file and the version server's answer from any text: a record or an error,
// never an exception, and a record written back reads as the same record.

#include <string>

#include "shell/records/VersionConfig.h"
#include "support/FuzzSupport.h"

namespace {

template <class Record>
void roundTrip(std::string_view text) {
  auto record = Record::Parse(text);
  FUZZ_CHECK(record.ok() == record.error().empty());
  if (!record) return;
  const std::string written = record->ToJson();
  auto again = Record::Parse(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(again->ToJson() == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  const auto text = fuzz::asText(data, size);
  roundTrip<shell::VersionConfig>(text);
  roundTrip<shell::VersionConfigForServer>(text);
  return 0;
}
