#include "shell/presentation/VideoLoader.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/web/WebRequest.h"
#include "shell/core/AtomicFileWriter.h"
#include "shell/core/CoroutineReplacer.h"

namespace shell {

namespace {
std::string combine(const std::string& base, const std::string& relative) {
  if (base.empty() || base.back() == '/') return base + relative;
  return base + "/" + relative;
}

// The failure line stands as it is, for whoever searches the log for it; what failed and why
// follow on a line of their own.
void logCopyFailed(const std::string& path, const std::string& reason) {
  engine::logError("copy video file failed !");
  engine::logError("[VideoLoader] " + path + ": " + (reason.empty() ? std::string("the request failed") : reason));
}
}  // namespace

void VideoLoader::LoadVideo(const std::string& url, VideoLoadOverCall onLoadOver) {
  loadOverCall = onLoadOver;
  auto relative = engine::ArchiveReader::normalizeEntryName(url);
  if (!relative) {
    engine::logError("[VideoLoader] refused video path \"" + url + "\": " + relative.error());
    if (onLoadOver) onLoadOver(false, "");
    return;
  }
  auto& app = engine::app();
  fromFile = combine(app.streamingAssetsPath(), *relative);
  toFile = combine(app.persistentDataPath(), *relative);

  std::error_code ec;
  if (std::filesystem::exists(toFile, ec)) {
    if (onLoadOver) onLoadOver(true, toFile);
    return;
  }
  engine::logInfo("copy file to persistent " + fromFile);
  auto request = engine::WebRequest::get(fromFile);
  const std::string source = fromFile, target = toFile;
  CoroutineReplacer::Instance()->AddLoading(request, [request, source, target, onLoadOver] {
    bool ok = request->result() == engine::WebResult::Success && request->error().empty();
    if (!ok) {
      logCopyFailed(source, request->error());
    } else {
      try {
        // Written whole or not at all: an existing target is reused later without a check.
        AtomicFileWriter::WriteAllBytes(target, request->data());
      } catch (const std::exception& e) {
        logCopyFailed(target, e.what());
        ok = false;
      }
    }
    request->dispose();
    if (onLoadOver) onLoadOver(ok, target);
  });
  try {
    request->start();
  } catch (const engine::InvalidOperationError& e) {
    logCopyFailed(fromFile, e.what());
    request->dispose();  // the pump drops a disposed request without calling back
    if (onLoadOver) onLoadOver(false, toFile);
  }
}

}  // namespace shell
