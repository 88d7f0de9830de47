// SceneSwitcher for scripts: the callbacks and the ten transitions, through SceneSwitcher.Instance.

#include "engine/lua/Publish.h"
#include "shell/presentation/SceneSwitcher.h"

namespace shell {

// Publishes the transitions as methods of the instance that SceneSwitcher::Instance returns;
// unlike BatteMap, no component kind is registered here. The names in braces follow the C++
// parameter order, so a changed signature needs its list and its help text changed too. The two
// slice effects take only a number of divisions, while the other eight start with the path of a
// shader bundle and may therefore begin in a later frame than the call. The callbacks are shared
// by all of them, so a script sets them before starting the effect they belong to.
void publishSceneSwitcher(engine::lua::Publisher& lua) {
  // setShaderSource and seedRandom are left out of this table and stay C++ only, as do the two
  // callback fields: scripts replace both callbacks together through SetCallBacks, and passing nil
  // for one clears it.
  lua.publish<SceneSwitcher>("SceneSwitcher", "Full-screen transitions with a covered and a finished callback.")
      .base<engine::Component>()  // the engine's object and component members
      .singleton(&SceneSwitcher::Instance, "The service.")
      .method("SetCallBacks", &SceneSwitcher::SetCallBacks,
              "The functions called when the screen is covered and when the effect ends (either may be nil).",
              {"obscuredCall", "completeCall"})
      .method("DoFadeTransition", &SceneSwitcher::DoFadeTransition,
              "Fades to a colour: shaderPath, fadedDelay, fadeToColor.", {"shaderPath", "fadedDelay", "fadeToColor"})
      .method("DoVerticalSlicesTransition", &SceneSwitcher::DoVerticalSlicesTransition,
              "Vertical slices of the screen slide away: divisions.", {"divisions"})
      .method("DoTriangleSlicesTransition", &SceneSwitcher::DoTriangleSlicesTransition,
              "Triangle slices of the screen slide away: divisions.", {"divisions"})
      .method("DoPixelateTransition", &SceneSwitcher::DoPixelateTransition,
              "Pixelates and clears again: shaderPath, duration.", {"shaderPath", "duration"})
      .method("DoBlurTransition", &SceneSwitcher::DoBlurTransition, "Blurs and clears again: shaderPath, duration, blurMax.",
              {"shaderPath", "duration", "blurMax"})
      .method("DoSquaresTransition", &SceneSwitcher::DoSquaresTransition,
              "Squares cover the screen: shaderPath, duration, squareSize, smoothness, squareColor.",
              {"shaderPath", "duration", "squareSize", "smoothness", "squareColor"})
      .method("DoRippleTransition", &SceneSwitcher::DoRippleTransition,
              "Ripples the screen away: shaderPath, duration, amplitude, speed.",
              {"shaderPath", "duration", "amplitude", "speed"})
      .method("DoDoorwayTransition", &SceneSwitcher::DoDoorwayTransition,
              "The screen opens like doors: shaderPath, duration, perspective, depth, runEffectInReverse.",
              {"shaderPath", "duration", "perspective", "depth", "runEffectInReverse"})
      .method("DoWindTransition", &SceneSwitcher::DoWindTransition,
              "The screen is blown away: shaderPath, duration, size.", {"shaderPath", "duration", "size"})
      .method("DoImageMaskTransition",
              [](SceneSwitcher& s, const std::string& shaderPath, engine::Handle<engine::Texture> mask,
                 engine::Color backgroundColor) {
                // Scripts hold textures as handles, but the method takes a shared_ptr, which is
                // why this entry needs a lambda where the others bind the member directly. Locking
                // gives shared ownership, so the mask can outlive the script's own reference while
                // the shader bundle is still loading. If the texture is already gone the lock
                // gives null, and the transition is still requested, with a null mask.
                s.DoImageMaskTransition(shaderPath, mask.weak().lock(), backgroundColor);
              },
              "A mask image grows over the screen: shaderPath, maskTexture, backgroundColor.",
              {"shaderPath", "mask", "backgroundColor"});
}

}  // namespace shell
