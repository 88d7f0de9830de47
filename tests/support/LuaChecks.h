#pragma once
// Checks for tests written in Lua: each fails with what it compared.
//   near(got, want, what)      numbers within 1e-4
//   same(got, want, what)      equal values
//   fails(f, fragment, what)   f raises an error whose text holds fragment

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

}  // namespace testsupport
