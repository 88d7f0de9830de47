// The build settings from any text: a result with its problems listed, never an exception.
// Settings that load are valid by their own check, and a failed load says why.

#include "shell/core/BuildSettings.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  auto result = shell::BuildSettings::Parse(fuzz::asText(data, size));
  if (result.ok())
    FUZZ_CHECK(result.errors.empty() && shell::BuildSettings::Validate(*result.settings).empty());
  else
    FUZZ_CHECK(!result.errors.empty());
  return 0;
}
