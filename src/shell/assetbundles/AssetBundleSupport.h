#pragma once
// Small helpers the bundle classes share: the switchable detail log and the text forms
// their log lines use.

#include <string>
#include <string_view>

#include "engine/core/AsciiText.h"

namespace Quenrix::ABSystem {

// A detailed "[ABSystem] " line: written only while AssetBundleManager::enableLog is on.
void DetailLog(const std::string& message);

// Lines print booleans the way the scripts' runtime does.
inline const char* BoolText(bool value) { return value ? "True" : "False"; }

// ASCII lower case: bundle names are derived from lower-cased asset paths.
inline std::string ToLower(std::string_view s) { return engine::asciiLower(s); }

}  // namespace Quenrix::ABSystem
