#pragma once
// A web request whose body is a bundle archive (a bundle inside the package, read through
// "jar:file://PACKAGE!/assets/...", or one fetched over HTTP). The body is kept in memory
// and opened as an archive the first time archive() is asked, on the main thread.

#include <memory>
#include <string>

#include "engine/assets/BundleArchive.h"
#include "engine/web/WebRequest.h"

namespace engine {

class BundleDownloadHandler {
 public:
  // A GET of `url`, not started yet.
  static std::shared_ptr<BundleDownloadHandler> get(std::string url);
  explicit BundleDownloadHandler(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {}

  const std::shared_ptr<WebRequest>& request() const { return request_; }

  // Once the request is done: the archive its body holds, or null with the reason in
  // error() (the request failed, the body is no bundle archive, or an archive of that bundle
  // is loaded already). Decoded once; later calls return the same outcome.
  std::shared_ptr<BundleArchive> archive();
  BundleArchive::LoadStatus status() const { return result_.status; }
  const std::string& error() const { return result_.error; }

 private:
  std::shared_ptr<WebRequest> request_;
  BundleArchive::LoadResult result_;
  bool decoded_ = false;
};

}  // namespace engine
