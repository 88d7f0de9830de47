-- The demo's scripted session: the login scene (channel SDK), a screen switch to the game
-- scene, a game server session, the deferred downloads, analytics, and the end.
local Analytics = require("game.Analytics")
local Boot = require("game.Boot")
local Deferred = require("game.Deferred")
local Hud = require("game.Hud")
local Login = require("game.Login")
local Net = require("game.Net")
local Protocol = require("game.Protocol")
local Scene = require("game.Scene")
local say = require("game.Say")

local Flow = {}

local SUNSET = "Gallery/Sunset"
local TRANSITION_SHADER = "Shaders/Doorway"
local LOGIN_SCENE_SECONDS = 1.5  -- the login scene stays this long once the user is shown
local WAIT_LIMIT_SECONDS = 30    -- wall time the game scene waits for the server and the downloads
local END_SECONDS = 2            -- the finished scene stays this long before the game quits
local PUSH_WAIT_SECONDS = 4      -- wall time the server's pushes may take after the ping's echo

local ctx          -- the boot data (Main's environment)
local state = {
  user = nil, userId = 0, net = nil, loginNode = nil, gameNode = nil, captionNode = nil,
  hero = nil, sunset = nil, entered = false, over = false, enteredAt = 0,
  waiting = { server = true, downloads = true, sunset = true },
  got = {}, pingSentAt = { 0, 0 },
}

local function pending()
  local names = {}
  for name, open in pairs(state.waiting) do if open then names[#names + 1] = name end end
  table.sort(names)
  return names
end

local function finish(reason)
  if state.over then return end
  state.over = true
  Analytics.finishMission("demo_session")
  Analytics.pageEnd("game")
  Analytics.sdkAndCustomEvent("demo_session_over")
  if state.net then state.net:close() end
  say("session over" .. (reason and (": " .. reason) or ""))
  -- A short wait, so the connection's close is reported (at a fixed step) before the game goes.
  Timer.Register(0.2, function() Application.Quit(0) end)
end

local function checkDone()
  if state.over or not state.entered or #pending() > 0 or state.ending then return end
  state.ending = true
  say("nothing left to wait for; the game ends in " .. END_SECONDS .. " s")
  Hud.set(state.gameNode, "server", state.got[Protocol.LOGIN] and "Session complete. Thanks for playing!" or
          "Played without the server. Thanks for playing!")
  Timer.Register(END_SECONDS, function()
    say("the game clicks Leave")
    if not Hud.clickLeave(state.gameNode) then finish() end
  end)
end

-- Leave: the windows slide out, then the session ends.
local function leave()
  if state.leaving or state.over then return end
  state.leaving = true
  say("leave clicked")
  Hud.hide(state.gameNode)
  Hud.hide(state.captionNode)
  Timer.Register(0.5, function() finish(not state.ending and "left early" or nil) end)
end

local function arrived(what)
  if state.waiting[what] then
    state.waiting[what] = false
    checkDone()
  end
end

-- The deferred picture: its bundle is in place (downloaded now, or before this run).
local function showSunset()
  if state.sunset then return end
  state.sunset = Scene.spriteOf("Sunset", SUNSET, 882, 400, 260, function(object)
    if object == nil then arrived("sunset") return end
    Scene.dusk(object, 4)
    Scene.grow(object, 0.8, function()
      say("deferred image shown: " .. SUNSET)
      if state.captionNode then
        state.captionNode.window:Show()
        Hud.set(state.captionNode, "text", state.sunsetFetched and "Sunset: a deferred bundle, fetched in play" or
                "Sunset: a deferred bundle, already here")
      end
      arrived("sunset")
    end)
  end)
end

local function readNews()
  local path = "Docs/news.txt"
  local ok, text = pcall(function()
    if File.Exists(path) then return File.ReadAllText(path) end
    return File.ReadAllText(Application.streamingAssetsPath .. "/" .. path)
  end)
  if ok and text and text ~= "" then
    text = text:gsub("%s+$", "")
    say("news file: " .. text)
    Hud.set(state.gameNode, "news", text)
  else
    say("news file not readable")
  end
end

-- The game server session: login, then a chat line, then a ping; the pushes come by themselves.
local net = {}

function net.onConnected()
  Hud.set(state.gameNode, "server", "Server " .. ctx.host .. ":" .. ctx.port .. ": connected")
  state.net:send(Protocol.LOGIN, state.user.uid)
end

function net.onDisconnected(wasConnected)
  Hud.set(state.gameNode, "server", "Server " .. ctx.host .. ":" .. ctx.port .. ": " ..
          (wasConnected and "disconnected" or "unreachable"))
  if not wasConnected then Hud.addLine(state.gameNode, "(no messages: the server could not be reached)") end
  arrived("server")
end

local function serverComplete()
  return state.got[Protocol.PING] and state.got[Protocol.WELCOME] and state.got[Protocol.NEWS]
end

function net.onMessage(id, text, body)
  state.got[id] = true
  local label = Protocol.name(id)
  Hud.addLine(state.gameNode, (id >= 100 and "server " or "echo ") .. label .. ": " .. text)
  Scene.punch(state.hero)
  Hud.punch(state.gameNode, "face")
  if id == Protocol.LOGIN then
    Analytics.event(CustomAnalysisProxy.EVENT_START_GAME_ALL_RIGHT)
    state.net:send(Protocol.CHAT, "Hello from " .. state.user.userName .. "!")
    Hud.addLine(state.gameNode, "me: Hello from " .. state.user.userName .. "!")
  elseif id == Protocol.CHAT then
    Analytics.sdkEvent("chat_sent", { length = tostring(#body) })
    state.pingSentAt = { Time.realtimeSinceStartup, Time.frameCount }
    state.net:send(Protocol.PING, Protocol.ping(1))
  elseif id == Protocol.PING then
    local ms = math.floor((Time.realtimeSinceStartup - state.pingSentAt[1]) * 1000 + 0.5)
    local frames = Time.frameCount - state.pingSentAt[2]
    local took = frames .. (frames == 1 and " frame" or " frames") .. " (" .. ms .. " ms)"
    say("ping round trip: " .. took)
    Hud.addLine(state.gameNode, "ping: " .. took)
    state.pingEchoAt = os.time()
  elseif id == Protocol.WELCOME then
    Analytics.bonus(10)
  end
  if serverComplete() then arrived("server") end
end

local function startSession()
  local port = math.tointeger(tonumber(ctx.port))
  if ctx.host == "" or port == nil then
    say("no game server in the boot data; playing without one")
    Hud.set(state.gameNode, "server", "No game server: playing offline")
    arrived("server")
    return
  end
  Hud.set(state.gameNode, "server", "Server " .. ctx.host .. ":" .. port .. ": connecting...")
  state.net = Net.new(ctx.host, port, state.userId, net)
  state.net:connect()
end

local function startDownloads()
  state.sunsetOwed = Deferred.bundleOwed(SUNSET)
  if not state.sunsetOwed then showSunset() end
  Deferred.start(ctx.laterUpdateList, ctx.platformId, ctx.downloadUrl, {
    onProgress = function(num, total, size, totalSize)
      Hud.set(state.gameNode, "download", string.format("%d of %d files, %.1f of %.1f KB", num, total,
                                                        size / 1024, totalSize / 1024))
      Hud.progress(state.gameNode, size, totalSize)
    end,
    onDone = function(num, size)
      Hud.set(state.gameNode, "download",
              num == 0 and "Everything is already here" or string.format("All %d files are here (%.1f KB)", num, size / 1024))
      Hud.progress(state.gameNode, 1, 1)
      readNews()
      arrived("downloads")
      -- The planner announces the deferred bundle (onAssetsLoadOver); should that not come,
      -- the bundle is in place all the same now.
      if state.sunsetOwed then state.sunsetFetched = true end
      showSunset()
    end,
    onFailed = function()
      Hud.set(state.gameNode, "download", "The download failed")
      arrived("downloads")
      arrived("sunset")
    end,
  })
end

-- The game scene, built while the screen is covered.
local function buildGameScene()
  if state.loginNode then state.loginNode.window:HideImmediately() end
  Analytics.pageEnd("login")
  Analytics.pageBegin("game")
  Scene.init(ctx.designWidth, ctx.designHeight)
  Scene.backdrop(Color.New(0.05, 0.12, 0.16, 1), 1.5)
  state.gameNode = Hud.gameWindow(Boot.title, Boot.titleColor)
  state.captionNode = Hud.captionWindow()
  Hud.onLeave(state.gameNode, leave)
  Hud.set(state.gameNode, "player", "Player " .. state.user.userName .. " (" .. state.user.uid .. "), role #" ..
          state.userId)
  Hud.set(state.gameNode, "download", "Waiting to start")
  state.hero = Scene.spriteOf("Hero", "UI/Hero", 882, 140, 160, function(object)
    if object == nil then return end
    Scene.slideIn(object, 1300, 140, 882, 140, 0.7, function()
      Scene.float(object)
      Scene.wobble(object)
    end)
  end)
end

local function enterGame()
  state.entered = true
  state.enteredAt = os.time()
  Analytics.startMission("demo_session")
  startSession()
  startDownloads()
end

local function switchScenes()
  local switcher = SceneSwitcher.Instance
  switcher:SetCallBacks(function()
    say("transition covered the screen: building the game scene")
    buildGameScene()
  end, function()
    say("transition done")
    enterGame()
  end)
  say("transition started: login scene -> game scene")
  switcher:DoDoorwayTransition(TRANSITION_SHADER, 1.2, 1.5, 3, false)
end

local login = {}

function login.onUser(user, switched)
  state.user = user
  state.userId = Protocol.userIdOf(user.uid)
  say((switched and "switched account: " or "logged in: ") .. user.userName .. " (" .. user.uid .. ")")
  Analytics.signIn(user.uid, state.proxy:GetChannelType())
  Analytics.event(CustomAnalysisProxy.EVENT_LOGIN_ACCOUNT_SUCCESS)
  Analytics.level(1)
  Hud.set(state.loginNode, "status", "Welcome, " .. user.userName .. "!")
  Hud.set(state.loginNode, "detail", "Account " .. user.uid .. "\nServer " .. ctx.host .. ":" .. ctx.port)
  Hud.set(state.loginNode, "footer", "Signed in")
  if switched or state.roleReported then return end
  state.roleReported = true
  local role = Login.roleOf(user, state.userId, "Demo Server")
  state.proxy:DoCreateRole(role)
  state.proxy:DoEnterGame(role)
  say("role reported: " .. role.gameRoleName .. " #" .. role.gameRoleID .. " on " .. role.serverName)
  Timer.Register(LOGIN_SCENE_SECONDS, switchScenes)
end

function login.onFailed(reason)
  say("login scene: " .. reason)
  Hud.set(state.loginNode, "status", "Could not sign in")
  Hud.set(state.loginNode, "detail", reason)
  Timer.Register(END_SECONDS, function() finish("no login") end)
end

function login.onLoggedOut()
  say("logged out")
end

-- The boot screen is gone: the login scene.
function Flow.start(environment)
  ctx = environment
  Boot.greet()
  Analytics.init(ctx.platformId)
  Analytics.event(CustomAnalysisProxy.EVENT_ENTER_LOGIN_SCENE)
  Analytics.pageBegin("login")
  Scene.backdrop(Color.New(0.1, 0.08, 0.22, 1), 0)
  local function showLogin()
    state.loginNode = Hud.loginWindow(Boot.title, Boot.titleColor)
    Hud.set(state.loginNode, "status", "Signing in...")
    say("login scene shown: " .. Boot.title)
    state.proxy = Login.start(login)
  end
  -- The game start has read the bundles' dependency data; a start straight after the install
  -- (shell-player --start-lua) has not.
  local bundles = AssetBundleManager.Instance
  if bundles.depInfoReader == nil then bundles:Init(showLogin) else showLogin() end
end

function Flow.update()
  if state.pingEchoAt and state.waiting.server and os.time() - state.pingEchoAt >= PUSH_WAIT_SECONDS then
    state.pingEchoAt = nil
    say("the server pushed nothing more (the game server runs its pushes with --game-script " ..
        "demo/game-server.json)")
    arrived("server")
  end
  if state.entered and not state.over and not state.ending and os.time() - state.enteredAt > WAIT_LIMIT_SECONDS then
    finish("gave up waiting for " .. table.concat(pending(), ", "))
  end
end

-- The planner announces a deferred bundle once it is stored (its asset path in dotted form).
function Flow.onAssetsLoadOver(name)
  say("deferred bundle arrived: " .. name)
  if name == SUNSET:gsub("/", ".") then
    state.sunsetFetched = true
    showSunset()
  end
end

return Flow
