/*
 * Publishes the shared test world and checks that a script can build a Widget and use it.
 */
#include "BridgeFixture.h"

using namespace bridgetest;
using engine::lua::LuaEnv;

TEST(Smoke, Runs) {
  LuaEnv env;
  publishTestWorld(env);
  auto r = env.doString("local w = Widget.New('a', 3); return w:Add(1,2,3), w.name, #w.tags", "smoke");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].as<int>(), 6);
  EXPECT_EQ(r[1].as<std::string>(), "a");
}
