// The media room's Lua surface: sound and video clips, audio sources, the sound manager,
// the video player and the skeletal animation's events.

#include "engine/lua/Registries.h"

namespace engine {

void publishClips(lua::Publisher& lua);              // AudioClip_lua.cpp
void publishAudio(lua::Publisher& lua);              // AudioSource_lua.cpp
void publishVideoPlayer(lua::Publisher& lua);        // VideoPlayer_lua.cpp
void publishSkeletalAnimation(lua::Publisher& lua);  // SkeletalAnimation_lua.cpp

}  // namespace engine

namespace engine::lua {

void publishEngineMedia(Publisher& lua) {
  publishClips(lua);
  publishAudio(lua);
  publishVideoPlayer(lua);
  publishSkeletalAnimation(lua);
}

}  // namespace engine::lua
