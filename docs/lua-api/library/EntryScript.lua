---@meta
-- The entry script's environment (docs/lua-host.md). Generated from the bridge by shell-pack api-docs; do not edit.

---The host running the script (reading it after the host is gone is an error).
---@type LuaInstance
self = nil

---Always false.
---@type boolean
isEditor = nil

---Server list URL from the version check.
---@type string
serverListUrl = nil

---Installed version of the game files.
---@type string
version = nil

---Platform id of the package.
---@type string
platformId = nil

---Server group from the version check.
---@type string
serverGroup = nil

---Language code as decimal text.
---@type string
language = nil

---The script hotfix text of the hotfix check, or empty.
---@type string
luaHotfix = nil

---Version of the package itself.
---@type string
originalVersion = nil

---Base URL of the downloadable files.
---@type string
downloadUrl = nil

---Game server port as text.
---@type string
port = nil

---Game server host.
---@type string
host = nil

---Notice page URL.
---@type string
noticeUrl = nil

---The version server chose the hexie look.
---@type boolean
isHexie = nil

---Release build flag.
---@type boolean
isRelease = nil

---Assets come from asset bundles.
---@type boolean
abMode = nil

---Channel SDK family (SDKSystem: QUICK is 4).
---@type integer
sdkSystem = nil

---UI fit mode (2: fit the width, centred).
---@type integer
fitScreen = nil

---Design width in pixels.
---@type integer
designWidth = nil

---Design height in pixels.
---@type integer
designHeight = nil

---The files still deferred to in-game download (a live view of the host's list).
---@type List<ManifestConfig>
laterUpdateList = nil

---Global: the per-object scripts' tables by module name ("" once gone), and their hotfix hooks.
---@type table
LuaScripts = nil

---Once, when the host is created, right after the entry script ran. (optional)
function awake() end

---Once, on the host's first frame. (optional)
function start() end

---After start: the login assets are ready; build the login scene, then self:DoLoginOver(). (optional)
function onInto() end

---Every frame. (optional)
function update() end

---Every frame while the back key (Escape) is held. (optional)
function onEscapeClick() end

---The application is paused. (optional)
function onPause() end

---The application is resumed. (optional)
function onContinue() end

---A deferred bundle is complete: every file of it has been downloaded. (optional)
---@param assetsName string
function onAssetsLoadOver(assetsName) end

---An asset was announced to the downloads (no sender in the shell; scripts may send it). (optional)
---@param assetsName string
function onDownloadAssets(assetsName) end

---The last file of the group asked for first (AddInFrontAssets) is stored. (optional)
function onFrontAssetsLoadOver() end

---Once, when the host is destroyed. (optional)
function ondestroy() end

