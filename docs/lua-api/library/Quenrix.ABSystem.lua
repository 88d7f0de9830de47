---@meta
-- Quenrix.ABSystem of the game's script API. Generated from the bridge by shell-pack api-docs; do not edit.

---One record of the dependency file: a bundle and the bundles it needs.
---@class AssetBundleData
---@field shortName string Short name; the second lookup key.
---@field fullName string The bundle's file name; the first lookup key.
---@field hash string Content hash as the content build wrote it; not checked.
---@field debugName string Readable name of the content, for logs and download events.
---@field compositeType AssetBundleExportType The export type.
---@field dependencies List<string> Full names of the bundles this one needs, in file order.
---@field isAnalyzed boolean Set once Analyze has linked this record.
---@field dependList List<AssetBundleData> The records of dependencies, same order (nil for a name the file lacks); filled by Analyze. (read-only)
AssetBundleData = {}

---An empty record.
---@return AssetBundleData
function AssetBundleData.New() end

---The dependency data read from the file's binary form; the same lookups.
---@class AssetBundleDataBinaryReader: AssetBundleDataReader
AssetBundleDataBinaryReader = {}

---The dependency data: records by full name and by short name.
---@class AssetBundleDataReader
AssetBundleDataReader = {}

---The record of a full name, or nil.
---@param fullName string
---@return AssetBundleData
function AssetBundleDataReader:GetAssetBundleInfo(fullName) end

---The full name recorded for a short name, or nil.
---@param shortName string
---@return string?
function AssetBundleDataReader:GetFullName(shortName) end

---The record of a short name, or nil.
---@param shortName string
---@return AssetBundleData
function AssetBundleDataReader:GetAssetBundleInfoByShortName(shortName) end

---Links every record to the records of its dependencies (dependList).
---@overload fun(self: AssetBundleDataReader, record: AssetBundleData)
function AssetBundleDataReader:Analyze() end

---How the content build exported a bundle (bit flags); only exactly Root changes behaviour.
---@enum AssetBundleExportType
AssetBundleExportType = {
  Asset = 1,  -- an asset bundle
  Root = 2,  -- a root bundle: the archive goes once its main object is taken
  RootAsset = 3,  -- a root and asset bundle; kept like an asset bundle
  Standalone = 4,  -- a standalone bundle
}

---A loaded bundle: its archive, main object and holds (dependants, anonymous holds, owners).
---@class AssetBundleInfo
---@field onUnloaded function Called at the end of Dispose; set by the loader that made the record. (read-only)
---@field bundle BundleArchive The loaded archive; nil once unloaded. (read-only)
---@field willUnload boolean The main object of a Root bundle was taken: the archive goes on a later frame.
---@field bundleName string The bundle's full name in lower case; the manager's key.
---@field data AssetBundleData The bundle's record of the dependency file.
---@field minLifeTime number Seconds a ready record stays loaded at least.
---@field mainObject Object The archive's first asset, loaded on first use once ready; an error when it holds none. (read-only)
---@field isReady boolean True once the loader completed the record.
---@field refCount integer Dependants plus anonymous holds. (read-only)
---@field isUnused boolean Ready, no holds, no live owner and ready for longer than minLifeTime. (read-only)
---@field deps List<AssetBundleInfo> The records this one needs (a copy); empty once disposed. (read-only)
---@field depChildren List<string> bundleNames of the records that need this one (a copy); empty once disposed. (read-only)
---@field references List<Object> The owner objects (a copy; destroyed ones read as nil until the next isUnused); empty once disposed. (read-only)
AssetBundleInfo = {}

---An empty record with a minimum life time of 5 s.
---@return AssetBundleInfo
function AssetBundleInfo.New() end

---Makes the target hold one more dependant (once per target).
---@param target AssetBundleInfo
function AssetBundleInfo:AddDependency(target) end

---One more anonymous hold.
---@overload fun(self: AssetBundleInfo, owner: Object)
function AssetBundleInfo:Retain() end

---One anonymous hold less.
---@overload fun(self: AssetBundleInfo, owner: Object)
function AssetBundleInfo:Release() end

---Retain(user), then the main object.
---@param user Object
---@return Object
---@overload fun(self: AssetBundleInfo, component: Component, bindSceneObject: boolean): Object
function AssetBundleInfo:Require(user) end

---An active clone of the main template held by the clone, or nil when the main object is no template.
---@return SceneObject
---@overload fun(self: AssetBundleInfo, enable: boolean): SceneObject
---@overload fun(self: AssetBundleInfo, position: Vec3, rotation: Quaternion, enable: boolean): SceneObject
function AssetBundleInfo:Instantiate() end

---Unloads the archive and lets the dependencies go; the record is dead afterwards.
function AssetBundleInfo:Dispose() end

---Restarts the minimum life time of a ready record.
function AssetBundleInfo:ResetLifeTime() end

---Progress of the current load batch.
---@class AssetBundleLoadProgress
---@field percent number Never set. (read-only)
---@field total integer Loaders of the batch when it was last started. (read-only)
---@field complete integer total minus the loaders still unfinished. (read-only)
---@field loader AssetBundleLoader The loader that finished last. (read-only)
AssetBundleLoadProgress = {}

---Brings one bundle in: its dependencies, a load slot, its archive, its record.
---@class AssetBundleLoader
---@field bundleName string The bundle's full name; empty for a bundle the dependency file lacks. (read-only)
---@field bundleData AssetBundleData The bundle's record of the dependency file. (read-only)
---@field bundleInfo AssetBundleInfo The loaded record, or nil. (read-only)
---@field state LoadState Where the loader is. (read-only)
---@field isComplete boolean Loaded or failed. (read-only)
---@field prority integer Load priority, higher first; a dependency has at least its dependants'. (read-only)
---@field id integer Sequence number of the last start; the older loads first among equal priorities. (read-only)
AssetBundleLoader = {}

