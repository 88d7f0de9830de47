-- The entry script of the demo game. The Lua host runs it with the boot data in its
-- environment and then calls the functions below. The session itself is game.Flow: the login
-- scene, the switch to the game scene, the game server, the deferred downloads, and the end.
-- Try: ./dev run --start-lua --clock virtual --exit-after 5 --event 2:back-down --event 2.05:back-up
local Flow = require("game.Flow")

local frames = 0

function awake()
  print("[demo] awake: version " .. version .. ", platform " .. platformId .. ", language " .. language)
end

function start()
  print("[demo] start: design " .. designWidth .. "x" .. designHeight .. ", " .. #laterUpdateList ..
        " files still to download")
end

function onInto()
  -- The login assets are ready: the boot screen goes, the login scene comes.
  self:DoLoginOver()
  print("[demo] onInto: the boot screen is gone")
  Flow.start({
    version = version, platformId = platformId, host = host, port = port, downloadUrl = downloadUrl,
    laterUpdateList = laterUpdateList, designWidth = designWidth, designHeight = designHeight,
  })
end

function update()
  frames = frames + 1
  Flow.update()
end

function onAssetsLoadOver(name)
  Flow.onAssetsLoadOver(name)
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
