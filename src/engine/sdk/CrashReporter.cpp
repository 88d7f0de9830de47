/*
 * Chooses the crash reporter variant and keeps one instance per engine in the engine's service
 * table. These functions, create() aside, need a current engine.
 */
#include "engine/sdk/CrashReporter.h"

#include "engine/core/Engine.h"
#include "engine/sdk/CrashReporterDesktop.h"

namespace engine {

std::shared_ptr<CrashReporter> CrashReporter::create() {
  // Only the desktop variant exists in this build.
  return std::make_shared<CrashReporterDesktop>();
}

CrashReporter& CrashReporter::shared() {
  auto& engine = Engine::current();
  if (auto* existing = engine.service<CrashReporter>()) return *existing;
  auto made = create();
  // Registered before returning, so later calls find this same instance.
  engine.setService<CrashReporter>(made);
  return *made;
}

void CrashReporter::install(std::shared_ptr<CrashReporter> reporter) {
  Engine::current().setService<CrashReporter>(std::move(reporter));
}

}  // namespace engine
