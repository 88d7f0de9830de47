-- The game scene's objects: sprites of bundle textures seen by the scene camera, moved by
-- tweens. Positions are in the design's pixels from the top left (1136 x 640), turned into
-- world units by the camera's view.
local say = require("game.Say")

local Scene = {}

local root
local view = { width = 11.36, height = 6.4, design = { 1136, 640 } }

-- The world point of a design pixel (x to the right, y down from the top left).
local function world(x, y)
  return Vec3.New((x / view.design[1] - 0.5) * view.width, (0.5 - y / view.design[2]) * view.height, 0)
end

function Scene.init(designWidth, designHeight)
  view.design = { designWidth, designHeight }
  local camera = GameCamera.Instance
  if camera then
    local size = camera:GetScreenSize()
    if size and size.x > 0 and size.y > 0 then view.width, view.height = size.x, size.y end
  end
  root = SceneObject.New("DemoScene")
end

-- A sprite of the main texture of a bundle, placed at a design pixel with a height in design
-- pixels; done(object) gets the object, or nil when the bundle cannot be loaded.
function Scene.spriteOf(name, assetPath, x, y, height, done)
  local object = SceneObject.New(name)
  object:SetParent(root)
  object:SetActive(false)
  AssetBundleManager.Instance:Load(assetPath, function(info)
    if info == nil or object:IsNull() then
      say("bundle " .. assetPath .. " could not be loaded")
      done(nil)
      return
    end
    local texture = info:Require(object)
    local pixelsPerUnit = texture.height / (height / view.design[2] * view.height)
    local renderer = object:AddComponent("SpriteRenderer")
    renderer.sprite = Sprite.Create(texture, Rect.New(0, 0, texture.width, texture.height), Vec2.New(0.5, 0.5),
                                    pixelsPerUnit)
    object.transform.localPosition = world(x, y)
    object:SetActive(true)
    done(object)
  end, false)
  return object
end

function Scene.world(x, y) return world(x, y) end

-- The scene camera's background turns to a colour (at once for 0 seconds).
function Scene.backdrop(color, seconds)
  local camera = Camera.main
  if camera == nil then return end
  TweenProxy.DOColor(camera, color, seconds)
end

-- The hero floats up and down until the scene goes.
function Scene.float(object)
  local y = object.transform.localPosition.y
  return TweenProxy.DOLocalMoveY(object, y + 0.25, 1.1, false):SetLoops(-1, LoopType.Yoyo)
      :SetEase(Ease.InOutSine)
end

-- The hero rocks a little from side to side, out of step with its float.
function Scene.wobble(object)
  object.transform.localEulerAngles = Vec3.New(0, 0, -4)
  return TweenProxy.DOLocalRotate(object, Vec3.New(0, 0, 4), 0.8, RotateMode.Fast):SetLoops(-1, LoopType.Yoyo)
      :SetEase(Ease.InOutSine)
end

-- Dusk falls on a picture: a material of its own tints it a little darker and cooler, slowly.
-- (A tint keeps the picture smooth; a texture offset would draw it as a mesh, which the
-- software renderer samples without filtering, and the sunset does not tile anyway.)
function Scene.dusk(object, seconds)
  local renderer = object:GetComponent("SpriteRenderer")
  if renderer == nil then return nil end
  local material = Material.New()
  renderer.material = material
  return TweenProxy.DOColor(material, Color.New(0.82, 0.76, 0.9, 1), seconds):SetEase(Ease.InOutSine)
end

-- A short punch of the scale, for every message that arrives. A punch ends where it started,
-- so the one before goes first: started mid-swing, the new one would end there.
local punching = {}
function Scene.punch(object)
  if object == nil or object:IsNull() then return end
  local last = punching[object.name]
  if last then last:Kill() end
  object.transform.localScale = Vec3.New(1, 1, 1)
  punching[object.name] = TweenProxy.DOPunchScale(object, Vec3.New(0.15, 0.15, 0), 0.4, 6, 0.8)
end

-- Grows an object from nothing; done() when it has.
function Scene.grow(object, seconds, done)
  object.transform.localScale = Vec3.New(0.05, 0.05, 1)
  local tween = TweenProxy.DOScale(object, 1, seconds):SetEase(Ease.OutBack)
  TweenProxy.SetCompleteCall(tween, done)
end

-- Slides an object in from one design pixel to another.
function Scene.slideIn(object, fromX, fromY, toX, toY, seconds, done)
  object.transform.localPosition = world(fromX, fromY)
  TweenProxy.DOLocalMove(object, world(toX, toY), seconds, false, done):SetEase(Ease.OutCubic)
end

function Scene.destroy()
  if root and not root:IsNull() then Object.Destroy(root) end
  root = nil
  punching = {}
end

return Scene
