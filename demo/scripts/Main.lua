-- The entry script of the demo game: it only says that it runs.
local Boot = require("game.Boot")

function Main()
  Boot.greet()
end
