#include "engine/lua/ScriptWatch.h"

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/lua/Glue.h"

namespace engine::lua {

namespace {

std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "requestStop is called from signal handlers");

// How long a run may go on after a stop was asked for before it is stopped.
constexpr auto kStopGrace = std::chrono::milliseconds(300);
constexpr auto kWatchdogTick = std::chrono::milliseconds(100);

// "Main:4", or with `function` "Main:4 (in function 'spin')": where the hooked function is.
// Lua calls only; no C++ object is alive while they may raise.
void describeWhere(lua_State* L, lua_Debug* ar, char* out, std::size_t size, bool function = false) {
  lua_getinfo(L, "Sln", ar);
  if (ar->currentline > 0)
    std::snprintf(out, size, "%s:%d", ar->short_src, ar->currentline);
  else
    std::snprintf(out, size, "%s", ar->short_src);
  const std::size_t used = std::char_traits<char>::length(out);
  if (!function) return;
  if (ar->name)
    std::snprintf(out + used, size - used, " (in function '%s')", ar->name);
  else if (ar->what && std::char_traits<char>::compare(ar->what, "main", 5) == 0)
    std::snprintf(out + used, size - used, " (in the main chunk)");
}

}  // namespace

ScriptWatch::ScriptWatch(lua_State* mainThread) : main_(mainThread) {}

ScriptWatch::~ScriptWatch() { stopWatchdog(); }

void ScriptWatch::stopWatchdog() {
  {
    std::lock_guard lock(watchdogMutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
}

void ScriptWatch::requestStop() noexcept { g_stopRequested.store(true); }
bool ScriptWatch::stopRequested() noexcept { return g_stopRequested.load(); }
void ScriptWatch::clearStopRequest() noexcept { g_stopRequested.store(false); }

bool ScriptWatch::hookDue() const {
  const auto run = run_.load(std::memory_order_relaxed);
  return budgetSet_ || stopRun_.load() == run || (warnRun_.load() == run && warnedRun_.load() != run);
}

void ScriptWatch::setHook(lua_State* L) { lua_sethook(L, &ScriptWatch::hook, LUA_MASKCOUNT, kHookCount); }

// Under the lock the watchdog sets hooks with: a clear torn by a set could leave the mask on
// without a hook, and the VM would stop at every instruction with nothing to take it off.
void ScriptWatch::clearHook(lua_State* L) {
  std::lock_guard lock(threadsMutex_);
  lua_sethook(L, nullptr, 0, 0);
}

void ScriptWatch::prepareThread(lua_State* co) {
  if (hookDue()) setHook(co);
}

void ScriptWatch::beginBudget(double seconds) {
  budgetSeconds_ = seconds;
  deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  budgetSet_ = true;
  setHook(main_);
}

void ScriptWatch::endBudget() {
  budgetSet_ = false;
  if (!hookDue()) clearHook(main_);
}

void ScriptWatch::hook(lua_State* L, lua_Debug* ar) {
  ScriptWatch& w = *bridge(L).core->watch;
  const auto run = w.run_.load(std::memory_order_relaxed);
  char where[512];
  // From here on the hook comes at every instruction of this thread, so a run that catches
  // the error (pcall in a loop) fails again at its next instruction outside the pcall.
  if (w.budgetSet_ && Clock::now() >= w.deadline_) {
    lua_sethook(L, &ScriptWatch::hook, LUA_MASKCOUNT, 1);
    describeWhere(L, ar, where, sizeof where);
    lua_pushfstring(L, "%s: the run took longer than its time limit of %f s and was stopped", where,
                    static_cast<lua_Number>(w.budgetSeconds_));
    lua_error(L);
  }
  if (w.stopRun_.load() == run) {
    lua_sethook(L, &ScriptWatch::hook, LUA_MASKCOUNT, 1);
    describeWhere(L, ar, where, sizeof where);
    lua_pushfstring(L, "%s: the script was stopped: the program is quitting", where);
    lua_error(L);
  }
  if (w.warnRun_.load() == run && w.warnedRun_.load() != run) {
    w.warnedRun_.store(run);
    describeWhere(L, ar, where, sizeof where, true);
    luaL_traceback(L, L, nullptr, 0);
    const char* traceback = lua_tostring(L, -1);
    try {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", w.warnAfterSeconds_);
      engine::logWarning(std::string("[Lua] a script has run for ") + seconds +
                         " s without returning to the frame loop; it is at " + where + " and goes on running\n" +
                         (traceback ? traceback : ""));
    } catch (...) {
    }
    lua_pop(L, 1);
  }
  if (!w.budgetSet_ && w.stopRun_.load() != run) w.clearHook(L);
}

void ScriptWatch::startWatchdog(double warnAfterSeconds) {
  if (watchdog_.joinable()) return;
  warnAfterSeconds_ = warnAfterSeconds;
  watchdog_ = std::thread([this] { watchdog(); });
}

// The watchdog never hooks a coroutine that has gone back: it may be collected right after.
void ScriptWatch::pushCoroutine(lua_State* co) {
  std::lock_guard lock(threadsMutex_);
  if (coroutines_ < kTracked) resumed_[coroutines_] = co;
  ++coroutines_;
}

void ScriptWatch::popCoroutine() {
  std::lock_guard lock(threadsMutex_);
  --coroutines_;
}

// What runs is the innermost coroutine resumed, or the main thread (a call from C++ made
// inside that coroutine): both get the hook. A hook on a thread that does not run is harmless:
// it comes when the thread runs again and takes itself off when nothing is due.
void ScriptWatch::hookRunning() {
  setHook(main_);
  if (coroutines_ > 0 && coroutines_ <= kTracked) setHook(resumed_[coroutines_ - 1]);
}

void ScriptWatch::watchdog() {
  const auto warnAfter = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(warnAfterSeconds_));
  bool seen = false, stopSeen = false;
  std::uint64_t seenRun = 0, stopSeenRun = 0;
  Clock::time_point seenSince, stopSeenAt;
  std::unique_lock lock(watchdogMutex_);
  while (!wake_.wait_for(lock, kWatchdogTick, [this] { return quit_; })) {
    const auto now = Clock::now();
    const std::uint64_t run = run_.load(std::memory_order_relaxed);
    if (depth_.load(std::memory_order_relaxed) == 0) {
      seen = stopSeen = false;
      continue;
    }
    if (!seen || run != seenRun) {
      seen = true;
      seenRun = run;
      seenSince = now;
    }
    bool due = false;
    if (now - seenSince >= warnAfter && warnedRun_.load() != run) {
      warnRun_.store(run);
      due = true;
    }
    if (stopRequested()) {
      if (!stopSeen || stopSeenRun != run) {
        stopSeen = true;
        stopSeenRun = run;
        stopSeenAt = now;
      } else if (now - stopSeenAt >= kStopGrace) {
        stopRun_.store(run);
        due = true;
      }
    }
    // Again at every tick while it is due: the main thread may have taken a hook off meanwhile.
    if (due) {
      std::lock_guard threads(threadsMutex_);
      hookRunning();
    }
  }
}

}  // namespace engine::lua
