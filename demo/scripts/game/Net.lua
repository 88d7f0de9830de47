-- The game server session over the shell's TCP connection: connect, the demo's messages
-- (game.Protocol), the server's echoes and pushes handed to a listener.
local Protocol = require("game.Protocol")
local say = require("game.Say")

local Net = {}
Net.__index = Net

-- listener: onConnected(), onDisconnected(), onMessage(id, text, body)
function Net.new(host, port, userId, listener)
  local self = setmetatable({ host = host, port = port, userId = userId, listener = listener,
                              connected = false, closing = false }, Net)
  local client = GameClient.Instance
  self.client = client
  client:SetConfigs(host, port, 4096, 5, 1000, 1000)
  client:SetCallbacks(
    GameClient.ConnectStateConnected(function()
      self.connected = true
      say("connected to " .. host .. ":" .. port)
      listener.onConnected()
    end),
    GameClient.ConnectStateDisconnected(function()
      local was = self.connected
      self.connected = false
      if self.closing then return end
      say((was and "disconnected from " or "could not connect to ") .. host .. ":" .. port)
      listener.onDisconnected(was)
    end),
    GameClient.ReceiveMessageCallBack(function(messageId, _sessionId, _retId, body)
      local text = Protocol.describe(messageId, body)
      say("received " .. Protocol.name(messageId) .. " (" .. messageId .. "): " .. text)
      listener.onMessage(messageId, text, body)
    end))
  return self
end

function Net:connect()
  say("connecting to " .. self.host .. ":" .. self.port)
  self.client:SendConnect()
end

function Net:send(messageId, body)
  if not self.connected then
    say("not sent, no connection: " .. Protocol.name(messageId))
    return false
  end
  self.client:Send(messageId, self.userId, Protocol.SESSION_ID, body)
  say("sent " .. Protocol.name(messageId) .. " (" .. messageId .. "): " .. Protocol.describe(messageId, body))
  return true
end

function Net:close()
  self.closing = true
  self.client:OnRemove()
end

return Net
