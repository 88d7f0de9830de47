#pragma once
// Makes the running scene follow a new screen size (the window was resized): the
// application's screen size, the boot scene's design resolution (its own rule for the new
// aspect), the camera fit (from the boot camera's orthographic size), the loading picture's
// cover, and every UI panel's fit. The UI's content scale follows by itself.

namespace engine {
class Engine;
}

namespace player {

// The orthographic size the player builds the boot camera with; the fit widens it when needed.
constexpr float kBootOrthographicSize = 3.2f;

void followScreenSize(engine::Engine& engine, int width, int height);

}  // namespace player
