/*
 * Checks the address of a GET or a JSON PUT, builds the request and hands it to the shared pump,
 * which calls back when the request ends. Request and Put only forward to RequestUrl and PutUrl,
 * and those two meet in Send. A refused address skips Send and is answered through the engine's
 * post queue, so the callback does not run inside the call that was refused.
 */
#include "shell/download/HttpProxy.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/web/WebAddress.h"
#include "engine/web/WebRequest.h"
#include "shell/core/CoroutineReplacer.h"

namespace shell {

namespace {

bool isWebAddress(const std::string& url) {
  return engine::WebAddress::parse(url).kind == engine::WebAddress::Kind::Http;
}

// The refusal of an address that is not http(s) still answers in a later frame, as a request would.
void refuse(const std::string& url, HttpProxy::HttpCallBack callBack) {
  const std::string error = "not an http or https address: " + url;
  engine::logWarning("[HttpProxy] " + error);
  // Without a callback the warning above is the only trace of the refusal.
  if (!callBack) return;
  engine::Engine::current().post([callBack = std::move(callBack), error] { callBack(false, error); });
}

}  // namespace

void HttpProxy::Request(const std::string& url, HttpCallBack callBack) { RequestUrl(url, std::move(callBack)); }

void HttpProxy::Put(const std::string& url, const std::string& str, HttpCallBack callBack) {
  PutUrl(url, str, std::move(callBack));
}

void HttpProxy::RequestUrl(const std::string& url, HttpCallBack callBack) {
  if (!isWebAddress(url)) return refuse(url, std::move(callBack));
  Send(engine::WebRequest::get(url), std::move(callBack));
}

void HttpProxy::PutUrl(const std::string& url, const std::string& str, HttpCallBack callBack) {
  if (!isWebAddress(url)) return refuse(url, std::move(callBack));
  auto request = engine::WebRequest::put(url, str);
  request->setRequestHeader("Content-Type", "application/json");
  Send(std::move(request), std::move(callBack));
}

void HttpProxy::Send(std::shared_ptr<engine::WebRequest> request, HttpCallBack callBack) {
  // The field is public, so a negative value is raised to 0 before it reaches the request.
  request->setTimeout(std::max(0, timeoutVlaue));
  // The pump holds the request; the callback holds it too, to read and dispose it.
  CoroutineReplacer::Instance()->AddLoading(request, [request, callBack = std::move(callBack)] {
    const bool success = request->result() == engine::WebResult::Success;
    // Copied out before dispose, so the callback's text does not depend on the request.
    const std::string text = success ? request->text() : request->error();
    request->dispose();
    if (callBack) callBack(success, text);
  });
  request->start();
}

}  // namespace shell
