#pragma once
// Full-screen transitions for the scripts: ten effects of the screen-transition library
// (engine/motion), and two callbacks, called when the screen is fully covered and when the
// effect has ended, so the scripts can swap their UI while it is hidden.
//
// Shader effects first load their shader's bundle through a BundleMainObjectSource. Requests
// for one path that arrive while its load is pending share that load, and their effects start
// in request order when it completes. A bundle that cannot be loaded is reported once with a
// warning naming the path, and its effects run without a shader, so both callbacks still come.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/Shader.h"
#include "engine/assets/Texture.h"
#include "engine/core/Math.h"
#include "engine/core/TypeName.h"
#include "engine/motion/Transition.h"
#include "engine/motion/TransitionPlayer.h"
#include "shell/core/Singleton.h"
#include "shell/presentation/BundleMainObjectSource.h"

namespace shell {

class SceneSwitcher : public Singleton<SceneSwitcher> {
  ENGINE_TYPE_NAME("SceneSwitcher")

 public:
  std::function<void()> obscuredCallBack;
  std::function<void()> completeCallBack;

  // Both may be empty; they stay in force for every later transition until replaced.
  void SetCallBacks(std::function<void()> obscuredCall, std::function<void()> completeCall);

  void DoFadeTransition(const std::string& shaderPath, float fadedDelay, engine::Color fadeToColor);
  void DoVerticalSlicesTransition(int divisions);
  void DoTriangleSlicesTransition(int divisions);
  void DoPixelateTransition(const std::string& shaderPath, float duration);
  void DoBlurTransition(const std::string& shaderPath, float duration, float blurMax);
  void DoSquaresTransition(const std::string& shaderPath, float duration, engine::Vec2 squareSize, float smoothness,
                           engine::Color squareColor);
  void DoRippleTransition(const std::string& shaderPath, float duration, float amplitude, float speed);
  void DoDoorwayTransition(const std::string& shaderPath, float duration, float perspective, float depth,
                           bool runEffectInReverse);
  void DoWindTransition(const std::string& shaderPath, float duration, float size);
  void DoImageMaskTransition(const std::string& shaderPath, std::shared_ptr<engine::Texture> maskTexture,
                             engine::Color backgroundColor);

  // Where shader bundles come from: the bundle manager unless another source is set (null
  // goes back to the bundle manager).
  void setShaderSource(std::shared_ptr<BundleMainObjectSource> source) { shaderSource_ = std::move(source); }
  // Seeds the choice of the pixelate effect's final scale.
  void seedRandom(std::uint32_t seed) { random_.seed(seed); }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  using ShaderUse = std::function<void(std::shared_ptr<engine::Shader>)>;
  // Runs `use` with the shader of the bundle at `shaderPath` (null when there is none) once it
  // has loaded.
  void withShader(const std::string& shaderPath, ShaderUse use);
  void shaderLoaded(const std::string& shaderPath, BundleMainObjectSource::Result result);
  void play(engine::motion::TransitionKind kind, engine::motion::TransitionSettings settings,
            std::shared_ptr<engine::Shader> shader);

  std::shared_ptr<BundleMainObjectSource> shaderSource_;
  std::map<std::string, std::vector<ShaderUse>> pendingShaders_;
  engine::motion::TransitionPlayer::ListenerId obscuredListener_ = 0;
  engine::motion::TransitionPlayer::ListenerId completeListener_ = 0;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace shell
