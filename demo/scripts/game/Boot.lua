-- A module of the demo game, found through the script loader (require "game.Boot"): what the
-- version of the game scripts calls itself. The hot update to 1.0.1 replaces this file.
local Boot = {}

Boot.scriptsVersion = "1.0.0"
Boot.title = "Demo Game 1.0.0"
Boot.titleColor = { 1, 1, 1 }

function Boot.greet()
  print("[demo] game.Boot: demo game scripts " .. Boot.scriptsVersion .. " are running")
end

return Boot
