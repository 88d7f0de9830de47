-- A module of the demo game, found through the script loader (require "game.Boot").
local Boot = {}

function Boot.greet()
  print("[demo] game.Boot: demo game scripts are running")
end

return Boot
