---@meta
-- ImageDownloader of the game's script API. Generated from the bridge by shell-pack api-docs; do not edit.

---One image of a batch: fetched from preUrl .. fileName.
---@class LoadTask
---@field title string the image's key within the batch
---@field preUrl string the address the file name is appended to
---@field fileName string the file below the cache folder, and the address's tail
LoadTask = {}

---An empty task.
---@return LoadTask
function LoadTask.New() end

---One available image of a batch.
---@class OverTask
---@field title string the task's title
---@field fileName string the task's file name
---@field srouceByte string the image file's bytes
OverTask = {}

---An empty image.
---@return OverTask
function OverTask.New() end

ImageDownloader = ImageDownloader or {}
ImageDownloader.LoadTask = LoadTask
ImageDownloader.OverTask = OverTask