---The one service that loads asset bundles, with their dependencies, and unloads unused ones.
---@class AssetBundleManager: Component
---@field Instance AssetBundleManager The bundle manager. (read-only)
---@field version string Informational version, "0.1.0".
---@field NAME string Informational name, "AssetBundleManager".
---@field enableLog boolean Writes the detailed "[ABSystem] " lines (on by default).
---@field isCurrentLoading boolean A load batch is in progress. (read-only)
---@field depInfoReader AssetBundleDataReader The dependency data, or nil before Init read a file. (read-only)
---@field onProgress function Called after every finished loader of a batch with its progress; nil by default.
---@field pathResolver AssetBundlePathResolver Where bundles live.
AssetBundleManager = {}

---Reads dep.all from the cache, or the package's copy into the cache, then calls the callback (also on failure).
---@param callback function
---@overload fun(self: AssetBundleManager, depBytes: string, callback?: function)
function AssetBundleManager:Init(callback) end

---Requests the bundle of an asset path (isCust: of a custom name) at priority 0; the handler gets the record or nil.
---@param path string
---@param handler function
---@param isCust? boolean
---@return AssetBundleLoader
---@overload fun(self: AssetBundleManager, path: string, prority: integer, handler: function, isCust?: boolean): AssetBundleLoader
function AssetBundleManager:Load(path, handler, isCust) end

---Calls the action in the frame step that finds the asynchronous operation done.
---@param operation AsyncOperation
---@param callBack function
---@overload fun(self: AssetBundleManager, request: WebRequest, callBack: function)
function AssetBundleManager:AddLoading(operation, callBack) end

---The full name of a short name, or nil.
---@param shortFileName string
---@return string?
function AssetBundleManager:GetAssetBundleFullName(shortFileName) end

---The dependency record whose full name is exactly the argument, or nil.
---@param assetsPath string
---@return AssetBundleData
function AssetBundleManager:GetAssetBundleInfoByAssetPath(assetsPath) end

---The loaded record of an asset path, or nil.
---@param key string
---@return AssetBundleInfo
function AssetBundleManager:GetBundleInfo(key) end

---Disposes unused records, at most 20 per call and none while a batch runs.
---@param force boolean
function AssetBundleManager:UnloadUnusedBundle(force) end

---Disposes the record of an asset path whatever holds it.
---@param key string
function AssetBundleManager:RemoveBundle(key) end

---Unloads the archive, keeping the objects taken from it, within two frame steps.
---@param archive BundleArchive
function AssetBundleManager:RemoveBundleNextFrame(archive) end

---Stops Init, drops the load queues and loaders and disposes every record.
function AssetBundleManager:RemoveAll() end

---Where bundles live: the cache directory, the package addresses, the dependency file's name.
---@class AssetBundlePathResolver
AssetBundlePathResolver = {}

---A resolver with the standard places.
---@return AssetBundlePathResolver
function AssetBundlePathResolver.New() end

---"AssetBundles".
---@return string
function AssetBundlePathResolver:BundleSaveDirName() end

---The package address of a bundle: for a web request (forWWW) or for the direct archive load.
---@param path string
---@param forWWW boolean
---@return string
function AssetBundlePathResolver:GetBundleSourceFile(path, forWWW) end

---"dep.all".
---@return string
function AssetBundlePathResolver:DependFileName() end

---The cache directory in the persistent data directory, made on first use.
---@return string
function AssetBundlePathResolver:BundleCacheDir() end

---Handler type function(info): a load request's answer, the record or nil when it failed.
---@class LoadAssetCompleteHandler
LoadAssetCompleteHandler = {}

---Returns its function argument as this handler type.
---@param handler function
---@return function
function LoadAssetCompleteHandler.New(handler) end

---Handler type function(progress): a loader of the current batch finished.
---@class LoadProgressHandler
LoadProgressHandler = {}

---Returns its function argument as this handler type.
---@param handler function
---@return function
function LoadProgressHandler.New(handler) end

---Where a bundle loader is.
---@enum LoadState
LoadState = {
  State_None = 0,  -- not started, or its bundle was unloaded
  State_Loading = 1,  -- waiting for dependencies, a slot or the archive
  State_Error = 2,  -- failed; fails at once on every later request
  State_Complete = 3,  -- loaded: bundleInfo is the record
}

Quenrix = Quenrix or {}
Quenrix.ABSystem = Quenrix.ABSystem or {}
Quenrix.ABSystem.AssetBundleData = AssetBundleData
Quenrix.ABSystem.AssetBundleDataBinaryReader = AssetBundleDataBinaryReader
Quenrix.ABSystem.AssetBundleDataReader = AssetBundleDataReader
Quenrix.ABSystem.AssetBundleExportType = AssetBundleExportType
Quenrix.ABSystem.AssetBundleInfo = AssetBundleInfo
Quenrix.ABSystem.AssetBundleLoadProgress = AssetBundleLoadProgress
Quenrix.ABSystem.AssetBundleLoader = AssetBundleLoader
Quenrix.ABSystem.AssetBundleManager = AssetBundleManager
Quenrix.ABSystem.AssetBundlePathResolver = AssetBundlePathResolver
Quenrix.ABSystem.LoadAssetCompleteHandler = LoadAssetCompleteHandler
Quenrix.ABSystem.LoadProgressHandler = LoadProgressHandler
Quenrix.ABSystem.LoadState = LoadState
