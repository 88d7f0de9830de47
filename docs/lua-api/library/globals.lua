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
---@param arg1 string
function Application.OpenURL(arg1) end

---Ends the application after this frame, with an exit code (0 when none).
---@param arg1 integer?
function Application.Quit(arg1) end

---The scripts' bridge to the attribution SDK.
---@class AppsFlyerProxy: Component
---@field Instance AppsFlyerProxy The one attribution bridge. (read-only)
AppsFlyerProxy = {}

---Starts the SDK with the key; the package identifier stands for the app id.
---@param arg1 string
---@param arg2 string
function AppsFlyerProxy:Init(arg1, arg2) end

---Sets the customer user id.
---@param arg1 string
function AppsFlyerProxy:setUserID(arg1) end

---The SDK's id of this installation.
---@return string
function AppsFlyerProxy:getAppsFlyerId() end

---Event af_purchase with pay name, currency, revenue and quantity (texts).
---@param arg1 string
---@param arg2 string
---@param arg3 string
---@param arg4 string
function AppsFlyerProxy:OnPay(arg1, arg2, arg3, arg4) end

---Event af_login for a user id.
---@param arg1 string
function AppsFlyerProxy:LoginIn(arg1) end

---Event af_register for a user id.
---@param arg1 string
function AppsFlyerProxy:Register(arg1) end

---Event af_novice for a user id.
---@param arg1 string
function AppsFlyerProxy:Novice(arg1) end

---An event with the pairs of a "key|value|key|value" text.
---@param arg1 string
---@param arg2 string
function AppsFlyerProxy:DoReport(arg1, arg2) end

---The planner of the files deferred to download while the game runs.
---@class AssetsDownloadManager: Component
---@field Instance AssetsDownloadManager The one planner. (read-only)
AssetsDownloadManager = {}

---True while the path is deferred and not stored.
---@param arg1 string
---@return boolean
function AssetsDownloadManager:IsFileNeedDownload(arg1) end

---True when the full manifest lists the path.
---@param arg1 string
---@return boolean
function AssetsDownloadManager:IsFileExist(arg1) end

---The manifest entry of a path, or nil.
---@param arg1 string
---@return ManifestConfig?
function AssetsDownloadManager:GetManifestConfigOfFilePath(arg1) end

---The bundle file of an asset path, recorded.
---@param arg1 string
---@return string
function AssetsDownloadManager:GetAbNameByPathAndRecord(arg1) end

---The asset path recorded for a bundle file.
---@param arg1 string
---@return string
function AssetsDownloadManager:GetPathByAbName(arg1) end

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
---@param arg1 string
---@return AssetsDownloader
function AssetsDownloader.New(arg1) end

---Removes the queue and its scene object.
function AssetsDownloader:Destroy() end

---Takes the task: taskId, platformId, preUrl, list of ManifestConfig.
---@param arg1 string
---@param arg2 string
---@param arg3 string
---@param arg4 List<ManifestConfig>
function AssetsDownloader:SetDownLoads(arg1, arg2, arg3, arg4) end

---Deletes the task's record file.
function AssetsDownloader:ClearDownLoadRecord() end

---Reads the record file: its paths count as stored.
function AssetsDownloader:Init() end

---Starts: onSaveOver(), onLoadUpdate() each frame (may be nil), onError().
---@param arg1 function
---@param arg2 function
---@param arg3 function
function AssetsDownloader:StarDownLoad(arg1, arg2, arg3) end

---The answer to onError: fresh attempts for the failed file.
function AssetsDownloader:ContinueDownload() end

---Only front files are fetched from now on.
function AssetsDownloader:StopAutoDownload() end

---False after StopAutoDownload.
---@return boolean
function AssetsDownloader:IsAutoDownload() end

---Asks for one path ahead of the list.
---@param arg1 string
function AssetsDownloader:AddInFrontAssets(arg1) end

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
---@param arg1 AudioClip
---@param arg2 number?
function AudioSource:PlayOneShot(arg1, arg2) end

---Plays a looping video behind the camera's scene.
---@class BatteMap: Component
---@field videoPlayer VideoPlayer The player it made, or nil. (read-only)
BatteMap = {}

---Plays a video file (by URL) in a loop on the camera's far plane.
---@param arg1 string
function BatteMap:Paly(arg1) end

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
---@overload fun(arg1: Vec3, arg2: Vec3): Bounds
function Bounds.New() end

---Whether a point lies inside or on the box.
---@param arg1 Vec3
---@return boolean
function Bounds:Contains(arg1) end

---Whether two boxes touch or overlap.
---@param arg1 Bounds
---@return boolean
function Bounds:Intersects(arg1) end

---Grows the box to hold a point.
---@param arg1 Vec3
function Bounds:Encapsulate(arg1) end

---The distance along the ray to where it enters the box (0 inside), or nil when it misses.
---@param arg1 Ray
---@return number?
function Bounds:IntersectRay(arg1) end

---A loaded bundle archive: its asset names, its assets, its unloading.
---@class BundleArchive: Object
---@field bundleName string Its bundle name. (read-only)
---@field source string Where it was read from. (read-only)
---@field isLoaded boolean False once unloaded. (read-only)
BundleArchive = {}

