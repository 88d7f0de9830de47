#pragma once
// The boot records read their fields through the engine's lenient record reader.

#include "engine/core/Json.h"

namespace shell {
using engine::JsonRecordReader;
}  // namespace shell
