#pragma once
// Makes a packaged video file available as a plain file in the persistent data directory:
// copied out of the streaming assets once, reused afterwards.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "shell/presentation/VideoLoadOverCall.h"

namespace shell {

class VideoLoader : public engine::Component {
  ENGINE_TYPE_NAME("VideoLoader")

 public:
  std::string fromFile = "";
  std::string toFile = "";
  VideoLoadOverCall loadOverCall;

  // `url` is relative to both the streaming assets and the persistent data directory; a
  // path that is absolute or climbs out of them is refused (onLoadOver(false, "")).
  void LoadVideo(const std::string& url, VideoLoadOverCall onLoadOver);
};

}  // namespace shell
