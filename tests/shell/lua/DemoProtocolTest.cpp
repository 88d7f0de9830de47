// The demo game's message module (demo/scripts/game/Protocol.lua), run in the engine's Lua: the
// header user id of a channel uid, and bodies as the screen shows them, odd bytes included.

#include <string>

#include "support/EngineLuaTest.h"
#include "support/Paths.h"
#include "support/TempDir.h"

namespace {

class DemoProtocol : public testsupport::EngineLuaTest {
 protected:
  // The module's source is pasted into a function that is called at once, so the module's final
  // return becomes the local Protocol that the checks use. The line break before "end" keeps a
  // trailing line comment in the module from swallowing it.
  void check(const std::string& checks) {
    const std::string source = testsupport::readFile(testsupport::sourceDir() / "demo/scripts/game/Protocol.lua");
    run(("local Protocol = (function()\n" + source + "\nend)()\n" + checks).c_str());
  }
};

TEST_F(DemoProtocol, UserIdsOfChannelUids) {
  // A non-negative decimal uid passes through as a number, while other text is hashed to a value
  // below 2147483647 (2^31 - 1).
  check(R"lua(
    same(Protocol.userIdOf("10001"), 10001, "a numeric uid is itself")
    local h = Protocol.userIdOf("desktop-user")
    same(h, Protocol.userIdOf("desktop-user"), "stable")
    assert(h >= 0 and h < 2147483647, "31 bits: " .. h)
    assert(Protocol.userIdOf("desktop-usr") ~= h, "another uid, another id")
    same(math.type(Protocol.userIdOf("-5")), "integer", "a negative number is hashed")
    same(Protocol.userIdOf(""), 0, "empty")
  )lua");
}

TEST_F(DemoProtocol, BodiesAsShown) {
  // The 100 two-byte characters make 200 bytes, and the result must have 80 characters with the
  // three dots counted in. utf8.len gives no number for a split sequence, so a cut inside a
  // character fails too.
  check(R"lua(
    same(Protocol.describe(Protocol.PING, Protocol.ping(258)), "#258", "a ping")
    same(Protocol.describe(Protocol.PING, "abc"), "(3 bytes, not a ping)", "a short ping")
    same(Protocol.describe(Protocol.WELCOME, "hi\n\0there"), "hi\\x0A\\x00there", "control bytes")
    same(Protocol.describe(Protocol.NEWS, "caf\xC3\xA9"), "caf\xC3\xA9", "UTF-8 stays")
    same(Protocol.describe(Protocol.NEWS, "bad\xFF"), "bad\\xFF", "not UTF-8")
    local long = Protocol.describe(Protocol.CHAT, string.rep("\xC3\xA9", 100))
    same(utf8.len(long), 80, "cut to 80 characters, whole ones")
    same(long:sub(-3), "...", "marked as cut")
    same(Protocol.name(Protocol.NEWS), "news", "a known id")
    same(Protocol.name(9), "message 9", "an unknown id")
  )lua");
}

}  // namespace
