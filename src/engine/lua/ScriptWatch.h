#pragma once
// What keeps an environment's scripts from holding the process: it knows whether a script
// runs (and in which Lua thread), bounds a run to a wall-time budget, and, with its watchdog
// started, warns once about a run that does not return and stops runs when the process is
// asked to quit.
//
// No hook is set while scripts run normally: a count hook makes the Lua VM stop at every
// instruction, whatever its count. The hook is set only on the running thread when there is
// a reason (a budget, a warning due, a stop), by the main thread or by the watchdog (Lua
// allows setting a hook from another thread); the hook does what is due and removes itself.
//
// Needs no Lua header.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct lua_State;
struct lua_Debug;

namespace engine::lua {

class ScriptWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ScriptWatch(lua_State* mainThread);
  ~ScriptWatch();
  ScriptWatch(const ScriptWatch&) = delete;
  ScriptWatch& operator=(const ScriptWatch&) = delete;

  // Asks every watched run to stop: from a signal handler too (it only stores a flag).
  // Runs still going a moment later fail with a Lua error; runs that return by themselves
  // are left alone, so the host's shutdown scripts run as usual.
  static void requestStop() noexcept;
  static bool stopRequested() noexcept;
  // Withdraws the request (tests).
  static void clearStopRequest() noexcept;

  // Lua runs `L` from here to leave(L), below any run already going. Main thread only.
  // Calls on the main thread only count (they are every call from C++); coroutines are
  // also listed, so the watchdog can hook the one that runs.
  void enter(lua_State* L) {
    const int d = depth_.load(std::memory_order_relaxed);
    if (d == 0) run_.store(run_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    depth_.store(d + 1, std::memory_order_relaxed);
    if (L != main_) pushCoroutine(L);
  }
  void leave(lua_State* L) {
    depth_.store(depth_.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    if (L != main_) popCoroutine();
  }
  bool running() const { return depth_.load(std::memory_order_relaxed) > 0; }

  // A coroutine is about to be resumed: it gets the hook when one is due.
  void prepareThread(lua_State* co);

  // Runs from beginBudget to endBudget fail once they have taken `seconds` of wall time.
  void beginBudget(double seconds);
  void endBudget();

  // Starts the watchdog: one warning for a run that goes on for `warnAfterSeconds`, and the
  // stop of runs after requestStop(). Idempotent; the destructor stops it.
  void startWatchdog(double warnAfterSeconds);
  void stopWatchdog();

 private:
  static constexpr int kTracked = 256;      // coroutines nested deeper than this are counted only
  static constexpr int kHookCount = 1000;   // instructions between two hook calls while one is due

  void pushCoroutine(lua_State* co);
  void popCoroutine();
  bool hookDue() const;
  void setHook(lua_State* L);
  void clearHook(lua_State* L);
  static void hook(lua_State* L, lua_Debug* ar);
  void watchdog();
  void hookRunning();  // with threadsMutex_ held

  lua_State* main_;
  std::atomic<int> depth_{0};          // runs nested now, on any thread
  int coroutines_ = 0;                 // coroutines resumed and not yet back (threadsMutex_)
  lua_State* resumed_[kTracked] = {};  // the first kTracked of them (threadsMutex_)
  std::atomic<std::uint64_t> run_{0};  // counts outermost runs; names the one going on

  // The budget (main thread only).
  bool budgetSet_ = false;
  double budgetSeconds_ = 0;
  Clock::time_point deadline_{};

  // Set by the watchdog, read by the hook: the run to warn about, the run to stop.
  std::atomic<std::uint64_t> warnRun_{0};
  std::atomic<std::uint64_t> warnedRun_{0};
  std::atomic<std::uint64_t> stopRun_{0};
  double warnAfterSeconds_ = 0;

  std::mutex threadsMutex_;  // guards hooking a thread against that thread leaving, and hook sets against clears
  std::mutex watchdogMutex_;  // guards quit_
  std::condition_variable wake_;
  bool quit_ = false;
  std::thread watchdog_;
};

}  // namespace engine::lua
