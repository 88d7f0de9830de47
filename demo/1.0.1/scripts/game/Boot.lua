-- A module of the demo game, found through the script loader (require "game.Boot"): what the
-- version of the game scripts calls itself. Version 1.0.1 came by hot update.
local Boot = {}

Boot.scriptsVersion = "1.0.1"
Boot.title = "Demo Game 1.0.1 (hot-updated)"
Boot.titleColor = { 1, 0.85, 0.3 }

function Boot.greet()
  print("[demo] game.Boot: demo game scripts " .. Boot.scriptsVersion .. " are running (hot-updated)")
end

return Boot
