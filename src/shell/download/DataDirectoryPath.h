#pragma once
// Where a path named by outside input (a manifest entry, a task id) lands in the persistent
// data directory. Such a path is refused when it is empty, absolute, holds a NUL, climbs out
// with "..", or names no file (ends in "/" or "."), so nothing the download side writes or
// deletes is ever outside the directory.

#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace shell {

// `base` + "/" + `relative` when the path stays inside `base`; otherwise the reason
// ("refused path \"../x\": climbs out of the data directory").
engine::Result<std::string> ResolveInDataDirectory(const std::string& base, std::string_view relative);

}  // namespace shell