---Opens an archive file (or "ARCHIVE!ENTRY", or a jar:file:// address): the archive, or nil and the reason.
---@param arg1 string
---@return BundleArchive
---@return string
function BundleArchive.LoadFromFile(arg1) end

---Opens an archive from bytes (a downloaded body): the archive, or nil and the reason.
---@param arg1 string
---@param arg2 string?
---@return BundleArchive
---@return string
function BundleArchive.LoadFromMemory(arg1, arg2) end

---Opens an archive file on a worker; the operation is done in a later frame.
---@param arg1 string
---@return BundleLoadOperation
function BundleArchive.LoadFromFileAsync(arg1) end

---The archives loaded now, as a list made now.
---@return List<BundleArchive>
function BundleArchive.GetAllLoaded() end

---Its asset names in archive order; the first is its main asset.
---@return List<string>
function BundleArchive:GetAllAssetNames() end

---Whether it holds an asset of that name.
---@param arg1 string
---@return boolean
function BundleArchive:Contains(arg1) end

---LoadAsset(name, typeName): the asset as its kind ("Texture", "Sprite", "TextAsset", ...), or nil.
---@param arg1 string
---@param arg2 string?
---@return Object
function BundleArchive:LoadAsset(arg1, arg2) end

---Frees the archive; with true the objects loaded from it are destroyed too.
---@param arg1 boolean
function BundleArchive:Unload(arg1) end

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
---@param arg1 Vec3
---@return Vec3
function Camera:ViewportToWorldPoint(arg1) end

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
---@param arg1 OrderInfo
---@param arg2 GameRoleInfo
function ChannelSdk:pay(arg1, arg2) end

---Reports a new role.
---@param arg1 GameRoleInfo
function ChannelSdk:createRole(arg1) end

---Reports that a role entered the game.
---@param arg1 GameRoleInfo
function ChannelSdk:enterGame(arg1) end

---Reports a changed role.
---@param arg1 GameRoleInfo
function ChannelSdk:updateRole(arg1) end

---Shows the channel's exit dialog.
function ChannelSdk:exit() end

---The channel's type number.
---@return integer
function ChannelSdk:channelType() end

---The logged-in account's uid; empty when nobody is logged in.
---@return string
function ChannelSdk:userId() end

---A value of the channel's configuration; empty when unknown.
---@param arg1 string
---@return string
function ChannelSdk:getConfigValue(arg1) end

---Opens a URL through the channel.
---@param arg1 string
function ChannelSdk:openURL(arg1) end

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
---@overload fun(arg1: number, arg2: number, arg3: number): Color
---@overload fun(arg1: number, arg2: number, arg3: number, arg4: number): Color
function Color.New() end

---a + (b - a) * t, t clamped to 0..1.
---@param arg1 Color
---@param arg2 Color
---@param arg3 number
---@return Color
function Color.Lerp(arg1, arg2, arg3) end

---A behaviour attached to a scene object; it can run routines and timed calls.
---@class Component: Object
---@field sceneObject SceneObject The object it is attached to. (read-only)
---@field enabled boolean Whether it gets its per-frame calls.
---@field isActiveAndEnabled boolean Enabled and its object active in the hierarchy. (read-only)
Component = {}

---The first live component of that type name on its object, or nil.
---@param arg1 string
---@return Component
function Component:GetComponent(arg1) end

---Runs a function as a routine on this component (see WaitForSeconds); returns its id.
---@param arg1 function
---@return integer
function Component:StartRoutine(arg1) end

---Ends a routine by id.
---@param arg1 integer
function Component:StopRoutine(arg1) end

---Ends every routine of this component.
function Component:StopAllRoutines() end

---Calls a function once after some seconds of game time (while the component lives).
---@param arg1 function
---@param arg2 number
function Component:Invoke(arg1, arg2) end

---Calls a function after a delay, then every interval seconds.
---@param arg1 function
---@param arg2 number
---@param arg3 number
function Component:InvokeRepeating(arg1, arg2, arg3) end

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
---@param arg1 string
---@param arg2 boolean
function CrashReporter.Init(arg1, arg2) end

---From now on, exceptions of the engine log are reported.
function CrashReporter.EnableExceptionHandler() end

---The user id reports carry.
---@param arg1 string
function CrashReporter.SetUserId(arg1) end

---The scene tag reports carry.
---@param arg1 integer
function CrashReporter.SetScene(arg1) end

---A key and value reports carry.
---@param arg1 string
---@param arg2 string
function CrashReporter.PutUserData(arg1, arg2) end

---ReportException(name, message, stackTrace): sends a report now.
---@param arg1 string
---@param arg2 string
---@param arg3 string?
function CrashReporter.ReportException(arg1, arg2, arg3) end

---A line of the agent's own log at a level (CrashReportLogLevel).
---@param arg1 CrashReportLogLevel
---@param arg2 string
---@param arg3 string
function CrashReporter.Log(arg1, arg2, arg3) end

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
---@param arg1 string
function CustomAnalysisProxy:Init(arg1) end

---The user id sent with later events.
---@param arg1 string
function CustomAnalysisProxy:SetUserId(arg1) end

---Sends one event, once, without looking at the outcome.
---@param arg1 string
function CustomAnalysisProxy:SendCustomEvent(arg1) end

---Folders, confined as File is.
---@class Directory
Directory = {}

---Whether a folder is there.
---@param arg1 string
---@return boolean
function Directory.Exists(arg1) end

---Makes a folder and its missing parents.
---@param arg1 string
function Directory.CreateDirectory(arg1) end

---Removes a folder: an empty one, or everything in it with recursive true; never the data directory.
---@param arg1 string
---@param arg2 boolean
function Directory.Delete(arg1, arg2) end

---GetFiles(path, pattern, recursive): the sorted paths of the files whose names match ("*", "?"); pattern "*" when left out.
---@param arg1 string
---@param arg2 string?
---@param arg3 boolean
---@return List<string>
function Directory.GetFiles(arg1, arg2, arg3) end

---The sorted paths of the folders in a folder, as GetFiles does for files.
---@param arg1 string
---@param arg2 string?
---@param arg3 boolean
---@return List<string>
function Directory.GetDirectories(arg1, arg2, arg3) end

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
---@param arg1 string
---@return string
function EncryptionCreator.GetEncryptBytes(arg1) end

---Deciphers URL-safe (or standard) Base64 back into the UTF-8 text.
---@param arg1 string
---@return string
function EncryptionCreator.DeEncryptCode(arg1) end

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
---@param arg1 string
---@return string
function File.ReadAllText(arg1) end

---The file's bytes (a byte string).
---@param arg1 string
---@return string
function File.ReadAllBytes(arg1) end

---Replaces the file with the text, whole or not at all (folders are made).
---@param arg1 string
---@param arg2 string
function File.WriteAllText(arg1, arg2) end

---Replaces the file with the bytes, whole or not at all.
---@param arg1 string
---@param arg2 string
function File.WriteAllBytes(arg1, arg2) end

---Adds the text at the end of the file (made when missing).
---@param arg1 string
---@param arg2 string
function File.AppendAllText(arg1, arg2) end

---Whether a file (not a folder) is there.
---@param arg1 string
---@return boolean
function File.Exists(arg1) end

---Removes a file; a missing one is no error.
---@param arg1 string
function File.Delete(arg1) end

---Copies a file; an existing target is an error unless overwrite is true.
---@param arg1 string
---@param arg2 string
---@param arg3 boolean
function File.Copy(arg1, arg2, arg3) end

---Moves a file inside the data directory; the target must not exist.
---@param arg1 string
---@param arg2 string
function File.Move(arg1, arg2) end

---Existence, kind, size and time of a path.
---@param arg1 string
---@return FileAttributes
function File.GetAttributes(arg1) end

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
---@param arg1 string
---@return FileDownloadHandler
function FileDownloadHandler.New(arg1) end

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
---@param arg1 function
---@return function
function GameClient.ConnectStateConnected(arg1) end

---Handler type function(): the connection ended or failed. Returns its function argument.
---@param arg1 function
---@return function
function GameClient.ConnectStateDisconnected(arg1) end

---Handler type function(messageId, sessionId, retId, retMessage): one server message, the body a byte string. Returns its function argument.
---@param arg1 function
---@return function
function GameClient.ReceiveMessageCallBack(arg1) end

---Stores host, port, connect time-out (s), send and receive time-outs (ms); bufferSize is not used.
---@param arg1 string
---@param arg2 integer
---@param arg3 integer
---@param arg4 integer
---@param arg5 integer
---@param arg6 integer
function GameClient:SetConfigs(arg1, arg2, arg3, arg4, arg5, arg6) end

---Stores the connected, disconnected and message handlers (nil: not called).
---@param arg1 function
---@param arg2 function
---@param arg3 function
function GameClient:SetCallbacks(arg1, arg2, arg3) end

---Connects unless connected; the connected or disconnected handler reports how it went.
function GameClient:SendConnect() end

---Frames a message (16-bit id, 64-bit user id, 32-bit session id, byte string body) and sends it.
---@param arg1 integer
---@param arg2 integer
---@param arg3 integer
---@param arg4 string
function GameClient:Send(arg1, arg2, arg3, arg4) end

---Sends a byte string that is a finished frame, as it is.
---@param arg1 string
function GameClient:SendMessage(arg1) end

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
---@param arg1 string
function GameClient:DispatchProto(arg1) end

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
---@param arg1 IGameWindowNode
---@return GameWindow
function GameWindow.New(arg1) end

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
---@param arg1 string
---@param arg2 function
function HttpProxy:Request(arg1, arg2) end

---PUTs a JSON text to an http(s) URL; callBack(true, body) or callBack(false, error); callBack may be nil.
---@param arg1 string
---@param arg2 string
---@param arg3 function
function HttpProxy:Put(arg1, arg2, arg3) end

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
---@param arg1 string
---@param arg2 string?
---@return Texture
function ImageConversion.LoadImage(arg1, arg2) end

---The PNG file of a decoded texture's pixels (a byte string).
---@param arg1 Texture
---@return string
function ImageConversion.EncodeToPNG(arg1) end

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
---@param arg1 function
---@param arg2 function
---@param arg3 string
function ImageDownloader:SetDownloadCallBacks(arg1, arg2, arg3) end

---Starts a new, empty batch.
function ImageDownloader:ClearTasks() end

---Adds an ImageDownloader.LoadTask to the batch.
---@param arg1 LoadTask
function ImageDownloader:AddDownloadTask(arg1) end

---Starts the batch: cached images from disk, the others fetched.
function ImageDownloader:StartDownLoad() end

---Keys, mouse buttons and the pointer in the current frame.
---@class Input
---@field anyKey boolean Whether some key or button is held. (read-only)
---@field anyKeyDown boolean Whether some key or button went down in this frame. (read-only)
---@field mousePosition Vec2 The pointer in screen pixels from the bottom left. (read-only)
Input = {}

---Whether the key is held in this frame.
---@param arg1 KeyCode
---@return boolean
function Input.GetKey(arg1) end

---Whether the key went down in this frame.
---@param arg1 KeyCode
---@return boolean
function Input.GetKeyDown(arg1) end

---Whether the key came up in this frame.
---@param arg1 KeyCode
---@return boolean
function Input.GetKeyUp(arg1) end

---Whether mouse button 0 (left), 1 (right) or 2 (middle) is held.
---@param arg1 integer
---@return boolean
function Input.GetMouseButton(arg1) end

---Whether the mouse button went down in this frame.
---@param arg1 integer
---@return boolean
function Input.GetMouseButtonDown(arg1) end

---Whether the mouse button came up in this frame.
---@param arg1 integer
---@return boolean
function Input.GetMouseButtonUp(arg1) end

---JSON text to Lua values and back; null is Json.null.
---@class Json
---@field null any The value JSON null reads as, and writes as null. (read-only)
Json = {}

---The value of a JSON text (objects and arrays as tables); an error names the byte where it breaks.
---@param arg1 string
---@return any
function Json.Decode(arg1) end

---The JSON text of a value (compact, or indented by 2 with pretty true); an error names what cannot be written.
---@param arg1 any
---@param arg2 boolean?
---@return string
function Json.Encode(arg1, arg2) end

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
---@param arg1 string
function Log.Info(arg1) end

---Writes a warning line.
---@param arg1 string
function Log.Warning(arg1) end

---Writes an error line.
---@param arg1 string
function Log.Error(arg1) end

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
---@param arg1 function
function MainThreadQueue:Enqueue(arg1) end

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
---@param arg1 ManifestConfig
---@return boolean
function ManifestConfig:Equals(arg1) end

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
---@param arg1 Shader
---@return Material
function Material.New(arg1) end

---The colour property of that name (white when never set).
---@param arg1 string
---@return Color
function Material:GetColor(arg1) end

---SetColor(name, colour): sets a colour property.
---@param arg1 string
---@param arg2 Color
function Material:SetColor(arg1, arg2) end

---Whether the colour property of that name was ever set.
---@param arg1 string
---@return boolean
function Material:HasColor(arg1) end

---The number property of that name (0 when never set).
---@param arg1 string
---@return number
function Material:GetFloat(arg1) end

---SetFloat(name, number): sets a number property.
---@param arg1 string
---@param arg2 number
function Material:SetFloat(arg1, arg2) end

---The vector property of that name ((0, 0, 0, 0) when never set).
---@param arg1 string
---@return Vec4
function Material:GetVector(arg1) end

---SetVector(name, Vec4): sets a vector property.
---@param arg1 string
---@param arg2 Vec4
function Material:SetVector(arg1, arg2) end

---The offset of the texture property of that name ((0, 0) when never set).
---@param arg1 string
---@return Vec2
function Material:GetTextureOffset(arg1) end

---SetTextureOffset(name, Vec2): sets a texture property's offset.
---@param arg1 string
---@param arg2 Vec2
function Material:SetTextureOffset(arg1, arg2) end

---The tiling of the texture property of that name ((1, 1) when never set).
---@param arg1 string
---@return Vec2
function Material:GetTextureScale(arg1) end

---SetTextureScale(name, Vec2): sets a texture property's tiling.
---@param arg1 string
---@param arg2 Vec2
function Material:SetTextureScale(arg1, arg2) end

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
---@param arg1 Object
function Object.Destroy(arg1) end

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
---@param arg1 string
---@return BundleArchive?
function PatchScene:LoadLocalAB(arg1) end

---Path names; nothing here touches the file system.
---@class Path
---@field DirectorySeparatorChar string The separator of path parts.
Path = {}

---a and b joined by a separator (b alone when it is absolute).
---@param arg1 string
---@param arg2 string
---@return string
function Path.Combine(arg1, arg2) end

---The last part of a path.
---@param arg1 string
---@return string
function Path.GetFileName(arg1) end

---The last part without its extension.
---@param arg1 string
---@return string
function Path.GetFileNameWithoutExtension(arg1) end

---The extension with its dot, or "".
---@param arg1 string
---@return string
function Path.GetExtension(arg1) end

---Everything before the last part.
---@param arg1 string
---@return string
function Path.GetDirectoryName(arg1) end

---The path with another extension ("" removes it).
---@param arg1 string
---@param arg2 string
---@return string
function Path.ChangeExtension(arg1, arg2) end

---Whether the last part has an extension.
---@param arg1 string
---@return boolean
function Path.HasExtension(arg1) end

---Whether the path is absolute.
---@param arg1 string
---@return boolean
function Path.IsPathRooted(arg1) end

---The absolute, normalised path; a relative one is taken inside the data directory.
---@param arg1 string
---@return string
function Path.GetFullPath(arg1) end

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
---@overload fun(arg1: number, arg2: number, arg3: number, arg4: number): Quaternion
function Quaternion.New() end

---The rotation by Euler angles in degrees, applied z, then x, then y.
---@param arg1 number
---@param arg2 number
---@param arg3 number
---@return Quaternion
---@overload fun(arg1: Vec3): Quaternion
function Quaternion.Euler(arg1, arg2, arg3) end

---The rotation by degrees about an axis (none for a zero axis).
---@param arg1 number
---@param arg2 Vec3
---@return Quaternion
function Quaternion.AngleAxis(arg1, arg2) end

---The rotation that undoes q.
---@param arg1 Quaternion
---@return Quaternion
function Quaternion.Inverse(arg1) end

---The dot product.
---@param arg1 Quaternion
---@param arg2 Quaternion
---@return number
function Quaternion.Dot(arg1, arg2) end

---The angle between two rotations in degrees, 0..180.
---@param arg1 Quaternion
---@param arg2 Quaternion
---@return number
function Quaternion.Angle(arg1, arg2) end

---The rotation t of the way from a to b along the shortest arc, t clamped to 0..1.
---@param arg1 Quaternion
---@param arg2 Quaternion
---@param arg3 number
---@return Quaternion
function Quaternion.Slerp(arg1, arg2, arg3) end

---The engine's null test.
---@class QueltEngineObjectExtention
QueltEngineObjectExtention = {}

---True for nil and for an engine object that has been destroyed.
---@param arg1 Object
---@return boolean
function QueltEngineObjectExtention.IsNull(arg1) end

---The bridge between the channel SDK and the scripts; a component.
---@class QuickSdkProxy: Component
QuickSdkProxy = {}

---A new bridge on a new scene object "QuickSdkProxy"; it registers with the SDK on its first frame.
---@return QuickSdkProxy
function QuickSdkProxy.New() end

---The ten script callbacks: init success, init failed, login success, login failed, switch account, log out, pay success, pay cancel, pay failed, exit confirmation; any may be nil.
---@param arg1 function
---@param arg2 function
---@param arg3 function
---@param arg4 function
---@param arg5 function
---@param arg6 function
---@param arg7 function
---@param arg8 function
---@param arg9 function
---@param arg10 function
function QuickSdkProxy:SetLuaCallBacks(arg1, arg2, arg3, arg4, arg5, arg6, arg7, arg8, arg9, arg10) end

---Initialises the channel SDK.
function QuickSdkProxy:DoInit() end

---Opens the channel's login.
function QuickSdkProxy:DoLogin() end

---Logs the account out.
function QuickSdkProxy:DoLogOut() end

---Pays an OrderInfo for a GameRoleInfo.
---@param arg1 OrderInfo
---@param arg2 GameRoleInfo
function QuickSdkProxy:DoPay(arg1, arg2) end

---Reports a new role.
---@param arg1 GameRoleInfo
function QuickSdkProxy:DoCreateRole(arg1) end

---Reports that a role entered the game.
---@param arg1 GameRoleInfo
function QuickSdkProxy:DoEnterGame(arg1) end

---Reports a role's new level, without a log line.
---@param arg1 GameRoleInfo
function QuickSdkProxy:DoLevelUp(arg1) end

---Reports a changed role.
---@param arg1 GameRoleInfo
function QuickSdkProxy:DoUpdateRoleInfo(arg1) end

---Shows the channel's exit dialog.
function QuickSdkProxy:DoExit() end

---The channel's type number.
---@return integer
function QuickSdkProxy:GetChannelType() end

---The logged-in account's uid.
---@return string
function QuickSdkProxy:GetUserId() end

---A value of the channel's configuration.
---@param arg1 string
---@return string
function QuickSdkProxy:GetConfigValue(arg1) end

---Opens a URL through the channel.
---@param arg1 string
function QuickSdkProxy:OpenURL(arg1) end

---True after a successful init, false after a failed one.
---@return boolean
function QuickSdkProxy:GetIsInited() end

---The ChannelSdk object itself.
---@return ChannelSdk
function QuickSdkProxy:GetQuikInstance() end

---The SDK's init succeeded.
function QuickSdkProxy:onInitSuccess() end

---The SDK's init failed, with an ErrorMsg.
---@param arg1 ErrorMsg
function QuickSdkProxy:onInitFailed(arg1) end

---A login succeeded, with the UserInfo.
---@param arg1 UserInfo
function QuickSdkProxy:onLoginSuccess(arg1) end

---A login failed, with an ErrorMsg.
---@param arg1 ErrorMsg
function QuickSdkProxy:onLoginFailed(arg1) end

---The player switched accounts, with the UserInfo.
---@param arg1 UserInfo
function QuickSdkProxy:onSwitchAccountSuccess(arg1) end

---The account logged out.
function QuickSdkProxy:onLogoutSuccess() end

---A generic success of the SDK; only logged.
---@param arg1 string
function QuickSdkProxy:onSucceed(arg1) end

---A generic failure of the SDK; only logged.
---@param arg1 string
function QuickSdkProxy:onFailed(arg1) end

---A payment succeeded, with its PayResult.
---@param arg1 PayResult
function QuickSdkProxy:onPaySuccess(arg1) end

---A payment failed, with its PayResult.
---@param arg1 PayResult
function QuickSdkProxy:onPayFailed(arg1) end

---A payment was cancelled, with its PayResult.
---@param arg1 PayResult
function QuickSdkProxy:onPayCancel(arg1) end

---The player left through the channel's exit dialog: the game quits.
function QuickSdkProxy:onExitSuccess() end

---The player agreed to the privacy terms; only logged.
function QuickSdkProxy:onPrivaceAgree() end

---The player refused the privacy terms; only logged.
function QuickSdkProxy:onPrivaceRefuse() end

---A subscription purchase; does nothing.
---@param arg1 string
---@param arg2 string
function QuickSdkProxy:onSubsSkuCallback(arg1, arg2) end

---RSA with PKCS #1 v1.5 padding under the keys of the build settings.
---@class RSAHelper
RSAHelper = {}

---Enciphers a text of at most 117 UTF-8 bytes for the server: 128 bytes.
---@param arg1 string
---@return string
function RSAHelper.RSAEncrypt(arg1) end

---Deciphers bytes the server enciphered for this client into UTF-8 text.
---@param arg1 string
---@return string
function RSAHelper.RSADecrypt(arg1) end

---Random numbers from the engine's generator.
---@class Random
---@field value number A number in 0..1, both ends included. (read-only)
Random = {}

---With two integers: an integer from min up to max - 1 (min when max <= min).
---@param arg1 integer
---@param arg2 integer
---@return integer
---@overload fun(arg1: number, arg2: number): number
function Random.Range(arg1, arg2) end

---Seeds the generator: the same seed gives the same numbers again.
---@param arg1 integer
function Random.InitState(arg1) end

---A half line: an origin and a direction of length 1.
---@class Ray
---@field origin Vec3 Where it starts.
---@field direction Vec3 Where it goes, length 1 (normalised when set).
Ray = {}

---Ray.New(): from the origin along +z.
---@return Ray
---@overload fun(arg1: Vec3, arg2: Vec3): Ray
function Ray.New() end

---The point at a distance along it.
---@param arg1 number
---@return Vec3
function Ray:GetPoint(arg1) end

---Finds, reads and deciphers the game's script files.
---@class ReadLuaHelper
ReadLuaHelper = {}

---The Lua source of a module (dotted name), or nil when it has no file.
---@param arg1 string
---@return string?
function ReadLuaHelper.GetStrFromFile(arg1) end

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
---@overload fun(arg1: number, arg2: number, arg3: number, arg4: number): Rect
function Rect.New() end

---Whether a point lies inside or on the edge.
---@param arg1 Vec2
---@return boolean
function Rect:Contains(arg1) end

---Whether two rectangles share an area.
---@param arg1 Rect
---@return boolean
function Rect:Overlaps(arg1) end

---A texture that something renders into (a video player's target).
---@class RenderTexture: Texture
---@field depth integer Bits of its depth buffer. (read-only)
RenderTexture = {}

---RenderTexture.New(width, height, depth).
---@param arg1 integer
---@param arg2 integer
---@param arg3 integer
---@return RenderTexture
function RenderTexture.New(arg1, arg2, arg3) end

---The built-in resources of the package, by path without extension.
---@class Resources
Resources = {}

---A picture (".png", then ".jpg"), or nil.
---@param arg1 string
---@return Texture
function Resources.LoadTexture(arg1) end

---A sprite of a whole picture with its pivot in the centre, or nil.
---@param arg1 string
---@return Sprite
function Resources.LoadSprite(arg1) end

---A text file (".txt", ".json", ".bytes", ".xml", then as given), or nil.
---@param arg1 string
---@return TextAsset
function Resources.LoadTextAsset(arg1) end

---Whether a file (with its extension) is among the resources.
---@param arg1 string
---@return boolean
function Resources.Exists(arg1) end

---A sound (".wav" or its ".audio.json" sidecar), or nil.
---@param arg1 string
---@return AudioClip
function Resources.LoadAudioClip(arg1) end

---A video (its ".video.json" sidecar), or nil.
---@param arg1 string
---@return VideoClip
function Resources.LoadVideoClip(arg1) end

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
---@param arg1 string
---@return SceneObject
function SceneObject.New(arg1) end

---An active root object by name, or by "root/child/..." path; nil when there is none.
---@param arg1 string
---@return SceneObject
function SceneObject.Find(arg1) end

---Activates or deactivates it (components get their enable and disable calls).
---@param arg1 boolean
function SceneObject:SetActive(arg1) end

---Moves it under another object (nil: to the root); never under its own descendant.
---@param arg1 SceneObject
function SceneObject:SetParent(arg1) end

---The child at an index from 1 to childCount; an error outside.
---@param arg1 integer
---@return SceneObject
function SceneObject:GetChild(arg1) end

---A direct child by name, or nil.
---@param arg1 string
---@return SceneObject
function SceneObject:FindChild(arg1) end

---The object at a "child/grandchild/..." path below it, or nil.
---@param arg1 string
---@return SceneObject
function SceneObject:Find(arg1) end

---Adds a component of a published kind by type name and returns it.
---@param arg1 string
---@return Component
function SceneObject:AddComponent(arg1) end

---Its first live component of that type name, or nil.
---@param arg1 string
---@return Component
function SceneObject:GetComponent(arg1) end

---The first live component of that type name on it or below it, or nil.
---@param arg1 string
---@return Component
function SceneObject:GetComponentInChildren(arg1) end

---Keeps its root object when the scene is replaced.
function SceneObject:KeepAcrossLoads() end

---Full-screen transitions with a covered and a finished callback.
---@class SceneSwitcher: Component
---@field Instance SceneSwitcher The service. (read-only)
SceneSwitcher = {}

---The functions called when the screen is covered and when the effect ends (either may be nil).
---@param arg1 function
---@param arg2 function
function SceneSwitcher:SetCallBacks(arg1, arg2) end

---Fades to a colour: shaderPath, fadedDelay, fadeToColor.
---@param arg1 string
---@param arg2 number
---@param arg3 Color
function SceneSwitcher:DoFadeTransition(arg1, arg2, arg3) end

---Vertical slices of the screen slide away: divisions.
---@param arg1 integer
function SceneSwitcher:DoVerticalSlicesTransition(arg1) end

---Triangle slices of the screen slide away: divisions.
---@param arg1 integer
function SceneSwitcher:DoTriangleSlicesTransition(arg1) end

---Pixelates and clears again: shaderPath, duration.
---@param arg1 string
---@param arg2 number
function SceneSwitcher:DoPixelateTransition(arg1, arg2) end

---Blurs and clears again: shaderPath, duration, blurMax.
---@param arg1 string
---@param arg2 number
---@param arg3 number
function SceneSwitcher:DoBlurTransition(arg1, arg2, arg3) end

---Squares cover the screen: shaderPath, duration, squareSize, smoothness, squareColor.
---@param arg1 string
---@param arg2 number
---@param arg3 Vec2
---@param arg4 number
---@param arg5 Color
function SceneSwitcher:DoSquaresTransition(arg1, arg2, arg3, arg4, arg5) end

---Ripples the screen away: shaderPath, duration, amplitude, speed.
---@param arg1 string
---@param arg2 number
---@param arg3 number
---@param arg4 number
function SceneSwitcher:DoRippleTransition(arg1, arg2, arg3, arg4) end

---The screen opens like doors: shaderPath, duration, perspective, depth, runEffectInReverse.
---@param arg1 string
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@param arg5 boolean
function SceneSwitcher:DoDoorwayTransition(arg1, arg2, arg3, arg4, arg5) end

---The screen is blown away: shaderPath, duration, size.
---@param arg1 string
---@param arg2 number
---@param arg3 number
function SceneSwitcher:DoWindTransition(arg1, arg2, arg3) end

---A mask image grows over the screen: shaderPath, maskTexture, backgroundColor.
---@param arg1 string
---@param arg2 Texture
---@param arg3 Color
function SceneSwitcher:DoImageMaskTransition(arg1, arg2, arg3) end

---Small integers and strings kept by key across runs.
---@class SettingsStore
SettingsStore = {}

---The integer under a key, or the default (0 when none is given).
---@param arg1 string
---@param arg2 integer?
---@return integer
function SettingsStore.GetInt(arg1, arg2) end

---Stores an integer under a key.
---@param arg1 string
---@param arg2 integer
function SettingsStore.SetInt(arg1, arg2) end

---The string under a key, or the default ("" when none is given).
---@param arg1 string
---@param arg2 string?
---@return string
function SettingsStore.GetString(arg1, arg2) end

---Stores a string under a key.
---@param arg1 string
---@param arg2 string
function SettingsStore.SetString(arg1, arg2) end

---Whether a key holds a value.
---@param arg1 string
---@return boolean
function SettingsStore.HasKey(arg1) end

---Removes a key and its value.
---@param arg1 string
function SettingsStore.DeleteKey(arg1) end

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
---@param arg1 function
---@return integer
function SkeletalAnimation:AddEventHandler(arg1) end

---Removes a handler by id.
---@param arg1 integer
function SkeletalAnimation:RemoveEventHandler(arg1) end

---Sets the animation a track plays.
---@param arg1 integer
---@param arg2 string
---@param arg3 boolean
function SkeletalAnimation:SetAnimation(arg1, arg2, arg3) end

---Fire(eventName, track): raises an event now (track 0 when left out).
---@param arg1 string
---@param arg2 integer?
function SkeletalAnimation:Fire(arg1, arg2) end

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
---@param arg1 Texture
---@param arg2 Rect
---@param arg3 Vec2?
---@param arg4 number?
---@return Sprite
function Sprite.Create(arg1, arg2, arg3, arg4) end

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
---@param arg1 integer
---@param arg2 integer
---@return Texture
function Texture.New(arg1, arg2) end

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
---@param arg1 number
---@param arg2 function
---@param arg3 function
---@param arg4 boolean
---@param arg5 boolean
---@param arg6 Object
---@return Timer
function Timer.Register(arg1, arg2, arg3, arg4, arg5, arg6) end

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
---@param arg1 Ease
---@return Tween
---@overload fun(self: Tween, arg1: Ease, arg2: number): Tween
---@overload fun(self: Tween, arg1: Ease, arg2: number, arg3: number): Tween
function Tween:SetEase(arg1) end

---Seconds before it starts.
---@param arg1 number
---@return Tween
function Tween:SetDelay(arg1) end

---Runs n times (-1: until killed), each loop from the start.
---@param arg1 integer
---@return Tween
---@overload fun(self: Tween, arg1: integer, arg2: LoopType): Tween
function Tween:SetLoops(arg1) end

---The end value is an offset from the start (true when not given).
---@param arg1 boolean?
---@return Tween
function Tween:SetRelative(arg1) end

---False keeps a completed tween so Restart can run it again.
---@param arg1 boolean
---@return Tween
function Tween:SetAutoKill(arg1) end

---True steps it by unscaled game time, so a time scale of 0 does not stop it.
---@param arg1 boolean
---@return Tween
function Tween:SetUpdate(arg1) end

---A name of the script's choosing.
---@param arg1 string
---@return Tween
function Tween:SetId(arg1) end

---Called when it starts, after its delay.
---@param arg1 function
---@return Tween
function Tween:OnStart(arg1) end

---Called after every step.
---@param arg1 function
---@return Tween
function Tween:OnUpdate(arg1) end

---Called in each step in which one or more loops end.
---@param arg1 function
---@return Tween
function Tween:OnStepComplete(arg1) end

---Called once when it completes (replaces the completion function of TweenProxy).
---@param arg1 function
---@return Tween
function Tween:OnComplete(arg1) end

---Called once when it is killed.
---@param arg1 function
---@return Tween
function Tween:OnKill(arg1) end

---Stops stepping.
---@return Tween
function Tween:Pause() end

---Steps again after Pause.
---@return Tween
function Tween:Play() end

---Back to the start value and playing, with its delay unless false is given.
---@param arg1 boolean?
---@return Tween
function Tween:Restart(arg1) end

---Back to the start value, paused.
---@return Tween
function Tween:Rewind() end

---Jumps to the end and completes.
---@return Tween
function Tween:Complete() end

---Ends it; with true it completes first.
---@param arg1 boolean
function Tween:Kill(arg1) end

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
---@param arg1 Tween
---@param arg2 function
---@return Tween
function TweenProxy.SetCompleteCall(arg1, arg2) end

---Moves the world position to pos, not snapped.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DoMove(arg1, arg2, arg3, arg4) end

---Moves the world position.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 boolean
---@param arg5 function
---@return Tween
function TweenProxy.DOMove(arg1, arg2, arg3, arg4, arg5) end

---Moves the local position.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 boolean
---@param arg5 function
---@return Tween
function TweenProxy.DOLocalMove(arg1, arg2, arg3, arg4, arg5) end

---Moves the world x.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 boolean
---@param arg5 function
---@return Tween
function TweenProxy.DOMoveX(arg1, arg2, arg3, arg4, arg5) end

---Moves the world y.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 boolean
---@param arg5 function
---@return Tween
function TweenProxy.DOMoveY(arg1, arg2, arg3, arg4, arg5) end

---Moves the world z.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 boolean
---@param arg5 function
---@return Tween
function TweenProxy.DOMoveZ(arg1, arg2, arg3, arg4, arg5) end

---Moves the local x.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 boolean
---@param arg5 function
---@return Tween
function TweenProxy.DOLocalMoveX(arg1, arg2, arg3, arg4, arg5) end

---Moves the local y.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 boolean
---@param arg5 function
---@return Tween
function TweenProxy.DOLocalMoveY(arg1, arg2, arg3, arg4, arg5) end

---Moves the local z.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 boolean
---@param arg5 function
---@return Tween
function TweenProxy.DOLocalMoveZ(arg1, arg2, arg3, arg4, arg5) end

---Turns the world rotation to Euler angles in a RotateMode.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 RotateMode
---@param arg5 function
---@return Tween
function TweenProxy.DORotate(arg1, arg2, arg3, arg4, arg5) end

---Turns the local rotation to Euler angles in a RotateMode.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 RotateMode
---@param arg5 function
---@return Tween
function TweenProxy.DOLocalRotate(arg1, arg2, arg3, arg4, arg5) end

---Turns the world rotation to a quaternion.
---@param arg1 SceneObject
---@param arg2 Quaternion
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DORotateQuaternion(arg1, arg2, arg3, arg4) end

---Turns the local rotation to a quaternion.
---@param arg1 SceneObject
---@param arg2 Quaternion
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOLocalRotateQuaternion(arg1, arg2, arg3, arg4) end

---Scales to a vector or to one number on every axis.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 function
---@return Tween
---@overload fun(arg1: SceneObject, arg2: number, arg3: number, arg4: function): Tween
function TweenProxy.DOScale(arg1, arg2, arg3, arg4) end

---Scales x.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOScaleX(arg1, arg2, arg3, arg4) end

---Scales y.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOScaleY(arg1, arg2, arg3, arg4) end

---Scales z.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOScaleZ(arg1, arg2, arg3, arg4) end

---Punches the local position and swings back.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 integer
---@param arg5 number
---@param arg6 boolean
---@param arg7 function
---@return Tween
function TweenProxy.DOPunchPosition(arg1, arg2, arg3, arg4, arg5, arg6, arg7) end

---Punches the local angles and swings back.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 integer
---@param arg5 number
---@param arg6 function
---@return Tween
function TweenProxy.DOPunchRotation(arg1, arg2, arg3, arg4, arg5, arg6) end

---Punches the scale and swings back.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 integer
---@param arg5 number
---@param arg6 function
---@return Tween
function TweenProxy.DOPunchScale(arg1, arg2, arg3, arg4, arg5, arg6) end

---Shakes the position and ends where it began.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 integer
---@param arg5 number
---@param arg6 boolean
---@param arg7 boolean
---@param arg8 function
---@return Tween
---@overload fun(arg1: SceneObject, arg2: number, arg3: Vec3, arg4: integer, arg5: number, arg6: boolean, arg7: boolean, arg8: function): Tween
---@overload fun(arg1: Camera, arg2: number, arg3: number, arg4: integer, arg5: number, arg6: boolean, arg7: function): Tween
---@overload fun(arg1: Camera, arg2: number, arg3: Vec3, arg4: integer, arg5: number, arg6: boolean, arg7: function): Tween
function TweenProxy.DOShakePosition(arg1, arg2, arg3, arg4, arg5, arg6, arg7, arg8) end

---Shakes the angles and ends where they began.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 integer
---@param arg5 number
---@param arg6 boolean
---@param arg7 function
---@return Tween
---@overload fun(arg1: SceneObject, arg2: number, arg3: Vec3, arg4: integer, arg5: number, arg6: boolean, arg7: function): Tween
---@overload fun(arg1: Camera, arg2: number, arg3: number, arg4: integer, arg5: number, arg6: boolean, arg7: function): Tween
---@overload fun(arg1: Camera, arg2: number, arg3: Vec3, arg4: integer, arg5: number, arg6: boolean, arg7: function): Tween
function TweenProxy.DOShakeRotation(arg1, arg2, arg3, arg4, arg5, arg6, arg7) end

---Shakes the scale and ends where it began.
---@param arg1 SceneObject
---@param arg2 number
---@param arg3 number
---@param arg4 integer
---@param arg5 number
---@param arg6 boolean
---@param arg7 function
---@return Tween
---@overload fun(arg1: SceneObject, arg2: number, arg3: Vec3, arg4: integer, arg5: number, arg6: boolean, arg7: function): Tween
function TweenProxy.DOShakeScale(arg1, arg2, arg3, arg4, arg5, arg6, arg7) end

---Adds an offset to the world position, blending with other such tweens.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 boolean
---@param arg5 function
---@return Tween
function TweenProxy.DOBlendableMoveBy(arg1, arg2, arg3, arg4, arg5) end

---Adds an offset to the local position, blending.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 boolean
---@param arg5 function
---@return Tween
function TweenProxy.DOBlendableLocalMoveBy(arg1, arg2, arg3, arg4, arg5) end

---Turns by Euler angles on top of the world rotation, blending.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 RotateMode
---@param arg5 function
---@return Tween
function TweenProxy.DOBlendableRotateBy(arg1, arg2, arg3, arg4, arg5) end

---Turns by Euler angles on top of the local rotation, blending.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 RotateMode
---@param arg5 function
---@return Tween
function TweenProxy.DOBlendableLocalRotateBy(arg1, arg2, arg3, arg4, arg5) end

---Adds to the scale, blending.
---@param arg1 SceneObject
---@param arg2 Vec3
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOBlendableScaleBy(arg1, arg2, arg3, arg4) end

---The camera aspect.
---@param arg1 Camera
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOAspect(arg1, arg2, arg3, arg4) end

---The camera far clip plane.
---@param arg1 Camera
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOFarClipPlane(arg1, arg2, arg3, arg4) end

---The camera near clip plane.
---@param arg1 Camera
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DONearClipPlane(arg1, arg2, arg3, arg4) end

---The camera field of view.
---@param arg1 Camera
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOFieldOfView(arg1, arg2, arg3, arg4) end

---The camera orthographic size.
---@param arg1 Camera
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOOrthoSize(arg1, arg2, arg3, arg4) end

---A camera background or material colour (_Color unless a property is named).
---@param arg1 Camera
---@param arg2 Color
---@param arg3 number
---@param arg4 function
---@return Tween
---@overload fun(arg1: Material, arg2: Color, arg3: number, arg4: function): Tween
---@overload fun(arg1: Material, arg2: Color, arg3: string, arg4: number, arg5: function): Tween
function TweenProxy.DOColor(arg1, arg2, arg3, arg4) end

---The camera rectangle in pixels.
---@param arg1 Camera
---@param arg2 Rect
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOPixelRect(arg1, arg2, arg3, arg4) end

---The camera rectangle in 0..1 of the screen.
---@param arg1 Camera
---@param arg2 Rect
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DORect(arg1, arg2, arg3, arg4) end

---Blends a material colour towards a colour (_Color unless named).
---@param arg1 Material
---@param arg2 Color
---@param arg3 number
---@param arg4 function
---@return Tween
---@overload fun(arg1: Material, arg2: Color, arg3: string, arg4: number, arg5: function): Tween
function TweenProxy.DOBlendableColor(arg1, arg2, arg3, arg4) end

---A material alpha (_Color unless named) or an audio source volume.
---@param arg1 Material
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@return Tween
---@overload fun(arg1: Material, arg2: number, arg3: string, arg4: number, arg5: function): Tween
---@overload fun(arg1: AudioSource, arg2: number, arg3: number, arg4: function): Tween
function TweenProxy.DOFade(arg1, arg2, arg3, arg4) end

---A material number property.
---@param arg1 Material
---@param arg2 number
---@param arg3 string
---@param arg4 number
---@param arg5 function
---@return Tween
function TweenProxy.DOFloat(arg1, arg2, arg3, arg4, arg5) end

---A material texture offset (_MainTex unless named).
---@param arg1 Material
---@param arg2 Vec2
---@param arg3 number
---@param arg4 function
---@return Tween
---@overload fun(arg1: Material, arg2: Vec2, arg3: string, arg4: number, arg5: function): Tween
function TweenProxy.DOOffset(arg1, arg2, arg3, arg4) end

---A material texture tiling (_MainTex unless named).
---@param arg1 Material
---@param arg2 Vec2
---@param arg3 number
---@param arg4 function
---@return Tween
---@overload fun(arg1: Material, arg2: Vec2, arg3: string, arg4: number, arg5: function): Tween
function TweenProxy.DOTiling(arg1, arg2, arg3, arg4) end

---A material vector property.
---@param arg1 Material
---@param arg2 Vec4
---@param arg3 string
---@param arg4 number
---@param arg5 function
---@return Tween
function TweenProxy.DOVector(arg1, arg2, arg3, arg4, arg5) end

---An audio source pitch.
---@param arg1 AudioSource
---@param arg2 number
---@param arg3 number
---@param arg4 function
---@return Tween
function TweenProxy.DOPitch(arg1, arg2, arg3, arg4) end

---A clickable UI component with a title.
---@class UIButton: UIContainer
---@field title string The caption.
---@field titleColor Color The caption's Color.
---@field titleSize number The caption's size in UI units; 0 or less is 24.
UIButton = {}

---UIButton.New(name): a button without a title.
---@param arg1 string?
---@return UIButton
function UIButton.New(arg1) end

---Calls the function at every click, after those added before; returns its id.
---@param arg1 function
---@return integer
function UIButton:AddClickHandler(arg1) end

---Stops calling the handler of that id (an unknown id: nothing).
---@param arg1 integer
function UIButton:RemoveClickHandler(arg1) end

---Clicks it: runs its handlers in order.
function UIButton:Click() end

---A UI component: an element with children and controllers.
---@class UIContainer: UIElement
---@field numChildren integer How many children it has. (read-only)
---@field children UIElement[] Its children in drawing order, as a table. (read-only)
UIContainer = {}

---UIContainer.New(name): an empty container.
---@param arg1 string?
---@return UIContainer
function UIContainer.New(arg1) end

---Adds an element last (moving it from any other parent) and returns it.
---@param arg1 UIElement
---@return UIElement?
function UIContainer:AddChild(arg1) end

---Takes a child out; false when it is not a child. A script's reference stays valid.
---@param arg1 UIElement
---@return boolean
function UIContainer:RemoveChild(arg1) end

---The child of that name as its own kind (UIButton, UITextField, ...), or nil.
---@param arg1 string
---@return UIElement?
function UIContainer:GetChild(arg1) end

---The child at a 1-based index, or nil outside 1..numChildren.
---@param arg1 integer
---@return UIElement?
function UIContainer:GetChildAt(arg1) end

---A descendant by '/'-separated names ("tips_window/title"), or nil.
---@param arg1 string
---@return UIElement?
function UIContainer:FindPath(arg1) end

---Its controller of that name, or nil.
---@param arg1 string
---@return UIController
function UIContainer:GetController(arg1) end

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
---@param arg1 number
---@param arg2 number
function UIElement:SetPosition(arg1, arg2) end

---Sets width and height in UI units.
---@param arg1 number
---@param arg2 number
function UIElement:SetSize(arg1, arg2) end

---Sets both scales.
---@param arg1 number
---@param arg2 number
function UIElement:SetScale(arg1, arg2) end

---Lets go of its handlers and its subtree's; any later use is an error. Twice does nothing.
function UIElement:Dispose() end

---Moves it to (x, y) in its parent over duration seconds of game time; returns the Tween.
---@param arg1 number
---@param arg2 number
---@param arg3 number
---@return Tween
function UIElement:TweenMove(arg1, arg2, arg3) end

---Scales it to (sx, sy) over duration seconds of game time; returns the Tween.
---@param arg1 number
---@param arg2 number
---@param arg3 number
---@return Tween
function UIElement:TweenScale(arg1, arg2, arg3) end

---Sizes it to w by h UI units over duration seconds of game time; returns the Tween.
---@param arg1 number
---@param arg2 number
---@param arg3 number
---@return Tween
function UIElement:TweenSize(arg1, arg2, arg3) end

---Shows an image by URL.
---@class UILoader: UIElement
---@field url string The image: a resource path, ui://package/image, or what the loader type reads; setting it loads it.
---@field loadFailed boolean Whether the last load failed. (read-only)
UILoader = {}

---UILoader.New(name): a loader of the toolkit's loader type (GameLoader once the game set it).
---@param arg1 string?
---@return UILoader
function UILoader.New(arg1) end

---The UI packages screens are built from (their file is in docs/ui-packages.md).
---@class UIPackages
---@field branch string The language variant trees are built in from now on; "": the base texts.
UIPackages = {}

---Adds the package at a built-in resource path ("PreloadAssets/UI/Patch"); its name, or nil (logged).
---@param arg1 string
---@return string?
function UIPackages.AddPackage(arg1) end

---Adds a package from its text (a TextAsset's); path names it in messages; its name, or nil (logged).
---@param arg1 string
---@param arg2 string
---@return string?
function UIPackages.AddPackageFromText(arg1, arg2) end

---Removes a package by name or path; trees made from it keep working. False when none was added.
---@param arg1 string
---@return boolean
function UIPackages.RemovePackage(arg1) end

---A new tree of a package's component, or nil (logged).
---@param arg1 string
---@param arg2 string
---@return UIContainer?
function UIPackages.CreateObject(arg1, arg2) end

---A bar filled by a value between 0 and a maximum.
---@class UIProgressBar: UIContainer
---@field value number The value shown.
---@field max number The value of a full bar.
---@field fraction number The part filled, 0..1 (0 when max is not positive). (read-only)
---@field barColor Color? The Color of the filled part, or nil for the default green.
UIProgressBar = {}

---UIProgressBar.New(name): a bar at 0 of 100.
---@param arg1 string?
---@return UIProgressBar
function UIProgressBar.New(arg1) end

---The UI of the screen: its size in UI units, its scale, its windows.
---@class UIRoot
---@field width number Width of the screen in UI units. (read-only)
---@field height number Height of the screen in UI units. (read-only)
---@field contentScaleFactor number Pixels per UI unit: the design resolution fitted inside the screen (1 without one). (read-only)
---@field windows UIElement[] The windows showing, in the order they were shown, as a table. (read-only)
UIRoot = {}

---Sets the design resolution the UI is laid out for (both sides positive, else logged).
---@param arg1 integer
---@param arg2 integer
function UIRoot.SetContentScaleFactor(arg1, arg2) end

---Shows a window above the rest of the UI (its first show initialises it).
---@param arg1 UIContainer
function UIRoot.ShowWindow(arg1) end

---Hides a showing window through its hide step.
---@param arg1 UIContainer
function UIRoot.HideWindow(arg1) end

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
---@param arg1 string?
---@return UITextField
function UITextField.New(arg1) end

---The scripts' bridge to the game-analytics SDK.
---@class UmengProxy: Component
---@field Instance UmengProxy The one game-analytics bridge. (read-only)
UmengProxy = {}

---Starts the SDK on the channel "db" .. platformId.
---@param arg1 string
function UmengProxy:Init(arg1) end

---The SDK's test device text.
---@return string
function UmengProxy:GetDeviceId() end

---Signs a user in, with the channel id when one is given and not empty.
---@param arg1 string
---@param arg2 string?
function UmengProxy:ProfileSignIn(arg1, arg2) end

---Signs the user off.
function UmengProxy:ProfileSignOff() end

---The user's level.
---@param arg1 integer
function UmengProxy:SetUserLevel(arg1) end

---A mission (level) begins.
---@param arg1 string
function UmengProxy:StartMission(arg1) end

---A mission (level) is finished.
---@param arg1 string
function UmengProxy:FinishMission(arg1) end

---A bonus of bonusNum from a GA.BonusSource.
---@param arg1 integer
---@param arg2 BonusSource
function UmengProxy:OnGetBonus(arg1, arg2) end

---A payment: cash, coins and a GA.PaySource.
---@param arg1 number
---@param arg2 number
---@param arg3 PaySource
function UmengProxy:OnPay(arg1, arg2, arg3) end

---An item bought, reported as the SDK's item use: id, count, price.
---@param arg1 string
---@param arg2 integer
---@param arg3 number
function UmengProxy:BuyItem(arg1, arg2, arg3) end

---A page is shown.
---@param arg1 string
function UmengProxy:PageBegin(arg1) end

---A page is left.
---@param arg1 string
function UmengProxy:PageEnd(arg1) end

---An event; with alsoCustom true also sent as the game's own HTTP event.
---@param arg1 string
---@param arg2 boolean
---@overload fun(self: UmengProxy, arg1: string, arg2: string)
---@overload fun(self: UmengProxy, arg1: string, arg2: any)
function UmengProxy:CustomEvent(arg1, arg2) end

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
---@overload fun(arg1: number, arg2: number): Vec2
function Vec2.New() end

---The dot product.
---@param arg1 Vec2
---@param arg2 Vec2
---@return number
function Vec2.Dot(arg1, arg2) end

---The distance between two points.
---@param arg1 Vec2
---@param arg2 Vec2
---@return number
function Vec2.Distance(arg1, arg2) end

---a + (b - a) * t, t clamped to 0..1.
---@param arg1 Vec2
---@param arg2 Vec2
---@param arg3 number
---@return Vec2
function Vec2.Lerp(arg1, arg2, arg3) end

---The angle between two directions in degrees, 0..180.
---@param arg1 Vec2
---@param arg2 Vec2
---@return number
function Vec2.Angle(arg1, arg2) end

---The numbers multiplied one by one.
---@param arg1 Vec2
---@param arg2 Vec2
---@return Vec2
function Vec2.Scale(arg1, arg2) end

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
---@overload fun(arg1: number, arg2: number, arg3: number): Vec3
function Vec3.New() end

---The dot product.
---@param arg1 Vec3
---@param arg2 Vec3
---@return number
function Vec3.Dot(arg1, arg2) end

---The cross product.
---@param arg1 Vec3
---@param arg2 Vec3
---@return Vec3
function Vec3.Cross(arg1, arg2) end

---The distance between two points.
---@param arg1 Vec3
---@param arg2 Vec3
---@return number
function Vec3.Distance(arg1, arg2) end

---a + (b - a) * t, t clamped to 0..1.
---@param arg1 Vec3
---@param arg2 Vec3
---@param arg3 number
---@return Vec3
function Vec3.Lerp(arg1, arg2, arg3) end

---The angle between two directions in degrees, 0..180.
---@param arg1 Vec3
---@param arg2 Vec3
---@return number
function Vec3.Angle(arg1, arg2) end

---The numbers multiplied one by one.
---@param arg1 Vec3
---@param arg2 Vec3
---@return Vec3
function Vec3.Scale(arg1, arg2) end

---The smaller number of each pair.
---@param arg1 Vec3
---@param arg2 Vec3
---@return Vec3
function Vec3.Min(arg1, arg2) end

---The larger number of each pair.
---@param arg1 Vec3
---@param arg2 Vec3
---@return Vec3
function Vec3.Max(arg1, arg2) end

---from moved towards to by at most step, never past it.
---@param arg1 Vec3
---@param arg2 Vec3
---@param arg3 number
---@return Vec3
function Vec3.MoveTowards(arg1, arg2, arg3) end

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
---@overload fun(arg1: number, arg2: number, arg3: number, arg4: number): Vec4
function Vec4.New() end

---The dot product.
---@param arg1 Vec4
---@param arg2 Vec4
---@return number
function Vec4.Dot(arg1, arg2) end

---a + (b - a) * t, t clamped to 0..1.
---@param arg1 Vec4
---@param arg2 Vec4
---@param arg3 number
---@return Vec4
function Vec4.Lerp(arg1, arg2, arg3) end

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
---@param arg1 string
---@param arg2 function
function VideoLoader:LoadVideo(arg1, arg2) end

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
---@param arg1 function
---@return integer
function VideoPlayer:AddLoopPointReached(arg1) end

---Removes a handler by id.
---@param arg1 integer
function VideoPlayer:RemoveLoopPointReached(arg1) end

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
---@param arg1 number
---@return WaitForRealSeconds
function WaitForRealSeconds.New(arg1) end

---Yielded by a routine: resume after that many seconds of game time.
---@class WaitForSeconds
---@field seconds number How long to wait.
WaitForSeconds = {}

---WaitForSeconds.New(seconds).
---@param arg1 number
---@return WaitForSeconds
function WaitForSeconds.New(arg1) end

---Yielded by a routine: resume once the function returns true (asked once a frame).
---@class WaitUntil
WaitUntil = {}

---WaitUntil.New(function).
---@param arg1 function
---@return WaitUntil
function WaitUntil.New(arg1) end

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
---@param arg1 string
---@return WebRequest
function WebRequest.Get(arg1) end

---A PUT of a text body, not started yet.
---@param arg1 string
---@param arg2 string
---@return WebRequest
function WebRequest.Put(arg1, arg2) end

---Adds a header before the start; a bad name or a line break in either is an error.
---@param arg1 string
---@param arg2 string
function WebRequest:SetRequestHeader(arg1, arg2) end

---Streams the body of a successful answer into the handler's file instead of memory; before the start.
---@param arg1 FileDownloadHandler
function WebRequest:SetDownloadHandler(arg1) end

---Computes the MD5 of the body as it arrives (read md5 once done); before the start.
---@param arg1 boolean
function WebRequest:SetComputeMd5(arg1) end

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

