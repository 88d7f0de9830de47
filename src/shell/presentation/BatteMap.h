#pragma once
// A component that plays a looping video behind the scene: the video player goes on the
// camera service's object and draws on its camera's far plane.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/media/VideoPlayer.h"

namespace shell {

class BatteMap : public engine::Component {
  ENGINE_TYPE_NAME("BatteMap")

 public:
  engine::Handle<engine::VideoPlayer> videoPlayer;  // the player Paly made

  // Adds a video player to the camera service's object (not playing on creation, looping,
  // on the camera's far plane) with `url` as its source, and starts it.
  void Paly(const std::string& url);
  // Stops and destroys the player while it is alive; nothing without one.
  void Dispose();
};

}  // namespace shell
