-- The login scene's channel SDK: init, then login, through the channel bridge. The desktop
-- channel answers by itself (shell-player --sdk-answers changes its answers); failures are
-- tried again a few times, then reported.
local say = require("game.Say")

local Login = {}

local RETRIES = 3
local RETRY_SECONDS = 1

-- listener: onUser(user), onFailed(reason), onLoggedOut()
function Login.start(listener)
  local proxy = QuickSdkProxy.New()
  local initTries, loginTries = 0, 0
  local function again(what, call)
    Timer.Register(RETRY_SECONDS, call)
    say(what .. ": trying again in " .. RETRY_SECONDS .. " s")
  end
  proxy:SetLuaCallBacks(
    function()
      say("channel sdk ready")
      proxy:DoLogin()
    end,
    function(err)
      initTries = initTries + 1
      say("channel sdk init failed: " .. err.errMsg)
      if initTries < RETRIES then again("channel sdk init", function() proxy:DoInit() end)
      else listener.onFailed("the channel SDK did not start: " .. err.errMsg) end
    end,
    function(user) listener.onUser(user, false) end,
    function(err)
      loginTries = loginTries + 1
      say("login failed: " .. err.errMsg)
      if loginTries < RETRIES then again("login", function() proxy:DoLogin() end)
      else listener.onFailed("login failed: " .. err.errMsg) end
    end,
    function(user) listener.onUser(user, true) end,
    function() listener.onLoggedOut() end,
    nil, nil, nil,
    function()
      -- The channel has no exit dialog of its own: the back key ends the demo.
      say("exit asked with the back key")
      Application.Quit(0)
    end)
  proxy:DoInit()
  return proxy
end

-- The role as the channel wants it reported once the player is in.
function Login.roleOf(user, userId, serverName)
  local role = GameRoleInfo.New()
  role.serverName = serverName
  role.serverId = "1"
  role.gameRoleName = user.userName
  role.gameRoleID = tostring(userId)
  role.gameRoleLevel = "1"
  role.gameRoleBalance = "0"
  role.vipLevel = "0"
  role.gameRolePower = "100"
  role.partyName = ""
  role.roleCreateTime = tostring(os.time())
  role.profession = "Wanderer"
  role.professionId = "1"
  return role
end

return Login
