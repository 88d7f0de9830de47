#include "shell/presentation/SkipQueltLogo.h"

#include <atomic>
#include <future>
#include <mutex>

namespace shell {

namespace {
// The desktop engine shows no splash screen; stopping it is recording that it is stopped.
std::atomic<bool> g_splashStopped{false};
std::mutex g_taskMutex;  // guards g_task
std::future<void> g_task;
}  // namespace

void SkipQueltLogo::CancelSplashScreen() {
  std::lock_guard lock(g_taskMutex);
  if (g_task.valid()) return;
  g_task = std::async(std::launch::async, [] { g_splashStopped.store(true); });
}

bool SkipQueltLogo::SplashScreenStopped() {
  std::lock_guard lock(g_taskMutex);
  if (g_task.valid()) g_task.wait();
  return g_splashStopped.load();
}

}  // namespace shell
