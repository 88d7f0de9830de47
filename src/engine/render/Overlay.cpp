/*
 * Keeps an ordered list of overlay passes per engine: adding creates the registry on first use,
 * while removing and reading only look it up, and without a current engine nothing is stored.
 */
#include "engine/render/Overlay.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine::render {

namespace {
// Kept as an engine service, so every engine has its own passes.
struct OverlayRegistry {
  std::vector<std::shared_ptr<OverlayPass>> passes;
};

OverlayRegistry* registry(bool create) {
  auto* engine = Engine::tryCurrent();
  if (!engine) return nullptr;
  return create ? &engine->ensureService<OverlayRegistry>() : engine->service<OverlayRegistry>();
}
}  // namespace

void Overlays::add(std::shared_ptr<OverlayPass> pass) {
  auto* r = registry(true);
  if (!r || !pass || std::find(r->passes.begin(), r->passes.end(), pass) != r->passes.end()) return;
  r->passes.push_back(std::move(pass));
}

void Overlays::remove(const OverlayPass* pass) {
  if (auto* r = registry(false)) std::erase_if(r->passes, [pass](auto& p) { return p.get() == pass; });
}

std::vector<std::shared_ptr<OverlayPass>> Overlays::passes() {
  auto* r = registry(false);
  // A copy, so passes may be added or removed while the caller walks it; its shared pointers keep
  // them alive.
  return r ? r->passes : std::vector<std::shared_ptr<OverlayPass>>{};
}

}  // namespace engine::render
