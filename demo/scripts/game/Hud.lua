-- The demo's UI: two windows driven by Lua tables (GameWindow + IGameWindowNode), the login
-- window and the game window with the session's texts, the deferred download's bar and images
-- from bundles (the UI loader takes "Assets.GameRes." + its url from a bundle). Units are the
-- design's pixels.
local Hud = {}

Hud.available = UIContainer ~= nil and UITextField ~= nil and GameWindow ~= nil

local PANEL = Color.New(0.07, 0.09, 0.16, 0.9)
local BAR_TRACK = Color.New(0.18, 0.2, 0.28, 1)
local TEXT = Color.New(0.92, 0.94, 1, 1)
local DIM = Color.New(0.65, 0.7, 0.82, 1)
local ACCENT = Color.New(0.45, 0.8, 1, 1)

local function colorOf(rgb) return Color.New(rgb[1], rgb[2], rgb[3], 1) end

local function text(parent, name, x, y, width, height, size, color, align)
  local field = UITextField.New(name)
  field:SetPosition(x, y)
  field:SetSize(width, height)
  field.fontSize = size
  field.color = color or TEXT
  if align then field.align = align end
  field.text = ""
  parent:AddChild(field)
  return field
end

local function panel(name, width, height)
  local pane = UIContainer.New(name)
  pane:SetSize(width, height)
  pane.background = PANEL
  return pane
end

local function loader(parent, name, url, x, y, size)
  local image = UILoader.New(name)
  image:SetPosition(x, y)
  image:SetSize(size, size)
  parent:AddChild(image)
  image.url = url
  return image
end

-- A window whose node builds it on its first show, slides it in from a point and out again.
local function newWindow(build, x, y, width, height, fromX, fromY)
  local node = {}
  local window
  function node.onInitOfWindow()
    window:SetSize(width, height)
    local pane = panel("pane", width, height)
    window.contentPane = pane
    build(node, pane)
  end
  function node.doShowAnimationOfWindow()
    window:SetPosition(fromX, fromY)
    TweenProxy.SetCompleteCall(window:TweenMove(x, y, 0.5), function()
      if node.shown then node.shown() end
    end)
  end
  function node.hide()
    TweenProxy.SetCompleteCall(window:TweenMove(fromX, fromY, 0.35), function() window:HideImmediately() end)
  end
  window = GameWindow.New(node)
  node.window = window
  return node
end

-- The login window: the title, the player's face from a bundle and the sign-in state.
function Hud.loginWindow(title, titleColor)
  if not Hud.available then return nil end
  local node = newWindow(function(node, pane)
    node.title = text(pane, "title", 0, 30, 560, 44, 30, colorOf(titleColor), UITextAlign.Center)
    node.title.text = title
    node.face = loader(pane, "face", "UI.Hero", 40, 104, 128)
    node.status = text(pane, "status", 196, 112, 340, 36, 22, TEXT)
    node.detail = text(pane, "detail", 196, 156, 340, 80, 18, DIM)
    node.footer = text(pane, "footer", 0, 270, 560, 26, 16, DIM, UITextAlign.Center)
    node.footer.text = "Signing in through the channel SDK"
  end, 288, 160, 560, 320, 288, 700)
  node.window:Show()
  return node
end

-- The game window: title, player, server state, the message log, the deferred download's bar,
-- the news file.
function Hud.gameWindow(title, titleColor)
  if not Hud.available then return nil end
  local node = newWindow(function(node, pane)
    node.title = text(pane, "title", 96, 18, 480, 40, 28, colorOf(titleColor))
    node.title.text = title
    node.face = loader(pane, "face", "UI.Hero", 20, 12, 64)
    node.player = text(pane, "player", 96, 58, 480, 26, 18, DIM)
    node.server = text(pane, "server", 20, 96, 560, 26, 18, ACCENT)
    text(pane, "messagesHeader", 20, 132, 560, 26, 20, TEXT).text = "Messages"
    node.messages = text(pane, "messages", 20, 164, 560, 250, 17, TEXT)
    text(pane, "downloadsHeader", 20, 430, 560, 26, 20, TEXT).text = "Downloads"
    node.download = text(pane, "download", 20, 460, 560, 24, 16, DIM)
    node.bar = UIProgressBar.New("bar")
    node.bar:SetPosition(20, 488)
    node.bar:SetSize(560, 16)
    node.bar.max = 100
    node.bar.value = 0
    node.bar.background = BAR_TRACK
    node.bar.barColor = Color.New(0.35, 0.85, 0.5, 1)
    pane:AddChild(node.bar)
    node.news = text(pane, "news", 20, 514, 560, 24, 16, DIM)
    node.leave = UIButton.New("leave")
    node.leave:SetPosition(440, 544)
    node.leave:SetSize(140, 34)
    node.leave.title = "Leave"
    node.leave.titleSize = 18
    node.leave.titleColor = TEXT
    node.leave.background = Color.New(0.25, 0.35, 0.6, 1)
    pane:AddChild(node.leave)
  end, 24, 24, 600, 592, -640, 24)
  node.lines = {}
  node.window:Show()
  return node
end

-- A caption on the right side, under the gallery picture of the scene.
function Hud.captionWindow()
  if not Hud.available then return nil end
  local node = newWindow(function(node, pane)
    pane.background = Color.New(0.07, 0.09, 0.16, 0.75)
    node.text = text(pane, "caption", 12, 8, 436, 28, 18, TEXT, UITextAlign.Center)
  end, 652, 572, 460, 44, 652, 700)
  return node
end

function Hud.set(node, field, value)
  if node and node[field] then node[field].text = value end
end

-- The last lines of the message log.
function Hud.addLine(node, line)
  if not node then return end
  table.insert(node.lines, line)
  while #node.lines > 11 do table.remove(node.lines, 1) end
  node.messages.text = table.concat(node.lines, "\n")
end

function Hud.progress(node, loaded, total)
  if not node then return end
  node.bar.max = total > 0 and total or 1
  node.bar.value = total > 0 and loaded or 1
end

-- The game window's Leave button: f runs at its click (a pointer's or the script's own).
function Hud.onLeave(node, f)
  if node then node.leave:AddClickHandler(f) end
end

-- Clicks Leave as a player would; false without a window.
function Hud.clickLeave(node)
  if not node then return false end
  node.leave:Click()
  return true
end

function Hud.hide(node)
  if node and node.window.isShowing then node.window:Hide() end
end

function Hud.punch(node, field)
  if not node or not node[field] then return end
  local element = node[field]
  element:SetScale(1.2, 1.2)
  element:TweenScale(1, 1, 0.35)
end

return Hud
