/*
 * Starts full-screen transitions on the engine's player and forwards the player's covered and
 * finished events to two replaceable callbacks. Effects that need a shader pass through
 * withShader, which queues them by path until shaderLoaded runs the queue; the slice effects go
 * straight to play. Events are forwarded only while the component is enabled, because the
 * listeners are added in onEnable and removed in onDisable.
 */
#include "shell/presentation/SceneSwitcher.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "shell/presentation/BundleManagerMainObjectSource.h"

namespace shell {

using engine::motion::TransitionKind;
namespace motion = engine::motion;

void SceneSwitcher::SetCallBacks(std::function<void()> obscuredCall, std::function<void()> completeCall) {
  obscuredCallBack = std::move(obscuredCall);
  completeCallBack = std::move(completeCall);
}

// The listeners read the callbacks when an event arrives, so SetCallBacks works before or after
// enabling. They ignore which transition is reported, so the pair serves them all.
void SceneSwitcher::onEnable() {
  auto& player = motion::TransitionPlayer::current();
  // Copies: a callback may replace the pair while it runs.
  obscuredListener_ = player.addObscuredListener([this](const motion::Transition&) {
    if (auto call = obscuredCallBack) call();
  });
  completeListener_ = player.addCompleteListener([this](const motion::Transition&) {
    if (auto call = completeCallBack) call();
  });
}

void SceneSwitcher::onDisable() {
  // During shutdown the engine may already be gone, and then there is no player to remove the
  // listeners from.
  auto* engine = engine::Engine::tryCurrent();
  if (!engine) return;
  auto& player = motion::TransitionPlayer::of(*engine);
  player.removeListener(obscuredListener_);
  player.removeListener(completeListener_);
  obscuredListener_ = completeListener_ = 0;
}

void SceneSwitcher::play(TransitionKind kind, motion::TransitionSettings settings,
                         std::shared_ptr<engine::Shader> shader) {
  motion::TransitionPlayer::current().start(
      std::make_shared<motion::Transition>(kind, std::move(settings), std::move(shader)));
}

void SceneSwitcher::withShader(const std::string& shaderPath, ShaderUse use) {
  // Two requests for one path: the first creates the entry and starts the load, the second finds
  // it, joins the queue and returns below. The entry itself marks the load as pending.
  auto [it, first] = pendingShaders_.try_emplace(shaderPath);
  it->second.push_back(std::move(use));
  if (!first) return;  // that load is on its way; this effect waits for it too
  // The load ends in a later frame, when this object may no longer exist, so the callback holds a
  // handle instead of a bare pointer. The queued effects do capture this, but they live in a
  // member and are run only by shaderLoaded.
  engine::Handle<SceneSwitcher> self(this);
  auto done = [self, shaderPath](BundleMainObjectSource::Result result) {
    if (auto* switcher = self.lockEvenIfDestroyed().get()) switcher->shaderLoaded(shaderPath, std::move(result));
  };
  // Created on first need, which is also how a null source returns to the bundle manager.
  if (!shaderSource_) shaderSource_ = std::make_shared<BundleManagerMainObjectSource>();
  shaderSource_->requestMainObject(shaderPath, std::move(done));
}

void SceneSwitcher::shaderLoaded(const std::string& shaderPath, BundleMainObjectSource::Result result) {
  auto it = pendingShaders_.find(shaderPath);
  if (it == pendingShaders_.end()) return;
  // The queue is moved out and its entry erased before any effect runs, so an effect that requests
  // the same path again starts a new load and cannot alter the list being walked.
  std::vector<ShaderUse> waiting = std::move(it->second);
  pendingShaders_.erase(it);
  std::shared_ptr<engine::Shader> shader;
  // The shader stays null in three cases: the load failed, the main object is missing or not a
  // shader, or it was already destroyed. Only the first is logged here.
  if (!result.loaded) {
    engine::logWarning("[SceneSwitcher] the shader bundle \"" + shaderPath +
                       "\" could not be loaded; the transition runs without a shader");
  } else if (auto candidate = std::dynamic_pointer_cast<engine::Shader>(result.mainObject);
             candidate && !candidate->isDestroyed()) {
    shader = std::move(candidate);
  }
  for (auto& use : waiting) use(shader);
}

void SceneSwitcher::DoFadeTransition(const std::string& shaderPath, float fadedDelay, engine::Color fadeToColor) {
  withShader(shaderPath, [this, fadedDelay, fadeToColor](std::shared_ptr<engine::Shader> shader) {
    motion::FadeSettings s;
    s.fadedDelay = fadedDelay;
    s.fadeToColor = fadeToColor;
    play(TransitionKind::Fade, s, std::move(shader));
  });
}

// Needs no shader, so it starts within the call and can begin before a shader effect requested
// earlier that is still loading.
void SceneSwitcher::DoVerticalSlicesTransition(int divisions) {
  motion::SlicesSettings s;
  s.divisions = divisions;
  play(TransitionKind::VerticalSlices, s, nullptr);
}

void SceneSwitcher::DoTriangleSlicesTransition(int divisions) {
  motion::SlicesSettings s;
  s.divisions = divisions;
  play(TransitionKind::TriangleSlices, s, nullptr);
}

void SceneSwitcher::DoPixelateTransition(const std::string& shaderPath, float duration) {
  withShader(shaderPath, [this, duration](std::shared_ptr<engine::Shader> shader) {
    motion::PixelateSettings s;
    s.duration = duration;
    // Both bounds are inclusive, so 0 to 3 must all be valid values of the enum. The draw happens
    // when the effect starts, not when it is requested.
    s.finalScale = static_cast<motion::PixelateFinalScale>(std::uniform_int_distribution<int>(0, 3)(random_));
    play(TransitionKind::Pixelate, s, std::move(shader));
  });
}

void SceneSwitcher::DoBlurTransition(const std::string& shaderPath, float duration, float blurMax) {
  withShader(shaderPath, [this, duration, blurMax](std::shared_ptr<engine::Shader> shader) {
    motion::BlurSettings s;
    s.duration = duration;
    s.blurMax = blurMax;
    play(TransitionKind::Blur, s, std::move(shader));
  });
}

void SceneSwitcher::DoSquaresTransition(const std::string& shaderPath, float duration, engine::Vec2 squareSize,
                                        float smoothness, engine::Color squareColor) {
  // Captures the arguments by value, since the effect runs after this call has returned.
  withShader(shaderPath, [=, this](std::shared_ptr<engine::Shader> shader) {
    motion::SquaresSettings s;
    s.duration = duration;
    s.squareSize = squareSize;
    s.smoothness = smoothness;
    s.squareColor = squareColor;
    play(TransitionKind::Squares, s, std::move(shader));
  });
}

void SceneSwitcher::DoRippleTransition(const std::string& shaderPath, float duration, float amplitude, float speed) {
  withShader(shaderPath, [=, this](std::shared_ptr<engine::Shader> shader) {
    motion::RippleSettings s;
    s.duration = duration;
    s.amplitude = amplitude;
    s.speed = speed;
    play(TransitionKind::Ripple, s, std::move(shader));
  });
}

void SceneSwitcher::DoDoorwayTransition(const std::string& shaderPath, float duration, float perspective, float depth,
                                        bool runEffectInReverse) {
  withShader(shaderPath, [=, this](std::shared_ptr<engine::Shader> shader) {
    motion::DoorwaySettings s;
    s.duration = duration;
    s.perspective = perspective;
    s.depth = depth;
    s.runEffectInReverse = runEffectInReverse;
    play(TransitionKind::Doorway, s, std::move(shader));
  });
}

void SceneSwitcher::DoWindTransition(const std::string& shaderPath, float duration, float size) {
  withShader(shaderPath, [=, this](std::shared_ptr<engine::Shader> shader) {
    motion::WindSettings s;
    s.duration = duration;
    s.size = size;
    play(TransitionKind::Wind, s, std::move(shader));
  });
}

void SceneSwitcher::DoImageMaskTransition(const std::string& shaderPath, std::shared_ptr<engine::Texture> maskTexture,
                                          engine::Color backgroundColor) {
  // The captured shared pointer keeps the mask texture alive while the shader loads.
  withShader(shaderPath, [this, maskTexture, backgroundColor](std::shared_ptr<engine::Shader> shader) {
    motion::ImageMaskSettings s;
    s.maskTexture = maskTexture;
    s.backgroundColor = backgroundColor;
    play(TransitionKind::ImageMask, s, std::move(shader));
  });
}

}  // namespace shell
