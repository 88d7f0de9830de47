// Click handlers from scripts: run in order, a failing one logged with its traceback while
// the others still run, removal by id.

#include "support/EngineLuaTest.h"

namespace {

using UiLuaClick = testsupport::EngineLuaTest;

// The failing handler stands between two good ones, so 'first,third' shows both that the order
// holds and that the error does not stop the rest. Removing an id that was never given out, 12345,
// does nothing.
TEST_F(UiLuaClick, HandlersRunInOrderAndAFailingOneIsLogged) {
  run(R"(
    local root = UIContainer.New('Main')
    local b = root:AddChild(UIButton.New('ok'))
    local calls = {}
    local first = b:AddClickHandler(function() calls[#calls + 1] = 'first' end)
    b:AddClickHandler(function() error('the shop is closed') end)
    b:AddClickHandler(function() calls[#calls + 1] = 'third' end)
    b:Click()
    same(table.concat(calls, ','), 'first,third', 'the others still ran')
    b:RemoveClickHandler(first)
    b:RemoveClickHandler(12345)
    b:Click()
    same(table.concat(calls, ','), 'first,third,third', 'the removed one did not run')
    fails(function() b:AddClickHandler(nil) end, 'the handler is nil', 'nil')
    fails(function() b:AddClickHandler('x') end, 'function expected', 'not a function')
  )");
  int failures = 0;
  std::string log;
  for (const auto& line : t.logLines()) {
    log += line.message + "\n";
    if (line.message.find("UIButton \"Main/ok\": a click handler failed: test:6: the shop is closed") ==
        std::string::npos)
      continue;
    ++failures;
    EXPECT_EQ(line.type, engine::LogType::Exception);
    EXPECT_NE(line.stackTrace.find("stack traceback"), std::string::npos) << line.stackTrace;
  }
  // The failing handler is not removed by its error, so two clicks log it twice.
  EXPECT_EQ(failures, 2) << "once for each click; the log:\n" << log;
}

}  // namespace
