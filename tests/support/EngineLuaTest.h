#pragma once
// Tests written in Lua against the engine's published surface: a fixture with an engine and an
// environment holding the surface and the checks below, each failing with what it compared.
//   near(got, want, what)      numbers within 1e-4
//   same(got, want, what)      equal values
//   fails(f, fragment, what)   f raises an error whose text holds fragment

#include <gtest/gtest.h>

#include "engine/lua/LuaEnv.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "support/TestEngine.h"

namespace testsupport {

inline constexpr const char* kLuaChecks = R"(
  function near(got, want, what)
    if math.abs(got - want) > 1e-4 then error(what .. ': got ' .. tostring(got) .. ', want ' .. tostring(want), 2) end
  end
  function same(got, want, what)
    if got ~= want then error(what .. ': got ' .. tostring(got) .. ', want ' .. tostring(want), 2) end
  end
  function fails(f, fragment, what)
    local ok, err = pcall(f)
    if ok then error(what .. ': no error', 2) end
    if not tostring(err):find(fragment, 1, true) then error(what .. ': error "' .. tostring(err) .. '"', 2) end
  end
)";

class EngineLuaTest : public ::testing::Test {
 protected:
  EngineLuaTest() {
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);
    lua.finish();
    env.doString(kLuaChecks, "prelude");
  }
  // Runs a test script; a Lua error is a test failure with its message.
  void run(const char* script) {
    try {
      env.doString(script, "test");
    } catch (const engine::lua::LuaError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  TestEngine t;
  engine::lua::LuaEnv env;
};

}  // namespace testsupport
