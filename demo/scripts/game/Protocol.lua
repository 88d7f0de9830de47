-- The demo's game messages (demo/README.md): ids and bodies. Bodies are UTF-8 text, except the
-- ping's, a 4-byte big-endian sequence number. Pure Lua, so it runs without the engine.
local Protocol = {}

Protocol.LOGIN = 1     -- client: the channel's user id; the server echoes it
Protocol.CHAT = 2      -- client: a line of chat; echoed
Protocol.PING = 3      -- client: a sequence number; echoed
Protocol.WELCOME = 100 -- server push: a greeting
Protocol.NEWS = 101    -- server push: a news line

Protocol.SESSION_ID = 7

local names = {
  [Protocol.LOGIN] = "login",
  [Protocol.CHAT] = "chat",
  [Protocol.PING] = "ping",
  [Protocol.WELCOME] = "welcome",
  [Protocol.NEWS] = "news",
}

function Protocol.name(id)
  return names[id] or ("message " .. tostring(id))
end

function Protocol.ping(sequence)
  return string.pack(">I4", sequence)
end

-- The numeric user id of the frame header for a channel uid: the uid itself when it is a
-- number, else a stable 31-bit hash of its bytes (the desktop channel's uid is text).
function Protocol.userIdOf(uid)
  local n = math.tointeger(tonumber(uid))
  if n and n >= 0 then return n end
  local h = 0
  for i = 1, #uid do h = (h * 31 + uid:byte(i)) % 2147483647 end
  return h
end

-- A body as a readable line: the ping's number, text bodies as they are (control bytes as
-- \xNN, at most 80 characters), so a server's odd bytes never garble the screen.
function Protocol.describe(id, body)
  if id == Protocol.PING then
    if #body ~= 4 then return "(" .. #body .. " bytes, not a ping)" end
    return "#" .. string.unpack(">I4", body)
  end
  local text = body:gsub("[%c]", function(c) return string.format("\\x%02X", c:byte()) end)
  local count = utf8.len(text)
  if count == nil then
    text = text:gsub("[\128-\255]", function(c) return string.format("\\x%02X", c:byte()) end)
    count = #text
  end
  if count > 80 then text = text:sub(1, (utf8.offset(text, 78) or 78) - 1) .. "..." end
  return text
end

return Protocol
