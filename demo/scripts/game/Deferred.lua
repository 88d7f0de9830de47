-- The deferred files (the boot's laterUpdateList) fetched while the game runs, on a download
-- queue of our own; progress and the end go to a listener.
local say = require("game.Say")

local Deferred = {}

local TASK_ID = "demo_deferred_download_id"
local RETRIES = 3

local function kb(bytes) return string.format("%.1f KB", bytes / 1024) end

-- listener: onProgress(loadedNum, totalNum, loadedSize, totalSize), onDone(num, size), onFailed()
function Deferred.start(list, platformId, downloadUrl, listener)
  local total = #list
  if total == 0 then
    say("deferred download: nothing to fetch")
    listener.onDone(0, 0)
    return nil
  end
  local queue = AssetsDownloader.New("DemoDeferredDownloads")
  queue:SetDownLoads(TASK_ID, platformId, downloadUrl, list)
  queue:Init()
  say("deferred download started: " .. total .. " files, " .. kb(queue.totalSize))
  local lastNum, lastSize, failures, over = -1, -1, 0, false
  local function progress()
    local num, size = queue.loadedNum, queue.loadedSize
    if num == lastNum and size == lastSize then return end
    lastNum, lastSize = num, size
    local percent = queue.totalSize > 0 and math.floor(size * 100 / queue.totalSize) or 100
    say(string.format("deferred download progress: %d/%d files, %s of %s (%d%%)", num, total, kb(size),
                      kb(queue.totalSize), percent))
    listener.onProgress(num, total, size, queue.totalSize)
  end
  queue:StarDownLoad(
    function()
      if over then return end
      over = true
      progress()
      say("deferred download done: " .. queue.loadedNum .. " files, " .. kb(queue.loadedSize))
      listener.onDone(queue.loadedNum, queue.loadedSize)
      queue:Destroy()
    end,
    progress,
    function()
      failures = failures + 1
      if failures <= RETRIES then
        say("deferred download: a file failed, trying again (" .. failures .. "/" .. RETRIES .. ")")
        Timer.Register(1, function() if not over then queue:ContinueDownload() end end)
      else
        over = true
        say("deferred download failed")
        listener.onFailed()
      end
    end)
  return queue
end

-- Whether the bundle of an asset path is still owed by the deferred list.
function Deferred.bundleOwed(assetPath)
  local manager = AssetsDownloadManager.Instance
  local file = manager:GetAbNameByPathAndRecord(assetPath)
  return file ~= "" and manager:IsFileNeedDownload("AssetBundles/" .. file)
end

return Deferred
