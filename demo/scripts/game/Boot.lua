-- A module of the demo game, found through the script loader.
local Boot = {}

function Boot.greet()
  print("demo game scripts are running")
end

return Boot
