#pragma once
// The answer of VideoLoader::LoadVideo: whether the video file is available, and its path in
// the persistent data directory.

#include <functional>
#include <string>

namespace shell {

using VideoLoadOverCall = std::function<void(bool success, const std::string& valideUrl)>;

}  // namespace shell
