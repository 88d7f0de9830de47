// The engine core's Lua surface: value types, objects and the scene, routines, clocks,
// input, random numbers, the log, JSON, the application and timers.

#include "engine/lua/Registries.h"

namespace engine {

void publishMath(lua::Publisher& lua);           // Math_lua.cpp
void publishSceneObjects(lua::Publisher& lua);   // SceneObject_lua.cpp
void publishRoutineWaits(lua::Publisher& lua);   // Routine_lua.cpp
void publishTime(lua::Publisher& lua);           // Time_lua.cpp
void publishInput(lua::Publisher& lua);          // Input_lua.cpp
void publishRandom(lua::Publisher& lua);         // Random_lua.cpp
void publishLog(lua::Publisher& lua);            // Log_lua.cpp
void publishJson(lua::Publisher& lua);           // Json_lua.cpp
void publishApplication(lua::Publisher& lua);    // Application_lua.cpp
void publishTimer(lua::Publisher& lua);          // Timer_lua.cpp

}  // namespace engine

namespace engine::lua {

void publishEngineCore(Publisher& lua) {
  publishMath(lua);
  publishSceneObjects(lua);
  publishRoutineWaits(lua);
  publishTime(lua);
  publishInput(lua);
  publishRandom(lua);
  publishLog(lua);
  publishJson(lua);
  publishApplication(lua);
  publishTimer(lua);
}

}  // namespace engine::lua
