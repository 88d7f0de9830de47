-- A module of the demo game, found through the script loader; version 1.0.1 came by hot update.
local Boot = {}

function Boot.greet()
  print("demo game scripts are running (1.0.1, hot-updated)")
end

return Boot
