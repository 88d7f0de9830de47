---@meta
-- Global names of the game's script API. Generated from the bridge by shell-pack api-docs; do not edit.

---A list of a C++ vector: 1-based, # and ipairs, l[#l + 1] = v or l:Add(v) appends.
---@class List<T>: { [integer]: T }
---@field Count integer How many elements it has. (read-only)
local List = {}

---Appends an element.
---@param value any
function List:Add(value) end

---An event of a skeletal animation.
---@class AnimationEvent
---@field name string The name of its definition. (read-only)
---@field time number When in the animation it fires, in seconds. (read-only)
---@field intValue integer Its integer. (read-only)
---@field floatValue number Its number. (read-only)
---@field stringValue string Its text. (read-only)
AnimationEvent = {}

---The track that raised an animation event.
---@class AnimationTrackEntry
---@field trackIndex integer The track's number. (read-only)
---@field animationName string The animation the track plays. (read-only)
---@field loop boolean Whether it loops. (read-only)
AnimationTrackEntry = {}

---The running application: its folders, platform, screen, network and life.
---@class Application
---@field persistentDataPath string The writable data directory of the game. (read-only)
---@field streamingAssetsPath string The package's streaming assets (a folder, or a jar:file:// address inside a zipped package). (read-only)
---@field dataPath string The package itself. (read-only)
---@field platform PlatformKind Device or Editor. (read-only)
---@field isEditor boolean Whether the platform is the editor. (read-only)
---@field targetFrameRate integer Frames per second aimed at; -1 is the platform's default.
---@field sleepTimeout integer Screen sleep: -1 never, -2 the system's setting, or seconds.
---@field screenWidth integer The screen's width in pixels. (read-only)
---@field screenHeight integer The screen's height in pixels. (read-only)
---@field internetReachability NetworkReachability How the internet is reached now (NetworkReachability). (read-only)
Application = {}

---Opens a URL in the platform's browser (logged; the desktop opens it only when allowed).
---@param url string
function Application.OpenURL(url) end

---Ends the application after this frame, with an exit code (0 when none).
---@param code? integer
function Application.Quit(code) end

---The scripts' bridge to the attribution SDK.
---@class AppsFlyerProxy: Component
---@field Instance AppsFlyerProxy The one attribution bridge. (read-only)
AppsFlyerProxy = {}

---Starts the SDK with the key; the package identifier stands for the app id.
---@param key string
---@param appId string
function AppsFlyerProxy:Init(key, appId) end

---Sets the customer user id.
---@param userId string
function AppsFlyerProxy:setUserID(userId) end

---The SDK's id of this installation.
---@return string
function AppsFlyerProxy:getAppsFlyerId() end

---Event af_purchase with pay name, currency, revenue and quantity (texts).
---@param payName string
---@param currency string
---@param revenue string
---@param quantity string
function AppsFlyerProxy:OnPay(payName, currency, revenue, quantity) end

---Event af_login for a user id.
---@param userId string
function AppsFlyerProxy:LoginIn(userId) end

---Event af_register for a user id.
---@param userId string
function AppsFlyerProxy:Register(userId) end

---Event af_novice for a user id.
---@param userId string
function AppsFlyerProxy:Novice(userId) end

---An event with the pairs of a "key|value|key|value" text.
---@param eventName string
---@param data string
function AppsFlyerProxy:DoReport(eventName, data) end

---The planner of the files deferred to download while the game runs.
---@class AssetsDownloadManager: Component
---@field Instance AssetsDownloadManager The one planner. (read-only)
AssetsDownloadManager = {}

---True while the path is deferred and not stored.
---@param filePath string
---@return boolean
function AssetsDownloadManager:IsFileNeedDownload(filePath) end

---True when the full manifest lists the path.
---@param filePath string
---@return boolean
function AssetsDownloadManager:IsFileExist(filePath) end

---The manifest entry of a path, or nil.
---@param filePath string
---@return ManifestConfig?
function AssetsDownloadManager:GetManifestConfigOfFilePath(filePath) end

---The bundle file of an asset path, recorded.
---@param path string
---@return string
function AssetsDownloadManager:GetAbNameByPathAndRecord(path) end

---The asset path recorded for a bundle file.
---@param abName string
---@return string
function AssetsDownloadManager:GetPathByAbName(abName) end

---The deferred files still missing.
---@return List<ManifestConfig>
function AssetsDownloadManager:CheckLoadingList() end

---Forgets the lists; the next CheckLoadingList reads the files again.
function AssetsDownloadManager:Dispose() end

---Fetches a list of manifest entries into the data directory, four at a time.
---@class AssetsDownloader: Component
---@field loadedSize number Bytes stored so far. (read-only)
---@field totalSize number Bytes of the whole list. (read-only)
---@field loadedNum integer Files counted so far. (read-only)
AssetsDownloader = {}

---A queue on a new scene object of that name (Destroy removes both).
---@param objectName string
---@return AssetsDownloader
function AssetsDownloader.New(objectName) end

---Removes the queue and its scene object.
function AssetsDownloader:Destroy() end

---Takes the task: taskId, platformId, preUrl, list of ManifestConfig.
---@param taskId string
---@param platfomId string
---@param preUrl string
---@param assetsList List<ManifestConfig>
function AssetsDownloader:SetDownLoads(taskId, platfomId, preUrl, assetsList) end

---Deletes the task's record file.
function AssetsDownloader:ClearDownLoadRecord() end

---Reads the record file: its paths count as stored.
function AssetsDownloader:Init() end

---Starts: onSaveOver(), onLoadUpdate() each frame (may be nil), onError().
---@param onSaveOver function
---@param onLoadUpdate function
---@param onError function
function AssetsDownloader:StarDownLoad(onSaveOver, onLoadUpdate, onError) end

---The answer to onError: fresh attempts for the failed file.
function AssetsDownloader:ContinueDownload() end

---Only front files are fetched from now on.
function AssetsDownloader:StopAutoDownload() end

---False after StopAutoDownload.
---@return boolean
function AssetsDownloader:IsAutoDownload() end

---Asks for one path ahead of the list.
---@param frontPath string
function AssetsDownloader:AddInFrontAssets(frontPath) end

---The current front files become the watched group.
function AssetsDownloader:RecordFrontAssets() end

---Forgets the front files.
function AssetsDownloader:ClearFrontAssetsList() end

---Work the engine finishes in a later frame; poll isDone or yield it in a routine.
---@class AsyncOperation: Object
---@field isDone boolean Whether the work has finished. (read-only)
---@field progress number 0 until done, then 1. (read-only)
AsyncOperation = {}

---A sound: its length, channels and sample rate.
---@class AudioClip: Object
---@field length number Seconds. (read-only)
---@field channels integer Channels (0 when unknown). (read-only)
---@field frequency integer Samples per second (0 when unknown). (read-only)
AudioClip = {}

---Plays audio clips at its scene object.
---@class AudioSource: Component
---@field clip AudioClip The clip Play plays, or nil.
---@field volume number Loudness 0..1 (clamped).
---@field pitch number Playback speed, which also raises or lowers the sound (1 normal).
---@field loop boolean Whether the clip starts over at its end.
---@field isPlaying boolean Whether the clip plays. (read-only)
---@field time number Seconds into the clip. (read-only)
AudioSource = {}

---Plays the clip from its start.
function AudioSource:Play() end

---Stops the clip.
function AudioSource:Stop() end

---PlayOneShot(clip, volumeScale): plays a clip once alongside the rest; volumeScale 1 when left out.
---@param clip AudioClip
---@param volumeScale? number
function AudioSource:PlayOneShot(clip, volumeScale) end

---Plays a looping video behind the camera's scene.
---@class BatteMap: Component
---@field videoPlayer VideoPlayer The player it made, or nil. (read-only)
BatteMap = {}

---Plays a video file (by URL) in a loop on the camera's far plane.
---@param url string
function BatteMap:Paly(url) end

---Stops and removes the video player.
function BatteMap:Dispose() end

---An axis-aligned box: its centre and its half size (extents).
---@class Bounds
---@field center Vec3 The middle point.
---@field extents Vec3 Half the size.
---@field size Vec3 The whole size.
---@field min Vec3 The corner with the smallest numbers. (read-only)
---@field max Vec3 The corner with the largest numbers. (read-only)
Bounds = {}

---Bounds.New(): an empty box at the origin.
---@return Bounds
---@overload fun(center: Vec3, size: Vec3): Bounds
function Bounds.New() end

---Whether a point lies inside or on the box.
---@param point Vec3
---@return boolean
function Bounds:Contains(point) end

---Whether two boxes touch or overlap.
---@param other Bounds
---@return boolean
function Bounds:Intersects(other) end

---Grows the box to hold a point.
---@param point Vec3
function Bounds:Encapsulate(point) end

---The distance along the ray to where it enters the box (0 inside), or nil when it misses.
---@param ray Ray
---@return number?
function Bounds:IntersectRay(ray) end

---A loaded bundle archive: its asset names, its assets, its unloading.
---@class BundleArchive: Object
---@field bundleName string Its bundle name. (read-only)
---@field source string Where it was read from. (read-only)
---@field isLoaded boolean False once unloaded. (read-only)
BundleArchive = {}

