/*
 * Turns a finished web request into a bundle archive on demand and remembers the outcome, so that
 * the body is opened once however often it is asked for.
 */
#include "engine/assets/BundleDownloadHandler.h"

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<BundleDownloadHandler> BundleDownloadHandler::get(std::string url) {
  return std::make_shared<BundleDownloadHandler>(WebRequest::get(std::move(url)));
}

std::shared_ptr<BundleArchive> BundleDownloadHandler::archive() {
  if (decoded_) return result_.archive;
  if (!request_ || request_->isDisposed() || !request_->isDone()) {
    result_ = {};
    result_.error = "bundle download: the request is not done";
    return nullptr;
  }
  // Set only after the request is done, so an earlier call can be repeated; from here on success
  // and failure are both final.
  decoded_ = true;
  if (request_->result() != WebResult::Success) {
    result_.status = BundleArchive::LoadStatus::Invalid;
    result_.error = "bundle download " + request_->url() + " failed: " + request_->error();
    return nullptr;
  }
  result_ = BundleArchive::loadFromMemory(request_->data(), request_->url());
  return result_.archive;
}

}  // namespace engine
