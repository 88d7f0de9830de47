#pragma once
// A step a caller runs on a complete file body before its request reports done
// (WebRequest::setFileStep), off the main thread and off the network thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Result.h"

namespace engine {

struct FinishedFile {
  std::filesystem::path path;  // where the body is now: the target, or "<target>.part" with keepPartName
  long status = 0;             // the HTTP status (0 for a local read)
  std::uint64_t resumedFrom = 0;  // bytes the file kept from an earlier attempt
  std::string md5;                // of the whole file, when asked for
};

// A failure fails the request as a DataProcessingError with its text; the step then owns the
// file (removes it or leaves it).
using FileStep = std::function<Status(const FinishedFile&)>;

}  // namespace engine