---Opens an archive file (or "ARCHIVE!ENTRY", or a jar:file:// address): the archive, or nil and the reason.
---@param path string
---@return BundleArchive
---@return string
function BundleArchive.LoadFromFile(path) end

---Opens an archive from bytes (a downloaded body): the archive, or nil and the reason.
---@param bytes string
---@param source? string
---@return BundleArchive
---@return string
function BundleArchive.LoadFromMemory(bytes, source) end

---Opens an archive file on a worker; the operation is done in a later frame.
---@param path string
---@return BundleLoadOperation
function BundleArchive.LoadFromFileAsync(path) end

---The archives loaded now, as a list made now.
---@return List<BundleArchive>
function BundleArchive.GetAllLoaded() end

---Its asset names in archive order; the first is its main asset.
---@return List<string>
function BundleArchive:GetAllAssetNames() end

---Whether it holds an asset of that name.
---@param name string
---@return boolean
function BundleArchive:Contains(name) end

---LoadAsset(name, typeName): the asset as its kind ("Texture", "Sprite", "TextAsset", ...), or nil.
---@param name string
---@param type? string
---@return Object
function BundleArchive:LoadAsset(name, type) end

---Frees the archive; with true the objects loaded from it are destroyed too.
---@param unloadAllLoadedObjects boolean
function BundleArchive:Unload(unloadAllLoadedObjects) end

---The asynchronous opening of a bundle archive.
---@class BundleLoadOperation: AsyncOperation
---@field path string The file being opened. (read-only)
---@field archive BundleArchive Once done: the archive, or nil (see error). (read-only)
---@field error string Once done: why it failed, or "". (read-only)
BundleLoadOperation = {}

---A camera at its scene object's position looking along +z.
---@class Camera: Component
---@field main Camera The first active and enabled camera of the scene, or nil. (read-only)
---@field orthographic boolean Orthographic (true) or perspective.
---@field orthographicSize number Half the visible height in world units.
---@field fieldOfView number Vertical field of view in degrees (perspective).
---@field nearClipPlane number The nearest distance it sees.
---@field farClipPlane number The farthest distance it sees.
---@field aspect number Screen width divided by height. (read-only)
Camera = {}

---A viewport point (x, y 0..1 from the bottom left, z the distance) in world space.
---@param point Vec3
---@return Vec3
function Camera:ViewportToWorldPoint(point) end

---The channel SDK itself, for the operations the bridge does not wrap.
---@class ChannelSdk
ChannelSdk = {}

---Initialises the SDK; the answer comes to the listener.
function ChannelSdk:init() end

---Opens the channel's login.
function ChannelSdk:login() end

---Logs the account out.
function ChannelSdk:logout() end

---Pays an OrderInfo for a GameRoleInfo.
---@param order OrderInfo
---@param role GameRoleInfo
function ChannelSdk:pay(order, role) end

---Reports a new role.
---@param role GameRoleInfo
function ChannelSdk:createRole(role) end

---Reports that a role entered the game.
---@param role GameRoleInfo
function ChannelSdk:enterGame(role) end

---Reports a changed role.
---@param role GameRoleInfo
function ChannelSdk:updateRole(role) end

---Shows the channel's exit dialog.
function ChannelSdk:exit() end

---The channel's type number.
---@return integer
function ChannelSdk:channelType() end

---The logged-in account's uid; empty when nobody is logged in.
---@return string
function ChannelSdk:userId() end

---A value of the channel's configuration; empty when unknown.
---@param key string
---@return string
function ChannelSdk:getConfigValue(key) end

---Opens a URL through the channel.
---@param url string
function ChannelSdk:openURL(url) end

---True when the channel shows an exit dialog of its own.
---@return boolean
function ChannelSdk:isChannelHasExitDialog() end

---A colour: red, green, blue and alpha, each 0..1.
---@class Color
---@field r number Red.
---@field g number Green.
---@field b number Blue.
---@field a number Alpha: 0 is clear, 1 opaque.
---@field white Color (1, 1, 1, 1), a new value each time. (read-only)
---@field black Color (0, 0, 0, 1). (read-only)
---@field red Color (1, 0, 0, 1). (read-only)
---@field green Color (0, 1, 0, 1). (read-only)
---@field blue Color (0, 0, 1, 1). (read-only)
---@field yellow Color (1, 0.92, 0.016, 1). (read-only)
---@field gray Color (0.5, 0.5, 0.5, 1). (read-only)
---@field clear Color (0, 0, 0, 0). (read-only)
---@operator add(Color): Color
---@operator sub(Color): Color
---@operator mul(Color): Color
---@operator mul(number): Color
Color = {}

---Color.New(): opaque white.
---@return Color
---@overload fun(r: number, g: number, b: number): Color
---@overload fun(r: number, g: number, b: number, a: number): Color
function Color.New() end

---a + (b - a) * t, t clamped to 0..1.
---@param a Color
---@param b Color
---@param t number
---@return Color
function Color.Lerp(a, b, t) end

---A behaviour attached to a scene object; it can run routines and timed calls.
---@class Component: Object
---@field sceneObject SceneObject The object it is attached to. (read-only)
---@field enabled boolean Whether it gets its per-frame calls.
---@field isActiveAndEnabled boolean Enabled and its object active in the hierarchy. (read-only)
Component = {}

---The first live component of that type name on its object, or nil.
---@param type string
---@return Component
function Component:GetComponent(type) end

---Runs a function as a routine on this component (see WaitForSeconds); returns its id.
---@param body function
---@return integer
function Component:StartRoutine(body) end

---Ends a routine by id.
---@param id integer
function Component:StopRoutine(id) end

---Ends every routine of this component.
function Component:StopAllRoutines() end

---Calls a function once after some seconds of game time (while the component lives).
---@param call function
---@param delay number
function Component:Invoke(call, delay) end

---Calls a function after a delay, then every interval seconds.
---@param call function
---@param delay number
---@param interval number
function Component:InvokeRepeating(call, delay, interval) end

---Cancels its timed calls.
function Component:CancelInvokes() end

---An empty component that scripts add to run routines on (Component:StartRoutine).
---@class CoroutineRunner: Component
CoroutineRunner = {}

---Levels of the crash-report agent's own log lines.
---@enum CrashReportLogLevel
CrashReportLogLevel = {
  Off = 0,  -- nothing
  Error = 1,  -- errors
  Warning = 2,  -- warnings and errors
  Info = 3,  -- information and above
  Debug = 4,  -- debugging lines and above (debug mode only)
  Verbose = 5,  -- everything (debug mode only)
}

---The crash-report agent: exceptions and reports with user, scene and data.
---@class CrashReporter
---@field isInitialized boolean Whether Init ran. (read-only)
CrashReporter = {}

---Starts the agent with the build's application id (never logged); debug mode logs more.
---@param appId string
---@param debug boolean
function CrashReporter.Init(appId, debug) end

---From now on, exceptions of the engine log are reported.
function CrashReporter.EnableExceptionHandler() end

---The user id reports carry.
---@param id string
function CrashReporter.SetUserId(id) end

---The scene tag reports carry.
---@param scene integer
function CrashReporter.SetScene(scene) end

---A key and value reports carry.
---@param key string
---@param value string
function CrashReporter.PutUserData(key, value) end

---ReportException(name, message, stackTrace): sends a report now.
---@param name string
---@param message string
---@param stack? string
function CrashReporter.ReportException(name, message, stack) end

---A line of the agent's own log at a level (CrashReportLogLevel).
---@param level CrashReportLogLevel
---@param tag string
---@param message string
function CrashReporter.Log(level, tag, message) end

---The game's own milestone events, PUT as JSON to the build's endpoint.
---@class CustomAnalysisProxy: Component
---@field Instance CustomAnalysisProxy The one custom-events bridge. (read-only)
---@field EVENT_START_GAME_ALL_RIGHT string "start_game_all_right"
---@field EVENT_UNZIP_GAME_OVER string "unzip_game_over"
---@field EVENT_HOT_FIX_FINISHED string "hotfix_finished"
---@field EVENT_ENTER_LOGIN_SCENE string "enter_login_scene"
---@field EVENT_LOGIN_ACCOUNT_SUCCESS string "login_account_success"
---@field EVENT_WATCH_FIRST_BATTLE_OVER string "first_battle_play_over"
---@field EVENT_VIDEO_PLAY_OVER string "video_play_over"
---@field EVENT_CREATE_NAME_OVER string "create_name_over"
CustomAnalysisProxy = {}

---Keeps the platform id and takes the device text.
---@param platformId string
function CustomAnalysisProxy:Init(platformId) end

---The user id sent with later events.
---@param userId string
function CustomAnalysisProxy:SetUserId(userId) end

---Sends one event, once, without looking at the outcome.
---@param eventName string
function CustomAnalysisProxy:SendCustomEvent(eventName) end

---Folders, confined as File is.
---@class Directory
Directory = {}

---Whether a folder is there.
---@param path string
---@return boolean
function Directory.Exists(path) end

---Makes a folder and its missing parents.
---@param path string
function Directory.CreateDirectory(path) end

---Removes a folder: an empty one, or everything in it with recursive true; never the data directory.
---@param path string
---@param recursive? boolean
function Directory.Delete(path, recursive) end

---GetFiles(path, pattern, recursive): the sorted paths of the files whose names match ("*", "?"); pattern "*" when left out.
---@param path string
---@param pattern? string
---@param recursive? boolean
---@return List<string>
function Directory.GetFiles(path, pattern, recursive) end

---The sorted paths of the folders in a folder, as GetFiles does for files.
---@param path string
---@param pattern? string
---@param recursive? boolean
---@return List<string>
function Directory.GetDirectories(path, pattern, recursive) end

---Easing curves of tweens.
---@enum Ease
Ease = {
  Linear = 0,  -- Even speed throughout.
  InSine = 1,  -- Starts slowly, a sine quarter.
  OutSine = 2,  -- Ends slowly, a sine quarter.
  InOutSine = 3,  -- Slow at both ends, a sine half.
  InQuad = 4,  -- Starts slowly, square of time.
  OutQuad = 5,  -- Ends slowly, square of time (the default).
  InOutQuad = 6,  -- Slow at both ends, square of time.
  InCubic = 7,  -- Starts slowly, cube of time.
  OutCubic = 8,  -- Ends slowly, cube of time.
  InOutCubic = 9,  -- Slow at both ends, cube of time.
  InQuart = 10,  -- Starts slowly, fourth power of time.
  OutQuart = 11,  -- Ends slowly, fourth power of time.
  InOutQuart = 12,  -- Slow at both ends, fourth power of time.
  InQuint = 13,  -- Starts slowly, fifth power of time.
  OutQuint = 14,  -- Ends slowly, fifth power of time.
  InOutQuint = 15,  -- Slow at both ends, fifth power of time.
  InExpo = 16,  -- Starts very slowly, exponential.
  OutExpo = 17,  -- Ends very slowly, exponential.
  InOutExpo = 18,  -- Very slow at both ends, exponential.
  InCirc = 19,  -- Starts slowly, a circle's quarter.
  OutCirc = 20,  -- Ends slowly, a circle's quarter.
  InOutCirc = 21,  -- Slow at both ends, circular.
  InBack = 22,  -- Pulls back before the start, then goes.
  OutBack = 23,  -- Overshoots the end and comes back.
  InOutBack = 24,  -- Pulls back at the start and overshoots the end.
  InElastic = 25,  -- Wobbles with growing swings into the start.
  OutElastic = 26,  -- Springs past the end and wobbles to rest.
  InOutElastic = 27,  -- Wobbles at both ends.
  InBounce = 28,  -- Bounces at the start.
  OutBounce = 29,  -- Bounces to rest at the end.
  InOutBounce = 30,  -- Bounces at both ends.
}

---The script cipher: RCX under the build's script password, as URL-safe Base64.
---@class EncryptionCreator
EncryptionCreator = {}

---Enciphers a non-empty text into URL-safe Base64.
---@param whiteStr string
---@return string
function EncryptionCreator.GetEncryptBytes(whiteStr) end

---Deciphers URL-safe (or standard) Base64 back into the UTF-8 text.
---@param secretStr string
---@return string
function EncryptionCreator.DeEncryptCode(secretStr) end

---Why an init or a login failed.
---@class ErrorMsg
---@field errMsg string what went wrong
ErrorMsg = {}

---An empty message.
---@return ErrorMsg
function ErrorMsg.New() end

---Whole files: a relative path is inside the data directory; writes stay in it, reads may also use the package.
---@class File
File = {}

---The file's bytes as a string.
---@param path string
---@return string
function File.ReadAllText(path) end

---The file's bytes (a byte string).
---@param path string
---@return string
function File.ReadAllBytes(path) end

---Replaces the file with the text, whole or not at all (folders are made).
---@param path string
---@param text string
function File.WriteAllText(path, text) end

---Replaces the file with the bytes, whole or not at all.
---@param path string
---@param bytes string
function File.WriteAllBytes(path, bytes) end

---Adds the text at the end of the file (made when missing).
---@param path string
---@param text string
function File.AppendAllText(path, text) end

---Whether a file (not a folder) is there.
---@param path string
---@return boolean
function File.Exists(path) end

---Removes a file; a missing one is no error.
---@param path string
function File.Delete(path) end

---Copies a file; an existing target is an error unless overwrite is true.
---@param from string
---@param to string
---@param overwrite? boolean
function File.Copy(from, to, overwrite) end

---Moves a file inside the data directory; the target must not exist.
---@param from string
---@param to string
function File.Move(from, to) end

---Existence, kind, size and time of a path.
---@param path string
---@return FileAttributes
function File.GetAttributes(path) end

---What File.GetAttributes tells about a path.
---@class FileAttributes
---@field exists boolean Whether anything is there. (read-only)
---@field isDirectory boolean Whether it is a folder. (read-only)
---@field isReadOnly boolean Whether nobody may write it. (read-only)
---@field isHidden boolean Whether its name starts with a dot. (read-only)
---@field size number Bytes of a file; 0 for a folder. (read-only)
---@field lastWriteTime number When it was last written, in seconds since 1970 (UTC). (read-only)
FileAttributes = {}

---Sends a web request's body into a file of the data directory.
---@class FileDownloadHandler
---@field path string The file the body goes to. (read-only)
---@field resume boolean Continue the partial file an earlier attempt left.
---@field keepPartial boolean Keep the partial file when the transfer breaks off, for a later resume.
FileDownloadHandler = {}

---FileDownloadHandler.New(path): the file appears whole once the request succeeds.
---@param path string
---@return FileDownloadHandler
function FileDownloadHandler.New(path) end

---The scene camera's fit to the design size, and the visible world size.
---@class GameCamera: Component
---@field Instance GameCamera The camera service. (read-only)
---@field devWidth number The design width in world units. (read-only)
---@field devHeight number The design height in world units. (read-only)
GameCamera = {}

---The main camera's visible width and height in world units.
---@return Vec2
function GameCamera:GetScreenSize() end

---The scripts' TCP connection to the game server, a service reached as GameClient.Instance.
---@class GameClient: Component
---@field Instance GameClient The one game client. (read-only)
---@field _executeOnMainThread MainThreadQueue The queue of actions the next fixed-rate step runs. (read-only)
GameClient = {}

---Handler type function(): the connection is up. Returns its function argument.
---@param callback function
---@return function
function GameClient.ConnectStateConnected(callback) end

---Handler type function(): the connection ended or failed. Returns its function argument.
---@param callback function
---@return function
function GameClient.ConnectStateDisconnected(callback) end

---Handler type function(messageId, sessionId, retId, retMessage): one server message, the body a byte string. Returns its function argument.
---@param callback function
---@return function
function GameClient.ReceiveMessageCallBack(callback) end

---Stores host, port, connect time-out (s), send and receive time-outs (ms); bufferSize is not used.
---@param host string
---@param port integer
---@param bufferSize integer
---@param connectTimeOut integer
---@param sendTimeOut integer
---@param reciveTimeOut integer
function GameClient:SetConfigs(host, port, bufferSize, connectTimeOut, sendTimeOut, reciveTimeOut) end

---Stores the connected, disconnected and message handlers (nil: not called).
---@param connectStateConnected function
---@param connectStateDisconnected function
---@param receiveMessageCallBack function
function GameClient:SetCallbacks(connectStateConnected, connectStateDisconnected, receiveMessageCallBack) end

---Connects unless connected; the connected or disconnected handler reports how it went.
function GameClient:SendConnect() end

---Frames a message (16-bit id, 64-bit user id, 32-bit session id, byte string body) and sends it.
---@param messageId integer
---@param userId integer
---@param sessionId integer
---@param msgBytes string
function GameClient:Send(messageId, userId, sessionId, msgBytes) end

---Sends a byte string that is a finished frame, as it is.
---@param bytes string
function GameClient:SendMessage(bytes) end

---True when the socket worker has a connection that is up.
---@return boolean
function GameClient:IsConnected() end

---True when the connection is up and the peer has not closed it; false without a worker.
---@return boolean
function GameClient:IsConnectionValide() end

---Closes the connection for good; the disconnected handler runs at the next fixed-rate step.
function GameClient:OnRemove() end

---Reports the connection up: the connected handler runs at the next fixed-rate step.
function GameClient:OnConnect() end

---Reports the connection down: the disconnected handler runs at the next fixed-rate step.
function GameClient:OnDisConnect() end

---Hands a received frame (the bytes after the length field) to the message handler at the next fixed-rate step; an error below 10 bytes.
---@param frame string
function GameClient:DispatchProto(frame) end

---The hotfix server's answer.
---@class GameHotfixConfig
---@field CSharpHotfix string enciphered Lua source the boot scene runs; empty: none
---@field LuaHotfix string text handed unchanged to the game scripts
GameHotfixConfig = {}

---An answer with both texts empty.
---@return GameHotfixConfig
function GameHotfixConfig.New() end

---The UI loader that shows images from asset bundles ("Assets.GameRes." + address).
---@class GameLoader: UILoader
---@field loadPath string The asset path of its current request. (read-only)
GameLoader = {}

---Ends its download-over subscription, drops its wrappers and disposes it.
function GameLoader:Dispose() end

---The player's role as the game reports it to the channel.
---@class GameRoleInfo
---@field serverName string the game server's name
---@field serverId string the game server's id
---@field gameRoleName string the role's name
---@field gameRoleID string the role's id
---@field gameRoleBalance string the role's balance of paid currency
---@field vipLevel string the role's VIP level
---@field gameRoleLevel string the role's level
---@field partyName string the role's guild
---@field roleCreateTime string when the role was made
---@field gameRoleGender string the role's gender
---@field gameRolePower string the role's fighting power
---@field partyId string the guild's id
---@field professionId string the role's class id
---@field profession string the role's class
---@field partyRoleId string the role's rank id in the guild
---@field partyRoleName string the role's rank in the guild
---@field friendlist string the role's friends
GameRoleInfo = {}

---An empty role.
---@return GameRoleInfo
function GameRoleInfo.New() end

---A UI window whose steps are its Lua node's (IGameWindowNode).
---@class GameWindow: UIContainer
---@field gameWindowNode any The Lua table that implements its steps.
---@field contentPane UIContainer? The UIContainer it shows, as its one child; nil takes it out.
---@field isShowing boolean Whether it is on the screen. (read-only)
GameWindow = {}

---GameWindow.New(node): a window driven by a table implementing IGameWindowNode.
---@param node IGameWindowNode
---@return GameWindow
function GameWindow.New(node) end

---Shows it: its node's onInitOfWindow the first time, then doShowAnimationOfWindow.
function GameWindow:Show() end

---While showing: its node's hide.
function GameWindow:Hide() end

---Takes it off the screen now.
function GameWindow:HideImmediately() end

---The scripts' HTTP helper: GET and JSON PUT with a 5-second time-out.
---@class HttpProxy: Component
---@field Instance HttpProxy The one HTTP helper. (read-only)
HttpProxy = {}

---GETs an http(s) URL; callBack(true, body) or callBack(false, error) in a later frame; callBack may be nil.
---@param url string
---@param callBack? function
function HttpProxy:Request(url, callBack) end

---PUTs a JSON text to an http(s) URL; callBack(true, body) or callBack(false, error); callBack may be nil.
---@param url string
---@param str string
---@param callBack? function
function HttpProxy:Put(url, str, callBack) end

---What a game window's Lua table implements: a node's life cycle and the window's steps.
---@class IGameWindowNode
---@field awake fun(self: IGameWindowNode) As an ILuaNode: the node is made (optional).
---@field start fun(self: IGameWindowNode) As an ILuaNode: before the node's first frame (optional).
---@field update fun(self: IGameWindowNode) As an ILuaNode: every frame (optional).
---@field ondestroy fun(self: IGameWindowNode) As an ILuaNode: the node goes (optional).
---@field onInitOfWindow fun(self: IGameWindowNode) The window's first show: build its content.
---@field doShowAnimationOfWindow fun(self: IGameWindowNode) Every show: play the show animation.
---@field hide fun(self: IGameWindowNode) A hide: play the hide animation, then take the window off (window:HideImmediately()).

---A table driven by a LuaScript: awake, start, update, ondestroy (each optional).
---@class ILuaNode
---@field awake fun(self: ILuaNode) Once, when the component is created.
---@field start fun(self: ILuaNode) Once, on the component's first frame.
---@field update fun(self: ILuaNode) Every frame.
---@field ondestroy fun(self: ILuaNode) Once, when the component is destroyed.

---Image files to textures and textures to PNG files.
---@class ImageConversion
ImageConversion = {}

---The texture of PNG or JPEG bytes; an error when they are no image.
---@param bytes string
---@param name? string
---@return Texture
function ImageConversion.LoadImage(bytes, name) end

---The PNG file of a decoded texture's pixels (a byte string).
---@param texture Texture
---@return string
function ImageConversion.EncodeToPNG(texture) end

---Fetches batches of remote images and keeps them in the data directory.
---@class ImageDownloader: Component
---@field Instance ImageDownloader The one image downloader. (read-only)
---@field LoadTask any The class ImageDownloader.LoadTask. (read-only)
---@field OverTask any The class ImageDownloader.OverTask. (read-only)
---@field downloadTaskList List<LoadTask> The batch's tasks, in the order added.
---@field beenLoadedDic any Titles started (a copy; assign a table to replace it).
---@field failedDic any Failed attempts per title (a copy; assign a table to replace it).
---@field beenloadedImgs List<OverTask> The images available so far, in the order they became available.
---@field maxDownloadNum integer Fetches started at once when a batch starts (5).
ImageDownloader = {}

---success(images) once a batch is complete, failed() when it cannot be; key names the batch in the settings.
---@param successCallBack function
---@param failedCallBack function
---@param downloadKey string
function ImageDownloader:SetDownloadCallBacks(successCallBack, failedCallBack, downloadKey) end

---Starts a new, empty batch.
function ImageDownloader:ClearTasks() end

---Adds an ImageDownloader.LoadTask to the batch.
---@param loadTask LoadTask
function ImageDownloader:AddDownloadTask(loadTask) end

---Starts the batch: cached images from disk, the others fetched.
function ImageDownloader:StartDownLoad() end

---Keys, mouse buttons and the pointer in the current frame.
---@class Input
---@field anyKey boolean Whether some key or button is held. (read-only)
---@field anyKeyDown boolean Whether some key or button went down in this frame. (read-only)
---@field mousePosition Vec2 The pointer in screen pixels from the bottom left. (read-only)
Input = {}

---Whether the key is held in this frame.
---@param key KeyCode
---@return boolean
function Input.GetKey(key) end

---Whether the key went down in this frame.
---@param key KeyCode
---@return boolean
function Input.GetKeyDown(key) end

---Whether the key came up in this frame.
---@param key KeyCode
---@return boolean
function Input.GetKeyUp(key) end

---Whether mouse button 0 (left), 1 (right) or 2 (middle) is held.
---@param button integer
---@return boolean
function Input.GetMouseButton(button) end

---Whether the mouse button went down in this frame.
---@param button integer
---@return boolean
function Input.GetMouseButtonDown(button) end

---Whether the mouse button came up in this frame.
---@param button integer
---@return boolean
function Input.GetMouseButtonUp(button) end

---JSON text to Lua values and back; null is Json.null.
---@class Json
---@field null any The value JSON null reads as, and writes as null. (read-only)
Json = {}

---The value of a JSON text (objects and arrays as tables); an error names the byte where it breaks.
---@param text string
---@return any
function Json.Decode(text) end

---The JSON text of a value (compact, or indented by 2 with pretty true); an error names what cannot be written.
---@param value any
---@param pretty? boolean
---@return string
function Json.Encode(value, pretty) end

---Keys and mouse buttons: printable keys are their ASCII codes (letters lower case).
---@enum KeyCode
KeyCode = {
  None = 0,  -- no key
  Backspace = 8,  -- the backspace key
  Tab = 9,  -- the tab key
  Return = 13,  -- the return (enter) key
  Escape = 27,  -- the escape key: a phone's back key
  Space = 32,  -- the space bar
  Alpha0 = 48,  -- the 0 key of the main row
  Alpha1 = 49,  -- the 1 key of the main row
  Alpha2 = 50,  -- the 2 key of the main row
  Alpha3 = 51,  -- the 3 key of the main row
  Alpha4 = 52,  -- the 4 key of the main row
  Alpha5 = 53,  -- the 5 key of the main row
  Alpha6 = 54,  -- the 6 key of the main row
  Alpha7 = 55,  -- the 7 key of the main row
  Alpha8 = 56,  -- the 8 key of the main row
  Alpha9 = 57,  -- the 9 key of the main row
  A = 97,  -- the A key
  B = 98,  -- the B key
  C = 99,  -- the C key
  D = 100,  -- the D key
  E = 101,  -- the E key
  F = 102,  -- the F key
  G = 103,  -- the G key
  H = 104,  -- the H key
  I = 105,  -- the I key
  J = 106,  -- the J key
  K = 107,  -- the K key
  L = 108,  -- the L key
  M = 109,  -- the M key
  N = 110,  -- the N key
  O = 111,  -- the O key
  P = 112,  -- the P key
  Q = 113,  -- the Q key
  R = 114,  -- the R key
  S = 115,  -- the S key
  T = 116,  -- the T key
  U = 117,  -- the U key
  V = 118,  -- the V key
  W = 119,  -- the W key
  X = 120,  -- the X key
  Y = 121,  -- the Y key
  Z = 122,  -- the Z key
  Delete = 127,  -- the delete key
  UpArrow = 256,  -- the up arrow
  DownArrow = 257,  -- the down arrow
  LeftArrow = 258,  -- the left arrow
  RightArrow = 259,  -- the right arrow
  Home = 260,  -- the home key
  End = 261,  -- the end key
  PageUp = 262,  -- the page up key
  PageDown = 263,  -- the page down key
  Insert = 264,  -- the insert key
  LeftShift = 265,  -- the left shift key
  RightShift = 266,  -- the right shift key
  LeftControl = 267,  -- the left control key
  RightControl = 268,  -- the right control key
  LeftAlt = 269,  -- the left alt key
  RightAlt = 270,  -- the right alt key
  F1 = 290,  -- function key 1
  F2 = 291,  -- function key 2
  F3 = 292,  -- function key 3
  F4 = 293,  -- function key 4
  F5 = 294,  -- function key 5
  F6 = 295,  -- function key 6
  F7 = 296,  -- function key 7
  F8 = 297,  -- function key 8
  F9 = 298,  -- function key 9
  F10 = 299,  -- function key 10
  F11 = 300,  -- function key 11
  F12 = 301,  -- function key 12
  Mouse0 = 330,  -- the left mouse button
  Mouse1 = 331,  -- the right mouse button
  Mouse2 = 332,  -- the middle mouse button
}

---The engine log: info, warning and error lines.
---@class Log
Log = {}

---Writes an info line.
---@param message string
function Log.Info(message) end

---Writes a warning line.
---@param message string
function Log.Warning(message) end

---Writes an error line.
---@param message string
function Log.Error(message) end

---How a looping tween runs its loops.
---@enum LoopType
LoopType = {
  Restart = 0,  -- Every loop runs from start to end.
  Yoyo = 1,  -- Odd loops run back from end to start.
}

---The game's Lua environment.
---@class LuaEnv
---@field Global table The global table. (read-only)
---@field MemoryInUse integer Bytes in use by Lua. (read-only)
LuaEnv = {}

---One incremental garbage-collection step.
function LuaEnv:GcStep() end

---A full garbage collection.
function LuaEnv:FullGc() end

---The component that hosts the game's scripts, on the scene object "LuaObject".
---@class LuaInstance: Component
---@field luaScript string Module name of the entry script.
---@field serverListUrl string Server list URL from the version check.
---@field version string Installed version of the game files.
---@field isHexie boolean The version server chose the hexie look.
---@field platformId string Platform id of the package.
---@field originalVersion string Version of the package itself.
---@field serverGroup string Server group from the version check.
---@field sdkSystem SDKSystem Channel SDK family.
---@field host string Game server host.
---@field language string Language code as decimal text.
---@field noticeUrl string Notice page URL.
---@field port string Game server port as text.
---@field isRelease boolean Release build flag.
---@field luaHotfix string The script hotfix text of the hotfix check, or empty.
---@field onLoginAssetsLoaded function The boot scene's teardown, run once by DoLoginOver.
---@field fitScreen integer UI fit mode as an integer (2: fit the width, centred).
---@field designWidth integer Design width in pixels.
---@field designHeight integer Design height in pixels.
---@field laterUpdateList List<ManifestConfig> The files still deferred to in-game download (ManifestConfig).
---@field downloadUrl string Base URL of the downloadable files.
---@field abMode boolean Assets come from asset bundles.
---@field luaEnv LuaEnv The game's Lua environment, or nil. (read-only)
LuaInstance = {}

---Ends the boot screen: runs the boot scene's teardown once.
function LuaInstance:DoLoginOver() end

---A full garbage collection of the Lua environment.
function LuaInstance:GCLua() end

---Starts the boot flow again with a fresh boot scene and a fresh Lua environment.
function LuaInstance:BackToVersionCheck() end

---A per-object component that runs its own Lua table.
---@class LuaScript: Component
---@field luaPath string Module name of the script; set before the component is created.
---@field iLuaNode any The target as the component drives it through ILuaNode, or nil. (read-only)
LuaScript = {}

---The table the module returned, or nil.
---@return table
function LuaScript:getLuaTarget() end

---Actions waiting for the main thread; any thread adds, the fixed-rate step runs them.
---@class MainThreadQueue
---@field Count integer Actions waiting. (read-only)
MainThreadQueue = {}

---Adds an action (a function without arguments) to run at the next fixed-rate step.
---@param action function
function MainThreadQueue:Enqueue(action) end

---Drops every waiting action.
function MainThreadQueue:Clear() end

---One downloadable file of a game version.
---@class ManifestConfig
---@field path string path relative to the resource base URL and the persistent data directory
---@field size integer file size in bytes
---@field md5 string MD5 digest of the file, compared as text
---@field packToPackage boolean true: needed before the game starts
ManifestConfig = {}

---An entry with no path, size 0, no md5, not needed before the game starts.
---@return ManifestConfig
function ManifestConfig.New() end

---True when path and md5 are equal; size and packToPackage do not count.
---@param other ManifestConfig
---@return boolean
function ManifestConfig:Equals(other) end

---Alike for entries that are equal by Equals.
---@return integer
function ManifestConfig:GetHashCode() end

---A shader and the named colours, numbers and vectors it draws with.
---@class Material: Object
---@field shader Shader The shader it draws with, or nil.
---@field color Color The main colour (_Color), white when never set.
---@field mainTextureOffset Vec2 The main texture's (_MainTex) offset, in whole textures; (0, 0) when never set.
---@field mainTextureScale Vec2 The main texture's (_MainTex) tiling; (1, 1) when never set.
Material = {}

---Material.New(shader): a new material with no properties set; the shader may be nil or left out.
---@param shader? Shader
---@return Material
function Material.New(shader) end

---The colour property of that name (white when never set).
---@param property string
---@return Color
function Material:GetColor(property) end

---SetColor(name, colour): sets a colour property.
---@param property string
---@param color Color
function Material:SetColor(property, color) end

---Whether the colour property of that name was ever set.
---@param property string
---@return boolean
function Material:HasColor(property) end

---The number property of that name (0 when never set).
---@param property string
---@return number
function Material:GetFloat(property) end

---SetFloat(name, number): sets a number property.
---@param property string
---@param value number
function Material:SetFloat(property, value) end

---The vector property of that name ((0, 0, 0, 0) when never set).
---@param property string
---@return Vec4
function Material:GetVector(property) end

---SetVector(name, Vec4): sets a vector property.
---@param property string
---@param value Vec4
function Material:SetVector(property, value) end

---The offset of the texture property of that name ((0, 0) when never set).
---@param property string
---@return Vec2
function Material:GetTextureOffset(property) end

---SetTextureOffset(name, Vec2): sets a texture property's offset.
---@param property string
---@param value Vec2
function Material:SetTextureOffset(property, value) end

---The tiling of the texture property of that name ((1, 1) when never set).
---@param property string
---@return Vec2
function Material:GetTextureScale(property) end

---SetTextureScale(name, Vec2): sets a texture property's tiling.
---@param property string
---@param value Vec2
function Material:SetTextureScale(property, value) end

---How the device reaches the internet.
---@enum NetworkReachability
NetworkReachability = {
  NotReachable = 0,  -- no connection
  ViaCarrierDataNetwork = 1,  -- through the mobile network
  ViaLocalAreaNetwork = 2,  -- through Wi-Fi or a cable
}

---The base of every engine object: a name, an id and a destroyed state.
---@class Object
---@field name string Its name.
---@field instanceId integer Unique for the run, never reused. (read-only)
---@field typeName string Its type's name ("SceneObject", "Texture", ...). (read-only)
Object = {}

---Destroys an object (a scene object with its components and children) at the end of the frame; nil or destroyed: nothing.
---@param object Object
function Object.Destroy(object) end

---True once the object has been destroyed (never raises).
---@return boolean
function Object:IsNull() end

---An order the game hands to the channel for payment.
---@class OrderInfo
---@field goodsID string the goods' id in the channel's shop
---@field goodsName string the goods' name
---@field goodsDesc string the goods' description
---@field quantifier string the unit the goods are counted in
---@field cpOrderID string the game's own order id
---@field callbackUrl string where the channel reports the payment to the game's server
---@field extrasParams string text handed back unchanged with the result
---@field currency string the currency of price and amount
---@field price number the price of one unit
---@field amount number the sum to pay
---@field count integer the number of units
OrderInfo = {}

---An empty order.
---@return OrderInfo
function OrderInfo.New() end

---The boot scene's component.
---@class PatchScene: Component
PatchScene = {}

---Loads the bundle archive of that name from the streaming assets, held by the script; nil (and an error line) when it fails.
---@param bundleName string
---@return BundleArchive?
function PatchScene:LoadLocalAB(bundleName) end

---Path names; nothing here touches the file system.
---@class Path
---@field DirectorySeparatorChar string The separator of path parts.
Path = {}

---a and b joined by a separator (b alone when it is absolute).
---@param a string
---@param b string
---@return string
function Path.Combine(a, b) end

---The last part of a path.
---@param path string
---@return string
function Path.GetFileName(path) end

---The last part without its extension.
---@param path string
---@return string
function Path.GetFileNameWithoutExtension(path) end

---The extension with its dot, or "".
---@param path string
---@return string
function Path.GetExtension(path) end

---Everything before the last part.
---@param path string
---@return string
function Path.GetDirectoryName(path) end

---The path with another extension ("" removes it).
---@param path string
---@param extension string
---@return string
function Path.ChangeExtension(path, extension) end

---Whether the last part has an extension.
---@param path string
---@return boolean
function Path.HasExtension(path) end

---Whether the path is absolute.
---@param path string
---@return boolean
function Path.IsPathRooted(path) end

---The absolute, normalised path; a relative one is taken inside the data directory.
---@param path string
---@return string
function Path.GetFullPath(path) end

---The outcome of a payment.
---@class PayResult
---@field orderId string the channel's order id
---@field cpOrderId string the game's own order id
---@field extraParam string the order's extrasParams, unchanged
PayResult = {}

---An empty result.
---@return PayResult
function PayResult.New() end

---Where the game runs.
---@enum PlatformKind
PlatformKind = {
  Device = 0,  -- a phone: scripts are read enciphered from the data directory
  Editor = 1,  -- the editor: scripts are read as plain files of the package
}

---A rotation as a unit quaternion (x, y, z, w).
---@class Quaternion
---@field x number The x part.
---@field y number The y part.
---@field z number The z part.
---@field w number The w part.
---@field eulerAngles Vec3 The same rotation as Euler angles in degrees (z, then x, then y), each in 0..360.
---@field normalized Quaternion The rotation with length 1. (read-only)
---@field identity Quaternion No rotation, a new value each time. (read-only)
---@operator mul(Quaternion): Quaternion
---@operator mul(Vec3): Vec3
Quaternion = {}

---Quaternion.New(): no rotation.
---@return Quaternion
---@overload fun(x: number, y: number, z: number, w: number): Quaternion
function Quaternion.New() end

---The rotation by Euler angles in degrees, applied z, then x, then y.
---@param x number
---@param y number
---@param z number
---@return Quaternion
---@overload fun(euler: Vec3): Quaternion
function Quaternion.Euler(x, y, z) end

---The rotation by degrees about an axis (none for a zero axis).
---@param degrees number
---@param axis Vec3
---@return Quaternion
function Quaternion.AngleAxis(degrees, axis) end

---The rotation that undoes q.
---@param rotation Quaternion
---@return Quaternion
function Quaternion.Inverse(rotation) end

---The dot product.
---@param a Quaternion
---@param b Quaternion
---@return number
function Quaternion.Dot(a, b) end

---The angle between two rotations in degrees, 0..180.
---@param a Quaternion
---@param b Quaternion
---@return number
function Quaternion.Angle(a, b) end

---The rotation t of the way from a to b along the shortest arc, t clamped to 0..1.
---@param a Quaternion
---@param b Quaternion
---@param t number
---@return Quaternion
function Quaternion.Slerp(a, b, t) end

---The engine's null test.
---@class QueltEngineObjectExtention
QueltEngineObjectExtention = {}

---True for nil and for an engine object that has been destroyed.
---@param object Object
---@return boolean
function QueltEngineObjectExtention.IsNull(object) end

---The bridge between the channel SDK and the scripts; a component.
---@class QuickSdkProxy: Component
QuickSdkProxy = {}

---A new bridge on a new scene object "QuickSdkProxy"; it registers with the SDK on its first frame.
---@return QuickSdkProxy
function QuickSdkProxy.New() end

---The ten script callbacks: init success, init failed, login success, login failed, switch account, log out, pay success, pay cancel, pay failed, exit confirmation; any may be nil.
---@param initSuccessCb function
---@param initFailedCb function
---@param loginSuccessCb function
---@param loginFailedCb function
---@param switchAccountCb function
---@param onLogOutCb function
---@param paySuccessCb function
---@param payCancelCb function
---@param payFailedCb function
---@param exitCb function
function QuickSdkProxy:SetLuaCallBacks(initSuccessCb, initFailedCb, loginSuccessCb, loginFailedCb, switchAccountCb, onLogOutCb, paySuccessCb, payCancelCb, payFailedCb, exitCb) end

---Initialises the channel SDK.
function QuickSdkProxy:DoInit() end

---Opens the channel's login.
function QuickSdkProxy:DoLogin() end

---Logs the account out.
function QuickSdkProxy:DoLogOut() end

---Pays an OrderInfo for a GameRoleInfo.
---@param orderInfo OrderInfo
---@param roleInfo GameRoleInfo
function QuickSdkProxy:DoPay(orderInfo, roleInfo) end

---Reports a new role.
---@param roleInfo GameRoleInfo
function QuickSdkProxy:DoCreateRole(roleInfo) end

---Reports that a role entered the game.
---@param roleInfo GameRoleInfo
function QuickSdkProxy:DoEnterGame(roleInfo) end

---Reports a role's new level, without a log line.
---@param roleInfo GameRoleInfo
function QuickSdkProxy:DoLevelUp(roleInfo) end

---Reports a changed role.
---@param roleInfo GameRoleInfo
function QuickSdkProxy:DoUpdateRoleInfo(roleInfo) end

---Shows the channel's exit dialog.
function QuickSdkProxy:DoExit() end

---The channel's type number.
---@return integer
function QuickSdkProxy:GetChannelType() end

---The logged-in account's uid.
---@return string
function QuickSdkProxy:GetUserId() end

---A value of the channel's configuration.
---@param key string
---@return string
function QuickSdkProxy:GetConfigValue(key) end

---Opens a URL through the channel.
---@param url string
function QuickSdkProxy:OpenURL(url) end

---True after a successful init, false after a failed one.
---@return boolean
function QuickSdkProxy:GetIsInited() end

---The ChannelSdk object itself.
---@return ChannelSdk
function QuickSdkProxy:GetQuikInstance() end

---The SDK's init succeeded.
function QuickSdkProxy:onInitSuccess() end

---The SDK's init failed, with an ErrorMsg.
---@param message ErrorMsg
function QuickSdkProxy:onInitFailed(message) end

---A login succeeded, with the UserInfo.
---@param userInfo UserInfo
function QuickSdkProxy:onLoginSuccess(userInfo) end

---A login failed, with an ErrorMsg.
---@param errMsg ErrorMsg
function QuickSdkProxy:onLoginFailed(errMsg) end

---The player switched accounts, with the UserInfo.
---@param userInfo UserInfo
function QuickSdkProxy:onSwitchAccountSuccess(userInfo) end

---The account logged out.
function QuickSdkProxy:onLogoutSuccess() end

---A generic success of the SDK; only logged.
---@param infos string
function QuickSdkProxy:onSucceed(infos) end

---A generic failure of the SDK; only logged.
---@param message string
function QuickSdkProxy:onFailed(message) end

---A payment succeeded, with its PayResult.
---@param payResult PayResult
function QuickSdkProxy:onPaySuccess(payResult) end

---A payment failed, with its PayResult.
---@param payResult PayResult
function QuickSdkProxy:onPayFailed(payResult) end

---A payment was cancelled, with its PayResult.
---@param payResult PayResult
function QuickSdkProxy:onPayCancel(payResult) end

---The player left through the channel's exit dialog: the game quits.
function QuickSdkProxy:onExitSuccess() end

---The player agreed to the privacy terms; only logged.
function QuickSdkProxy:onPrivaceAgree() end

---The player refused the privacy terms; only logged.
function QuickSdkProxy:onPrivaceRefuse() end

---A subscription purchase; does nothing.
---@param _skuId string
---@param _qkOrderId string
function QuickSdkProxy:onSubsSkuCallback(_skuId, _qkOrderId) end

---RSA with PKCS #1 v1.5 padding under the keys of the build settings.
---@class RSAHelper
RSAHelper = {}

---Enciphers a text of at most 117 UTF-8 bytes for the server: 128 bytes.
---@param content string
---@return string
function RSAHelper.RSAEncrypt(content) end

---Deciphers bytes the server enciphered for this client into UTF-8 text.
---@param content string
---@return string
function RSAHelper.RSADecrypt(content) end

---Random numbers from the engine's generator.
---@class Random
---@field value number A number in 0..1, both ends included. (read-only)
Random = {}

---With two integers: an integer from min up to max - 1 (min when max <= min).
---@param min integer
---@param max integer
---@return integer
---@overload fun(min: number, max: number): number
function Random.Range(min, max) end

---Seeds the generator: the same seed gives the same numbers again.
---@param seed integer
function Random.InitState(seed) end

---A half line: an origin and a direction of length 1.
---@class Ray
---@field origin Vec3 Where it starts.
---@field direction Vec3 Where it goes, length 1 (normalised when set).
Ray = {}

---Ray.New(): from the origin along +z.
---@return Ray
---@overload fun(origin: Vec3, direction: Vec3): Ray
function Ray.New() end

---The point at a distance along it.
---@param distance number
---@return Vec3
function Ray:GetPoint(distance) end

---Finds, reads and deciphers the game's script files.
---@class ReadLuaHelper
ReadLuaHelper = {}

---The Lua source of a module (dotted name), or nil when it has no file.
---@param fileName string
---@return string?
function ReadLuaHelper.GetStrFromFile(fileName) end

---The address prefix of files inside the package: "<data path>!/assets/".
---@return string
function ReadLuaHelper.getStreamingPath() end

---A rectangle from its lower left corner (x, y) with a width and a height.
---@class Rect
---@field x number Left.
---@field y number Bottom.
---@field width number Width.
---@field height number Height.
---@field xMin number Left edge. (read-only)
---@field yMin number Bottom edge. (read-only)
---@field xMax number Right edge. (read-only)
---@field yMax number Top edge. (read-only)
---@field center Vec2 The middle point. (read-only)
---@field size Vec2 Width and height. (read-only)
Rect = {}

---Rect.New(): all 0.
---@return Rect
---@overload fun(x: number, y: number, w: number, h: number): Rect
function Rect.New() end

---Whether a point lies inside or on the edge.
---@param point Vec2
---@return boolean
function Rect:Contains(point) end

---Whether two rectangles share an area.
---@param other Rect
---@return boolean
function Rect:Overlaps(other) end

---A texture that something renders into (a video player's target).
---@class RenderTexture: Texture
---@field depth integer Bits of its depth buffer. (read-only)
RenderTexture = {}

---RenderTexture.New(width, height, depth).
---@param width integer
---@param height integer
---@param depth integer
---@return RenderTexture
function RenderTexture.New(width, height, depth) end

---The built-in resources of the package, by path without extension.
---@class Resources
Resources = {}

---A picture (".png", then ".jpg"), or nil.
---@param path string
---@return Texture
function Resources.LoadTexture(path) end

---A sprite of a whole picture with its pivot in the centre, or nil.
---@param path string
---@return Sprite
function Resources.LoadSprite(path) end

---A text file (".txt", ".json", ".bytes", ".xml", then as given), or nil.
---@param path string
---@return TextAsset
function Resources.LoadTextAsset(path) end

---Whether a file (with its extension) is among the resources.
---@param file string
---@return boolean
function Resources.Exists(file) end

---A sound (".wav" or its ".audio.json" sidecar), or nil.
---@param path string
---@return AudioClip
function Resources.LoadAudioClip(path) end

---A video (its ".video.json" sidecar), or nil.
---@param path string
---@return VideoClip
function Resources.LoadVideoClip(path) end

---How a rotation tween turns towards Euler angles.
---@enum RotateMode
RotateMode = {
  Fast = 0,  -- The shortest way to the end orientation.
  FastBeyond360 = 1,  -- Each angle from its start to its end value, whole turns included.
  WorldAxisAdd = 2,  -- Turned on top of the start, about the parent's axes.
  LocalAxisAdd = 3,  -- Turned on top of the start, about the object's own axes.
}

---The channel SDK family of the package.
---@enum SDKSystem
SDKSystem = {
  CUSTOM = 0,  -- a custom channel SDK
  YIJIE = 1,  -- the YiJie channel SDK
  TENCENT = 2,  -- the Tencent channel SDK
  OTHER = 3,  -- another channel SDK
  QUICK = 4,  -- the QuickSDK channel SDK
  GOOGLE = 5,  -- the Google channel SDK
  QUANMING = 6,  -- the QuanMing channel SDK
  BTARD = 7,  -- the BTARD channel SDK
  XIAO7 = 8,  -- the Xiao7 channel SDK
}

---An object in the scene: a hierarchy, a placement and components.
---@class SceneObject: Object
---@field activeSelf boolean Its own active flag. (read-only)
---@field activeInHierarchy boolean Active itself and every parent active. (read-only)
---@field layer integer Its layer number.
---@field transform Transform Its placement relative to its parent (a live view). (read-only)
---@field position Vec3 World position: the local positions of it and its parents added up.
---@field rotation Quaternion World rotation: its parents' local rotations composed with its own (set: stored as local).
---@field eulerAngles Vec3 World rotation as Euler angles in degrees, each read back in [0, 360).
---@field parent SceneObject Its parent, or nil for a root object.
---@field childCount integer How many children it has. (read-only)
---@field children List<SceneObject> Its children, as a list made now. (read-only)
---@field components List<Component> Its live components, as a list made now. (read-only)
---@field keptAcrossLoads boolean Whether it is kept when the scene is replaced. (read-only)
SceneObject = {}

---SceneObject.New(name): a new active root object.
---@param name string
---@return SceneObject
function SceneObject.New(name) end

---An active root object by name, or by "root/child/..." path; nil when there is none.
---@param path string
---@return SceneObject
function SceneObject.Find(path) end

---Activates or deactivates it (components get their enable and disable calls).
---@param active boolean
function SceneObject:SetActive(active) end

---Moves it under another object (nil: to the root); never under its own descendant.
---@param parent SceneObject
function SceneObject:SetParent(parent) end

---The child at an index from 1 to childCount; an error outside.
---@param index integer
---@return SceneObject
function SceneObject:GetChild(index) end

---A direct child by name, or nil.
---@param name string
---@return SceneObject
function SceneObject:FindChild(name) end

---The object at a "child/grandchild/..." path below it, or nil.
---@param path string
---@return SceneObject
function SceneObject:Find(path) end

---Adds a component of a published kind by type name and returns it.
---@param type string
---@return Component
function SceneObject:AddComponent(type) end

---Its first live component of that type name, or nil.
---@param type string
---@return Component
function SceneObject:GetComponent(type) end

---The first live component of that type name on it or below it, or nil.
---@param type string
---@return Component
function SceneObject:GetComponentInChildren(type) end

---Keeps its root object when the scene is replaced.
function SceneObject:KeepAcrossLoads() end

---Full-screen transitions with a covered and a finished callback.
---@class SceneSwitcher: Component
---@field Instance SceneSwitcher The service. (read-only)
SceneSwitcher = {}

---The functions called when the screen is covered and when the effect ends (either may be nil).
---@param obscuredCall function
---@param completeCall function
function SceneSwitcher:SetCallBacks(obscuredCall, completeCall) end

---Fades to a colour: shaderPath, fadedDelay, fadeToColor.
---@param shaderPath string
---@param fadedDelay number
---@param fadeToColor Color
function SceneSwitcher:DoFadeTransition(shaderPath, fadedDelay, fadeToColor) end

---Vertical slices of the screen slide away: divisions.
---@param divisions integer
function SceneSwitcher:DoVerticalSlicesTransition(divisions) end

---Triangle slices of the screen slide away: divisions.
---@param divisions integer
function SceneSwitcher:DoTriangleSlicesTransition(divisions) end

---Pixelates and clears again: shaderPath, duration.
---@param shaderPath string
---@param duration number
function SceneSwitcher:DoPixelateTransition(shaderPath, duration) end

---Blurs and clears again: shaderPath, duration, blurMax.
---@param shaderPath string
---@param duration number
---@param blurMax number
function SceneSwitcher:DoBlurTransition(shaderPath, duration, blurMax) end

---Squares cover the screen: shaderPath, duration, squareSize, smoothness, squareColor.
---@param shaderPath string
---@param duration number
---@param squareSize Vec2
---@param smoothness number
---@param squareColor Color
function SceneSwitcher:DoSquaresTransition(shaderPath, duration, squareSize, smoothness, squareColor) end

---Ripples the screen away: shaderPath, duration, amplitude, speed.
---@param shaderPath string
---@param duration number
---@param amplitude number
---@param speed number
function SceneSwitcher:DoRippleTransition(shaderPath, duration, amplitude, speed) end

---The screen opens like doors: shaderPath, duration, perspective, depth, runEffectInReverse.
---@param shaderPath string
---@param duration number
---@param perspective number
---@param depth number
---@param runEffectInReverse boolean
function SceneSwitcher:DoDoorwayTransition(shaderPath, duration, perspective, depth, runEffectInReverse) end

---The screen is blown away: shaderPath, duration, size.
---@param shaderPath string
---@param duration number
---@param size number
function SceneSwitcher:DoWindTransition(shaderPath, duration, size) end

---A mask image grows over the screen: shaderPath, maskTexture, backgroundColor.
---@param shaderPath string
---@param mask Texture
---@param backgroundColor Color
function SceneSwitcher:DoImageMaskTransition(shaderPath, mask, backgroundColor) end

---Small integers and strings kept by key across runs.
---@class SettingsStore
SettingsStore = {}

---The integer under a key, or the default (0 when none is given).
---@param key string
---@param fallback? integer
---@return integer
function SettingsStore.GetInt(key, fallback) end

---Stores an integer under a key.
---@param key string
---@param value integer
function SettingsStore.SetInt(key, value) end

---The string under a key, or the default ("" when none is given).
---@param key string
---@param fallback? string
---@return string
function SettingsStore.GetString(key, fallback) end

---Stores a string under a key.
---@param key string
---@param value string
function SettingsStore.SetString(key, value) end

---Whether a key holds a value.
---@param key string
---@return boolean
function SettingsStore.HasKey(key) end

---Removes a key and its value.
---@param key string
function SettingsStore.DeleteKey(key) end

---Removes every key.
function SettingsStore.DeleteAll() end

---Nothing to do: every value is durable once set (kept for scripts that call it).
function SettingsStore.Save() end

---A shader program as its source text (nothing is compiled here).
---@class Shader: Object
---@field source string The program's source text. (read-only)
Shader = {}

---A skeletal animation on a scene object, as far as its events go.
---@class SkeletalAnimation: Component
SkeletalAnimation = {}

---Calls function(trackEntry, event) for every event; returns an id for the removal.
---@param handler function
---@return integer
function SkeletalAnimation:AddEventHandler(handler) end

---Removes a handler by id.
---@param id integer
function SkeletalAnimation:RemoveEventHandler(id) end

---Sets the animation a track plays.
---@param track integer
---@param name string
---@param loop boolean
function SkeletalAnimation:SetAnimation(track, name, loop) end

---Fire(eventName, track): raises an event now (track 0 when left out).
---@param name string
---@param track? integer
function SkeletalAnimation:Fire(name, track) end

---The audio system's start-up.
---@class SoundManager
---@field isInitialized boolean Whether it has been initialised. (read-only)
SoundManager = {}

---Initialises it once per engine; true when this call did.
---@return boolean
function SoundManager.Initialize() end

---A rectangle of a texture with a pivot and a scale from pixels to world units.
---@class Sprite: Object
---@field texture Texture The texture it shows part of. (read-only)
---@field rect Rect Its rectangle in pixels of the texture. (read-only)
---@field pivot Vec2 Its pivot relative to the rectangle (0..1). (read-only)
---@field pixelsPerUnit number Pixels per world unit. (read-only)
---@field worldSize Vec2 Its size in world units. (read-only)
Sprite = {}

---Create(texture, rect, pivot, pixelsPerUnit): rect in pixels; pivot (0.5, 0.5) and 100 when left out.
---@param texture Texture
---@param rect Rect
---@param pivot? Vec2
---@param pixelsPerUnit? number
---@return Sprite
function Sprite.Create(texture, rect, pivot, pixelsPerUnit) end

---Shows a sprite at its scene object.
---@class SpriteRenderer: Component
---@field sprite Sprite The sprite it shows, or nil.
---@field color Color The colour it tints the sprite with.
---@field material Material The material it draws with (its colour tints, its _MainTex offset and tiling), or nil for none.
---@field bounds Bounds The box it covers in the world. (read-only)
SpriteRenderer = {}

---A scene-object template held as an asset.
---@class TemplateAsset: Object
---@field active boolean Whether clones start active.
TemplateAsset = {}

---A new root object built from the template; an error for an unknown component type.
---@return SceneObject
function TemplateAsset:Instantiate() end

---The contents of a text or binary file of the resources or a bundle.
---@class TextAsset: Object
---@field text string Its bytes as a string. (read-only)
---@field bytes string Its bytes (a byte string). (read-only)
TextAsset = {}

---A picture in memory: its size, and its pixels when it was decoded from a file.
---@class Texture: Object
---@field width integer Width in pixels. (read-only)
---@field height integer Height in pixels. (read-only)
---@field isDecoded boolean Whether it holds its pixels. (read-only)
Texture = {}

---Texture.New(width, height): an empty picture of that size.
---@param width integer
---@param height integer
---@return Texture
function Texture.New(width, height) end

---The clocks of the current frame.
---@class Time
---@field time number Game time in seconds (scaled). (read-only)
---@field unscaledTime number Game time ignoring the time scale. (read-only)
---@field realtimeSinceStartup number Wall time in seconds since the engine started. (read-only)
---@field deltaTime number Scaled seconds of this frame. (read-only)
---@field unscaledDeltaTime number Seconds of this frame ignoring the time scale. (read-only)
---@field fixedDeltaTime number The fixed-rate step in seconds. (read-only)
---@field frameCount integer Frames run so far. (read-only)
---@field timeScale number How fast game time runs (1 normal, 0 paused; never below 0).
Time = {}

---A call after a duration, once or looped, on game or wall time; ends with its owner.
---@class Timer
---@field duration number Seconds to run. (read-only)
---@field isLooped boolean Whether it starts over after each completion. (read-only)
---@field isCompleted boolean Whether it ran out (a looped one never does). (read-only)
---@field isCancelled boolean Whether it was cancelled. (read-only)
---@field isPaused boolean Whether it is paused. (read-only)
---@field isDone boolean Completed, cancelled, or its owner destroyed. (read-only)
---@field elapsed number Seconds counted in the current run. (read-only)
---@field remaining number Seconds left in the current run. (read-only)
Timer = {}

---Register(duration, onComplete, onUpdate, isLooped, useRealTime, owner): a running timer; the later arguments may be left out.
---@param duration number
---@param onComplete function
---@param onUpdate? function
---@param isLooped? boolean
---@param useRealTime? boolean
---@param owner? Object
---@return Timer
function Timer.Register(duration, onComplete, onUpdate, isLooped, useRealTime, owner) end

---Stops it for good.
function Timer:Cancel() end

---Stops counting.
function Timer:Pause() end

---Counts again.
function Timer:Resume() end

---The placement of a scene object relative to its parent (obj.transform).
---@class Transform
---@field localPosition Vec3 Position relative to the parent.
---@field localScale Vec3 Scale relative to the parent.
---@field localEulerAngles Vec3 Rotation as Euler angles in degrees.
---@field localRotation Quaternion The same rotation as a quaternion.
Transform = {}

---A running tween; its setters return it, so they chain.
---@class Tween
Tween = {}

---The easing curve (Ease).
---@param ease Ease
---@return Tween
---@overload fun(self: Tween, ease: Ease, overshootOrAmplitude: number): Tween
---@overload fun(self: Tween, ease: Ease, amplitude: number, period: number): Tween
function Tween:SetEase(ease) end

---Seconds before it starts.
---@param seconds number
---@return Tween
function Tween:SetDelay(seconds) end

---Runs n times (-1: until killed), each loop from the start.
---@param loops integer
---@return Tween
---@overload fun(self: Tween, loops: integer, type: LoopType): Tween
function Tween:SetLoops(loops) end

---The end value is an offset from the start (true when not given).
---@param on? boolean
---@return Tween
function Tween:SetRelative(on) end

---False keeps a completed tween so Restart can run it again.
---@param on boolean
---@return Tween
function Tween:SetAutoKill(on) end

---True steps it by unscaled game time, so a time scale of 0 does not stop it.
---@param unscaled boolean
---@return Tween
function Tween:SetUpdate(unscaled) end

---A name of the script's choosing.
---@param id string
---@return Tween
function Tween:SetId(id) end

---Called when it starts, after its delay.
---@param callback function
---@return Tween
function Tween:OnStart(callback) end

---Called after every step.
---@param callback function
---@return Tween
function Tween:OnUpdate(callback) end

---Called in each step in which one or more loops end.
---@param callback function
---@return Tween
function Tween:OnStepComplete(callback) end

---Called once when it completes (replaces the completion function of TweenProxy).
---@param callback function
---@return Tween
function Tween:OnComplete(callback) end

---Called once when it is killed.
---@param callback function
---@return Tween
function Tween:OnKill(callback) end

---Stops stepping.
---@return Tween
function Tween:Pause() end

---Steps again after Pause.
---@return Tween
function Tween:Play() end

---Back to the start value and playing, with its delay unless false is given.
---@param includeDelay? boolean
---@return Tween
function Tween:Restart(includeDelay) end

---Back to the start value, paused.
---@return Tween
function Tween:Rewind() end

---Jumps to the end and completes.
---@return Tween
function Tween:Complete() end

---Ends it; with true it completes first.
---@param complete? boolean
function Tween:Kill(complete) end

---Not killed yet.
---@return boolean
function Tween:IsActive() end

---Active, not paused, not complete.
---@return boolean
function Tween:IsPlaying() end

---It has completed.
---@return boolean
function Tween:IsComplete() end

---Seconds played since its start, delay not counted.
---@return number
function Tween:Elapsed() end

---0..1 over all loops (over the current one when endless).
---@return number
function Tween:ElapsedPercentage() end

---Loops ended so far.
---@return integer
function Tween:CompletedLoops() end

---Seconds of one loop.
---@return number
function Tween:Duration() end

---Starts tweens of engine objects for scripts and returns them.
---@class TweenProxy
TweenProxy = {}

---Sets the tween's completion to call the function once, then let it go; nil leaves it.
---@param tweener Tween
---@param onComplate? function
---@return Tween
function TweenProxy.SetCompleteCall(tweener, onComplate) end

---Moves the world position to pos, not snapped.
---@param target SceneObject
---@param pos Vec3
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DoMove(target, pos, duration, onComplate) end

---Moves the world position.
---@param target SceneObject
---@param endValue Vec3
---@param duration number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOMove(target, endValue, duration, snapping, onComplate) end

---Moves the local position.
---@param target SceneObject
---@param endValue Vec3
---@param duration number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOLocalMove(target, endValue, duration, snapping, onComplate) end

---Moves the world x.
---@param target SceneObject
---@param endValue number
---@param duration number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOMoveX(target, endValue, duration, snapping, onComplate) end

---Moves the world y.
---@param target SceneObject
---@param endValue number
---@param duration number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOMoveY(target, endValue, duration, snapping, onComplate) end

---Moves the world z.
---@param target SceneObject
---@param endValue number
---@param duration number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOMoveZ(target, endValue, duration, snapping, onComplate) end

---Moves the local x.
---@param target SceneObject
---@param endValue number
---@param duration number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOLocalMoveX(target, endValue, duration, snapping, onComplate) end

---Moves the local y.
---@param target SceneObject
---@param endValue number
---@param duration number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOLocalMoveY(target, endValue, duration, snapping, onComplate) end

---Moves the local z.
---@param target SceneObject
---@param endValue number
---@param duration number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOLocalMoveZ(target, endValue, duration, snapping, onComplate) end

---Turns the world rotation to Euler angles in a RotateMode.
---@param target SceneObject
---@param endValue Vec3
---@param duration number
---@param mode RotateMode
---@param onComplate? function
---@return Tween
function TweenProxy.DORotate(target, endValue, duration, mode, onComplate) end

---Turns the local rotation to Euler angles in a RotateMode.
---@param target SceneObject
---@param endValue Vec3
---@param duration number
---@param mode RotateMode
---@param onComplate? function
---@return Tween
function TweenProxy.DOLocalRotate(target, endValue, duration, mode, onComplate) end

---Turns the world rotation to a quaternion.
---@param target SceneObject
---@param endValue Quaternion
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DORotateQuaternion(target, endValue, duration, onComplate) end

---Turns the local rotation to a quaternion.
---@param target SceneObject
---@param endValue Quaternion
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOLocalRotateQuaternion(target, endValue, duration, onComplate) end

---Scales to a vector or to one number on every axis.
---@param target SceneObject
---@param endValue Vec3
---@param duration number
---@param onComplate? function
---@return Tween
---@overload fun(target: SceneObject, endValue: number, duration: number, onComplate?: function): Tween
function TweenProxy.DOScale(target, endValue, duration, onComplate) end

---Scales x.
---@param target SceneObject
---@param endValue number
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOScaleX(target, endValue, duration, onComplate) end

---Scales y.
---@param target SceneObject
---@param endValue number
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOScaleY(target, endValue, duration, onComplate) end

---Scales z.
---@param target SceneObject
---@param endValue number
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOScaleZ(target, endValue, duration, onComplate) end

---Punches the local position and swings back.
---@param target SceneObject
---@param punch Vec3
---@param duration number
---@param vibrato integer
---@param elasticity number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOPunchPosition(target, punch, duration, vibrato, elasticity, snapping, onComplate) end

---Punches the local angles and swings back.
---@param target SceneObject
---@param punch Vec3
---@param duration number
---@param vibrato integer
---@param elasticity number
---@param onComplate? function
---@return Tween
function TweenProxy.DOPunchRotation(target, punch, duration, vibrato, elasticity, onComplate) end

---Punches the scale and swings back.
---@param target SceneObject
---@param punch Vec3
---@param duration number
---@param vibrato integer
---@param elasticity number
---@param onComplate? function
---@return Tween
function TweenProxy.DOPunchScale(target, punch, duration, vibrato, elasticity, onComplate) end

---Shakes the position and ends where it began.
---@param target SceneObject
---@param duration number
---@param strength number
---@param vibrato integer
---@param randomness number
---@param snapping boolean
---@param fadeOut boolean
---@param onComplate? function
---@return Tween
---@overload fun(target: SceneObject, duration: number, strength: Vec3, vibrato: integer, randomness: number, snapping: boolean, fadeOut: boolean, onComplate?: function): Tween
---@overload fun(target: Camera, duration: number, strength: number, vibrato: integer, randomness: number, fadeOut: boolean, onComplate?: function): Tween
---@overload fun(target: Camera, duration: number, strength: Vec3, vibrato: integer, randomness: number, fadeOut: boolean, onComplate?: function): Tween
function TweenProxy.DOShakePosition(target, duration, strength, vibrato, randomness, snapping, fadeOut, onComplate) end

---Shakes the angles and ends where they began.
---@param target SceneObject
---@param duration number
---@param strength number
---@param vibrato integer
---@param randomness number
---@param fadeOut boolean
---@param onComplate? function
---@return Tween
---@overload fun(target: SceneObject, duration: number, strength: Vec3, vibrato: integer, randomness: number, fadeOut: boolean, onComplate?: function): Tween
---@overload fun(target: Camera, duration: number, strength: number, vibrato: integer, randomness: number, fadeOut: boolean, onComplate?: function): Tween
---@overload fun(target: Camera, duration: number, strength: Vec3, vibrato: integer, randomness: number, fadeOut: boolean, onComplate?: function): Tween
function TweenProxy.DOShakeRotation(target, duration, strength, vibrato, randomness, fadeOut, onComplate) end

---Shakes the scale and ends where it began.
---@param target SceneObject
---@param duration number
---@param strength number
---@param vibrato integer
---@param randomness number
---@param fadeOut boolean
---@param onComplate? function
---@return Tween
---@overload fun(target: SceneObject, duration: number, strength: Vec3, vibrato: integer, randomness: number, fadeOut: boolean, onComplate?: function): Tween
function TweenProxy.DOShakeScale(target, duration, strength, vibrato, randomness, fadeOut, onComplate) end

---Adds an offset to the world position, blending with other such tweens.
---@param target SceneObject
---@param byValue Vec3
---@param duration number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOBlendableMoveBy(target, byValue, duration, snapping, onComplate) end

---Adds an offset to the local position, blending.
---@param target SceneObject
---@param byValue Vec3
---@param duration number
---@param snapping? boolean
---@param onComplate? function
---@return Tween
function TweenProxy.DOBlendableLocalMoveBy(target, byValue, duration, snapping, onComplate) end

---Turns by Euler angles on top of the world rotation, blending.
---@param target SceneObject
---@param byValue Vec3
---@param duration number
---@param mode RotateMode
---@param onComplate? function
---@return Tween
function TweenProxy.DOBlendableRotateBy(target, byValue, duration, mode, onComplate) end

---Turns by Euler angles on top of the local rotation, blending.
---@param target SceneObject
---@param byValue Vec3
---@param duration number
---@param mode RotateMode
---@param onComplate? function
---@return Tween
function TweenProxy.DOBlendableLocalRotateBy(target, byValue, duration, mode, onComplate) end

---Adds to the scale, blending.
---@param target SceneObject
---@param byValue Vec3
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOBlendableScaleBy(target, byValue, duration, onComplate) end

---The camera aspect.
---@param target Camera
---@param endValue number
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOAspect(target, endValue, duration, onComplate) end

---The camera far clip plane.
---@param target Camera
---@param endValue number
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOFarClipPlane(target, endValue, duration, onComplate) end

---The camera near clip plane.
---@param target Camera
---@param endValue number
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DONearClipPlane(target, endValue, duration, onComplate) end

---The camera field of view.
---@param target Camera
---@param endValue number
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOFieldOfView(target, endValue, duration, onComplate) end

---The camera orthographic size.
---@param target Camera
---@param endValue number
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOOrthoSize(target, endValue, duration, onComplate) end

---A camera background or material colour (_Color unless a property is named).
---@param target Camera
---@param endValue Color
---@param duration number
---@param onComplate? function
---@return Tween
---@overload fun(target: Material, endValue: Color, duration: number, onComplate?: function): Tween
---@overload fun(target: Material, endValue: Color, property: string, duration: number, onComplate?: function): Tween
function TweenProxy.DOColor(target, endValue, duration, onComplate) end

---The camera rectangle in pixels.
---@param target Camera
---@param endValue Rect
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOPixelRect(target, endValue, duration, onComplate) end

---The camera rectangle in 0..1 of the screen.
---@param target Camera
---@param endValue Rect
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DORect(target, endValue, duration, onComplate) end

---Blends a material colour towards a colour (_Color unless named).
---@param target Material
---@param endValue Color
---@param duration number
---@param onComplate? function
---@return Tween
---@overload fun(target: Material, endValue: Color, property: string, duration: number, onComplate?: function): Tween
function TweenProxy.DOBlendableColor(target, endValue, duration, onComplate) end

---A material alpha (_Color unless named) or an audio source volume.
---@param target Material
---@param endValue number
---@param duration number
---@param onComplate? function
---@return Tween
---@overload fun(target: Material, endValue: number, property: string, duration: number, onComplate?: function): Tween
---@overload fun(target: AudioSource, endValue: number, duration: number, onComplate?: function): Tween
function TweenProxy.DOFade(target, endValue, duration, onComplate) end

---A material number property.
---@param target Material
---@param endValue number
---@param property string
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOFloat(target, endValue, property, duration, onComplate) end

---A material texture offset (_MainTex unless named).
---@param target Material
---@param endValue Vec2
---@param duration number
---@param onComplate? function
---@return Tween
---@overload fun(target: Material, endValue: Vec2, property: string, duration: number, onComplate?: function): Tween
function TweenProxy.DOOffset(target, endValue, duration, onComplate) end

---A material texture tiling (_MainTex unless named).
---@param target Material
---@param endValue Vec2
---@param duration number
---@param onComplate? function
---@return Tween
---@overload fun(target: Material, endValue: Vec2, property: string, duration: number, onComplate?: function): Tween
function TweenProxy.DOTiling(target, endValue, duration, onComplate) end

---A material vector property.
---@param target Material
---@param endValue Vec4
---@param property string
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOVector(target, endValue, property, duration, onComplate) end

---An audio source pitch.
---@param target AudioSource
---@param endValue number
---@param duration number
---@param onComplate? function
---@return Tween
function TweenProxy.DOPitch(target, endValue, duration, onComplate) end

---A clickable UI component with a title.
---@class UIButton: UIContainer
---@field title string The caption.
---@field titleColor Color The caption's Color.
---@field titleSize number The caption's size in UI units; 0 or less is 24.
UIButton = {}

---UIButton.New(name): a button without a title.
---@param name? string
---@return UIButton
function UIButton.New(name) end

---Calls the function at every click, after those added before; returns its id.
---@param handler function
---@return integer
function UIButton:AddClickHandler(handler) end

---Stops calling the handler of that id (an unknown id: nothing).
---@param id integer
function UIButton:RemoveClickHandler(id) end

---Clicks it: runs its handlers in order.
function UIButton:Click() end

---A UI component: an element with children and controllers.
---@class UIContainer: UIElement
---@field numChildren integer How many children it has. (read-only)
---@field children UIElement[] Its children in drawing order, as a table. (read-only)
UIContainer = {}

---UIContainer.New(name): an empty container.
---@param name? string
---@return UIContainer
function UIContainer.New(name) end

---Adds an element last (moving it from any other parent) and returns it.
---@param child UIElement
---@return UIElement?
function UIContainer:AddChild(child) end

---Takes a child out; false when it is not a child. A script's reference stays valid.
---@param child UIElement
---@return boolean
function UIContainer:RemoveChild(child) end

---The child of that name as its own kind (UIButton, UITextField, ...), or nil.
---@param name string
---@return UIElement?
function UIContainer:GetChild(name) end

---The child at a 1-based index, or nil outside 1..numChildren.
---@param index integer
---@return UIElement?
function UIContainer:GetChildAt(index) end

---A descendant by '/'-separated names ("tips_window/title"), or nil.
---@param path string
---@return UIElement?
function UIContainer:FindPath(path) end

---Its controller of that name, or nil.
---@param name string
---@return UIController
function UIContainer:GetController(name) end

---A controller of a UI component: pages, one of them selected.
---@class UIController
---@field name string Its name in its component. (read-only)
---@field selectedIndex integer The selected page, from 0; a page outside 0..pageCount-1 is an error.
---@field pageCount integer How many pages it has. (read-only)
UIController = {}

---The base of everything in a UI tree: a name, a box in its parent, a scale.
---@class UIElement: Object
---@field name string Its name in its parent.
---@field x number Left, in UI units from its parent's left.
---@field y number Top, in UI units from its parent's top.
---@field width number Width in UI units (negative is 0).
---@field height number Height in UI units (negative is 0).
---@field scaleX number Horizontal scale of it and its children, around its top left corner.
---@field scaleY number Vertical scale of it and its children, around its top left corner.
---@field visible boolean Whether it (and its children) are drawn.
---@field background Color? A Color filled behind its content, or nil for none.
---@field parent UIContainer? The container it is in, or nil. (read-only)
---@field path string Names from the tree's root down to it, '/'-separated. (read-only)
---@field isDisposed boolean Whether Dispose was called on it or a parent. (read-only)
UIElement = {}

---Places it in its parent, in UI units.
---@param x number
---@param y number
function UIElement:SetPosition(x, y) end

---Sets width and height in UI units.
---@param width number
---@param height number
function UIElement:SetSize(width, height) end

---Sets both scales.
---@param sx number
---@param sy number
function UIElement:SetScale(sx, sy) end

---Lets go of its handlers and its subtree's; any later use is an error. Twice does nothing.
function UIElement:Dispose() end

---Moves it to (x, y) in its parent over duration seconds of game time; returns the Tween.
---@param x number
---@param y number
---@param duration number
---@return Tween
function UIElement:TweenMove(x, y, duration) end

---Scales it to (sx, sy) over duration seconds of game time; returns the Tween.
---@param sx number
---@param sy number
---@param duration number
---@return Tween
function UIElement:TweenScale(sx, sy, duration) end

---Sizes it to w by h UI units over duration seconds of game time; returns the Tween.
---@param width number
---@param height number
---@param duration number
---@return Tween
function UIElement:TweenSize(width, height, duration) end

---Shows an image by URL.
---@class UILoader: UIElement
---@field url string The image: a resource path, ui://package/image, or what the loader type reads; setting it loads it.
---@field loadFailed boolean Whether the last load failed. (read-only)
UILoader = {}

---UILoader.New(name): a loader of the toolkit's loader type (GameLoader once the game set it).
---@param name? string
---@return UILoader
function UILoader.New(name) end

---The UI packages screens are built from (their file is in docs/ui-packages.md).
---@class UIPackages
---@field branch string The language variant trees are built in from now on; "": the base texts.
UIPackages = {}

---Adds the package at a built-in resource path ("PreloadAssets/UI/Patch"); its name, or nil (logged).
---@param path string
---@return string?
function UIPackages.AddPackage(path) end

---Adds a package from its text (a TextAsset's); path names it in messages; its name, or nil (logged).
---@param text string
---@param path string
---@return string?
function UIPackages.AddPackageFromText(text, path) end

---Removes a package by name or path; trees made from it keep working. False when none was added.
---@param nameOrPath string
---@return boolean
function UIPackages.RemovePackage(nameOrPath) end

---A new tree of a package's component, or nil (logged).
---@param package string
---@param component string
---@return UIContainer?
function UIPackages.CreateObject(package, component) end

---A bar filled by a value between 0 and a maximum.
---@class UIProgressBar: UIContainer
---@field value number The value shown.
---@field max number The value of a full bar.
---@field fraction number The part filled, 0..1 (0 when max is not positive). (read-only)
---@field barColor Color? The Color of the filled part, or nil for the default green.
UIProgressBar = {}

---UIProgressBar.New(name): a bar at 0 of 100.
---@param name? string
---@return UIProgressBar
function UIProgressBar.New(name) end

---The UI of the screen: its size in UI units, its scale, its windows.
---@class UIRoot
---@field width number Width of the screen in UI units. (read-only)
---@field height number Height of the screen in UI units. (read-only)
---@field contentScaleFactor number Pixels per UI unit: the design resolution fitted inside the screen (1 without one). (read-only)
---@field windows UIElement[] The windows showing, in the order they were shown, as a table. (read-only)
UIRoot = {}

---Sets the design resolution the UI is laid out for (both sides positive, else logged).
---@param width integer
---@param height integer
function UIRoot.SetContentScaleFactor(width, height) end

---Shows a window above the rest of the UI (its first show initialises it).
---@param window UIContainer
function UIRoot.ShowWindow(window) end

---Hides a showing window through its hide step.
---@param window UIContainer
function UIRoot.HideWindow(window) end

---Where a text sits across its box.
---@enum UITextAlign
UITextAlign = {
  Left = 0,  -- Lines start at the box's left edge.
  Center = 1,  -- Lines are centred in the box.
  Right = 2,  -- Lines end at the box's right edge.
}

---A text on the UI, wrapped to its width.
---@class UITextField: UIElement
---@field text string What it shows; holds until its controller's page changes when it follows one.
---@field font string A font name; empty: the default font.
---@field fontSize number Size in UI units; 0 or less is 24.
---@field color Color The text's Color.
---@field align UITextAlign Its UITextAlign.
UITextField = {}

---UITextField.New(name): an empty text field.
---@param name? string
---@return UITextField
function UITextField.New(name) end

---The scripts' bridge to the game-analytics SDK.
---@class UmengProxy: Component
---@field Instance UmengProxy The one game-analytics bridge. (read-only)
UmengProxy = {}

---Starts the SDK on the channel "db" .. platformId.
---@param platformId string
function UmengProxy:Init(platformId) end

---The SDK's test device text.
---@return string
function UmengProxy:GetDeviceId() end

---Signs a user in, with the channel id when one is given and not empty.
---@param userId string
---@param channelId? string
function UmengProxy:ProfileSignIn(userId, channelId) end

---Signs the user off.
function UmengProxy:ProfileSignOff() end

---The user's level.
---@param level integer
function UmengProxy:SetUserLevel(level) end

---A mission (level) begins.
---@param levelName string
function UmengProxy:StartMission(levelName) end

---A mission (level) is finished.
---@param levelName string
function UmengProxy:FinishMission(levelName) end

---A bonus of bonusNum from a GA.BonusSource.
---@param bonusNum integer
---@param bonusSource BonusSource
function UmengProxy:OnGetBonus(bonusNum, bonusSource) end

---A payment: cash, coins and a GA.PaySource.
---@param cashNum number
---@param coinsNum number
---@param paySource PaySource
function UmengProxy:OnPay(cashNum, coinsNum, paySource) end

---An item bought, reported as the SDK's item use: id, count, price.
---@param itemId string
---@param itemCount integer
---@param price number
function UmengProxy:BuyItem(itemId, itemCount, price) end

---A page is shown.
---@param pageName string
function UmengProxy:PageBegin(pageName) end

---A page is left.
---@param pageName string
function UmengProxy:PageEnd(pageName) end

---An event; with alsoCustom true also sent as the game's own HTTP event.
---@param eventName string
---@param alsoCustom boolean
---@overload fun(self: UmengProxy, eventName: string, label: string)
---@overload fun(self: UmengProxy, eventName: string, desc: any)
function UmengProxy:CustomEvent(eventName, alsoCustom) end

---The account the player logged in with.
---@class UserInfo: ErrorMsg
---@field uid string the account's id in the channel
---@field userName string the account's name
---@field token string proof of the login for the game's server; never logged
UserInfo = {}

---An empty account.
---@return UserInfo
function UserInfo.New() end

---Two numbers: a point, a direction or a size in 2D.
---@class Vec2
---@field x number The first number.
---@field y number The second number.
---@field magnitude number Its length. (read-only)
---@field sqrMagnitude number Its length squared. (read-only)
---@field normalized Vec2 The same direction with length 1 (zero stays zero). (read-only)
---@field zero Vec2 (0, 0), a new value each time. (read-only)
---@field one Vec2 (1, 1). (read-only)
---@field up Vec2 (0, 1). (read-only)
---@field right Vec2 (1, 0). (read-only)
---@operator add(Vec2): Vec2
---@operator sub(Vec2): Vec2
---@operator mul(number): Vec2
---@operator div(number): Vec2
---@operator unm: Vec2
Vec2 = {}

---Vec2.New(): (0, 0).
---@return Vec2
---@overload fun(x: number, y: number): Vec2
function Vec2.New() end

---The dot product.
---@param a Vec2
---@param b Vec2
---@return number
function Vec2.Dot(a, b) end

---The distance between two points.
---@param a Vec2
---@param b Vec2
---@return number
function Vec2.Distance(a, b) end

---a + (b - a) * t, t clamped to 0..1.
---@param a Vec2
---@param b Vec2
---@param t number
---@return Vec2
function Vec2.Lerp(a, b, t) end

---The angle between two directions in degrees, 0..180.
---@param a Vec2
---@param b Vec2
---@return number
function Vec2.Angle(a, b) end

---The numbers multiplied one by one.
---@param a Vec2
---@param b Vec2
---@return Vec2
function Vec2.Scale(a, b) end

---Three numbers: a position, a direction, angles in degrees or a scale.
---@class Vec3
---@field x number The first number.
---@field y number The second number.
---@field z number The third number.
---@field magnitude number Its length. (read-only)
---@field sqrMagnitude number Its length squared. (read-only)
---@field normalized Vec3 The same direction with length 1 (zero stays zero). (read-only)
---@field zero Vec3 (0, 0, 0), a new value each time. (read-only)
---@field one Vec3 (1, 1, 1). (read-only)
---@field up Vec3 (0, 1, 0). (read-only)
---@field down Vec3 (0, -1, 0). (read-only)
---@field left Vec3 (-1, 0, 0). (read-only)
---@field right Vec3 (1, 0, 0). (read-only)
---@field forward Vec3 (0, 0, 1): where cameras look. (read-only)
---@field back Vec3 (0, 0, -1). (read-only)
---@operator add(Vec3): Vec3
---@operator sub(Vec3): Vec3
---@operator mul(number): Vec3
---@operator div(number): Vec3
---@operator unm: Vec3
Vec3 = {}

---Vec3.New(): (0, 0, 0).
---@return Vec3
---@overload fun(x: number, y: number, z: number): Vec3
function Vec3.New() end

---The dot product.
---@param a Vec3
---@param b Vec3
---@return number
function Vec3.Dot(a, b) end

---The cross product.
---@param a Vec3
---@param b Vec3
---@return Vec3
function Vec3.Cross(a, b) end

---The distance between two points.
---@param a Vec3
---@param b Vec3
---@return number
function Vec3.Distance(a, b) end

---a + (b - a) * t, t clamped to 0..1.
---@param a Vec3
---@param b Vec3
---@param t number
---@return Vec3
function Vec3.Lerp(a, b, t) end

---The angle between two directions in degrees, 0..180.
---@param a Vec3
---@param b Vec3
---@return number
function Vec3.Angle(a, b) end

---The numbers multiplied one by one.
---@param a Vec3
---@param b Vec3
---@return Vec3
function Vec3.Scale(a, b) end

---The smaller number of each pair.
---@param a Vec3
---@param b Vec3
---@return Vec3
function Vec3.Min(a, b) end

---The larger number of each pair.
---@param a Vec3
---@param b Vec3
---@return Vec3
function Vec3.Max(a, b) end

---from moved towards to by at most step, never past it.
---@param from Vec3
---@param to Vec3
---@param step number
---@return Vec3
function Vec3.MoveTowards(from, to, step) end

---Four numbers, as a material vector or a homogeneous point.
---@class Vec4
---@field x number The first number.
---@field y number The second number.
---@field z number The third number.
---@field w number The fourth number.
---@field magnitude number Its length. (read-only)
---@field normalized Vec4 The same direction with length 1 (zero stays zero). (read-only)
---@field zero Vec4 (0, 0, 0, 0), a new value each time. (read-only)
---@field one Vec4 (1, 1, 1, 1). (read-only)
---@operator add(Vec4): Vec4
---@operator sub(Vec4): Vec4
---@operator mul(number): Vec4
---@operator div(number): Vec4
---@operator unm: Vec4
Vec4 = {}

---Vec4.New(): (0, 0, 0, 0).
---@return Vec4
---@overload fun(x: number, y: number, z: number, w: number): Vec4
function Vec4.New() end

---The dot product.
---@param a Vec4
---@param b Vec4
---@return number
function Vec4.Dot(a, b) end

---a + (b - a) * t, t clamped to 0..1.
---@param a Vec4
---@param b Vec4
---@param t number
---@return Vec4
function Vec4.Lerp(a, b, t) end

---A video: its length and picture size.
---@class VideoClip: Object
---@field length number Seconds. (read-only)
---@field width integer Picture width in pixels. (read-only)
---@field height integer Picture height in pixels. (read-only)
VideoClip = {}

---Copies a packaged video out to the data directory once, for playback.
---@class VideoLoader: Component
VideoLoader = {}

---LoadVideo(url, function(success, path)): the video's file in the data directory, copied when missing.
---@param url string
---@param onLoadOver function
function VideoLoader:LoadVideo(url, onLoadOver) end

---Plays a video clip (or a file by URL) into a texture or behind a camera's scene.
---@class VideoPlayer: Component
---@field clip VideoClip The clip; setting it goes back to 0 and stops.
---@field url string A video file to play instead of a clip (its length is unknown).
---@field isPlaying boolean Whether it plays. (read-only)
---@field isLooping boolean Whether it starts over at its end.
---@field playOnAwake boolean Whether it plays on its first frame.
---@field playbackSpeed number 1 normal speed (never below 0).
---@field time number Position in seconds (clamped to 0..length).
---@field length number The clip's length (0 without a clip). (read-only)
---@field renderMode VideoRenderMode Where it draws (VideoRenderMode).
---@field targetTexture RenderTexture The texture it draws into (RenderTexture mode).
---@field targetCamera Camera The camera it draws behind (CameraFarPlane mode).
---@field targetAudioSource AudioSource Where its sound goes, or nil.
---@field volume number The sound's loudness 0..1.
---@field loopPointCount integer How often the end was reached. (read-only)
VideoPlayer = {}

---Plays (nothing without a clip or URL).
function VideoPlayer:Play() end

---Pauses where it is.
function VideoPlayer:Pause() end

---Stops and goes back to 0.
function VideoPlayer:Stop() end

---Calls a function each time the end (the loop point) is reached; returns an id for the removal.
---@param handler function
---@return integer
function VideoPlayer:AddLoopPointReached(handler) end

---Removes a handler by id.
---@param id integer
function VideoPlayer:RemoveLoopPointReached(id) end

---Where a video player draws.
---@enum VideoRenderMode
VideoRenderMode = {
  RenderTexture = 0,  -- into the player's target texture
  CameraFarPlane = 1,  -- on the target camera's far plane, behind the scene
}

---Yielded by a routine: resume after that many seconds of wall time (time scale ignored).
---@class WaitForRealSeconds
---@field seconds number How long to wait.
WaitForRealSeconds = {}

---WaitForRealSeconds.New(seconds).
---@param seconds number
---@return WaitForRealSeconds
function WaitForRealSeconds.New(seconds) end

---Yielded by a routine: resume after that many seconds of game time.
---@class WaitForSeconds
---@field seconds number How long to wait.
WaitForSeconds = {}

---WaitForSeconds.New(seconds).
---@param seconds number
---@return WaitForSeconds
function WaitForSeconds.New(seconds) end

---Yielded by a routine: resume once the function returns true (asked once a frame).
---@class WaitUntil
WaitUntil = {}

---WaitUntil.New(function).
---@param condition function
---@return WaitUntil
function WaitUntil.New(condition) end

---One GET or PUT: start it, then poll isDone (or yield it in a routine).
---@class WebRequest: Object
---@field url string Its address. (read-only)
---@field method string "GET" or "PUT". (read-only)
---@field timeout integer Whole seconds for the whole transfer, 0 for none; set before the start.
---@field downloadPath string The file the body goes to, or "" for a body in memory. (read-only)
---@field isStarted boolean Whether it was started. (read-only)
---@field isDone boolean Whether it has finished. (read-only)
---@field result WebResult How it ended (InProgress until done). (read-only)
---@field responseCode integer The HTTP status; 0 for a local read or when no answer came. (read-only)
---@field error string Why it failed, or "". (read-only)
---@field text string The body as text. (read-only)
---@field data string The body as bytes (empty when it went into a file). (read-only)
---@field md5 string Lower-case hex MD5 of the body when asked for and successful. (read-only)
---@field downloadedBytes integer Body bytes received so far. (read-only)
---@field expectedBytes integer The announced body size, -1 when unknown. (read-only)
---@field isDisposed boolean Whether Dispose ran. (read-only)
WebRequest = {}

---A GET of an http(s) URL or a local read, not started yet.
---@param url string
---@return WebRequest
function WebRequest.Get(url) end

---A PUT of a text body, not started yet.
---@param url string
---@param body string
---@return WebRequest
function WebRequest.Put(url, body) end

---Adds a header before the start; a bad name or a line break in either is an error.
---@param name string
---@param value string
function WebRequest:SetRequestHeader(name, value) end

---Streams the body of a successful answer into the handler's file instead of memory; before the start.
---@param handler FileDownloadHandler
function WebRequest:SetDownloadHandler(handler) end

---Computes the MD5 of the body as it arrives (read md5 once done); before the start.
---@param on boolean
function WebRequest:SetComputeMd5(on) end

---Starts it and returns it, so a routine can yield it; a second start is an error.
---@return WebRequest
function WebRequest:SendWebRequest() end

---Frees the outcome; a running transfer is cancelled.
function WebRequest:Dispose() end

---How a web request ended.
---@enum WebResult
WebResult = {
  InProgress = 0,  -- not done yet
  Success = 1,  -- an answer with a status below 400, or a local read that worked
  ConnectionError = 2,  -- no usable answer: refused, timed out, dropped, a missing local file
  ProtocolError = 3,  -- the server answered with a status of 400 or more
  DataProcessingError = 4,  -- the answer could not be processed (too large, bad encoding)
}

