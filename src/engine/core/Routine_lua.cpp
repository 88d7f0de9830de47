// What a script's routine yields to wait (Component:StartRoutine runs the routine).

#include "engine/lua/LuaRoutine.h"
#include "engine/lua/Publish.h"

namespace engine {

// Publishes three small wait objects that a script creates with New and yields from a routine.
// They only carry what to wait for, a number of seconds or a function; no waiting happens here.
void publishRoutineWaits(lua::Publisher& lua) {
  lua.publish<lua::WaitForSeconds>("WaitForSeconds",
                                   "Yielded by a routine: resume after that many seconds of game time.")
      .factory([](double seconds) { return lua::WaitForSeconds{seconds}; }, "WaitForSeconds.New(seconds).", {"seconds"})
      .field("seconds", &lua::WaitForSeconds::seconds, "How long to wait.");
  // Same shape as WaitForSeconds but a separate type, so the type alone tells the two clocks
  // apart.
  lua.publish<lua::WaitForRealSeconds>("WaitForRealSeconds",
                                       "Yielded by a routine: resume after that many seconds of wall time (time scale ignored).")
      .factory([](double seconds) { return lua::WaitForRealSeconds{seconds}; }, "WaitForRealSeconds.New(seconds).",
               {"seconds"})
      .field("seconds", &lua::WaitForRealSeconds::seconds, "How long to wait.");
  // No field is published for the condition, so scripts supply it through New, which moves the
  // function into the wait object.
  lua.publish<lua::WaitUntil>("WaitUntil",
                              "Yielded by a routine: resume once the function returns true (asked once a frame).")
      .factory([](lua::LuaFunction condition) { return lua::WaitUntil{std::move(condition)}; },
               "WaitUntil.New(function).", {"condition"});
}

}  // namespace engine
