-- The entry script of the demo game. The Lua host runs it with the boot data in its
-- environment and then calls the functions below; each says so in the log. Try:
--   ./dev run --start-lua --clock virtual --exit-after 5 \
--     --event 2:back-down --event 2.05:back-up --event 3:pause --event 3.5:resume
local Boot = require("game.Boot")

local frames = 0

function awake()
  print("[demo] awake: version " .. version .. ", platform " .. platformId .. ", language " .. language)
end

function start()
  print("[demo] start: design " .. designWidth .. "x" .. designHeight .. ", " .. #laterUpdateList ..
        " files still to download")
end

function onInto()
  Boot.greet()
  -- The login assets are ready: the boot screen goes.
  self:DoLoginOver()
  print("[demo] onInto: the boot screen is gone")
end

function update()
  frames = frames + 1
  if frames % 600 == 0 then print("[demo] update: " .. frames .. " frames so far") end
end

function onEscapeClick()
  print("[demo] onEscapeClick: the back key is held (frame " .. frames .. ")")
end

function onPause()
  print("[demo] onPause")
end

function onContinue()
  print("[demo] onContinue")
end

function ondestroy()
  print("[demo] ondestroy")
end
