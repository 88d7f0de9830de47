#pragma once
// The scripts' HTTP helper: a GET that hands back the body text and a PUT of a JSON text.
// Each call ends in one callback on the main thread, in a later frame: true with the body,
// or false with the error text. Only http and https addresses are requested, so an address
// from outside never reads a local file.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/TypeName.h"
#include "shell/core/Singleton.h"

namespace engine {
class WebRequest;
}

namespace shell {

class HttpProxy : public Singleton<HttpProxy> {
  ENGINE_TYPE_NAME("HttpProxy")

 public:
  using HttpCallBack = std::function<void(bool success, const std::string& text)>;

  // Time-out of every request, in seconds.
  int timeoutVlaue = 5;

  // GET `url`; callBack may be empty (the result is dropped).
  void Request(const std::string& url, HttpCallBack callBack);
  // PUT `str` to `url` as "application/json".
  void Put(const std::string& url, const std::string& str, HttpCallBack callBack);

  void RequestUrl(const std::string& url, HttpCallBack callBack);
  void PutUrl(const std::string& url, const std::string& str, HttpCallBack callBack);

 private:
  void Send(std::shared_ptr<engine::WebRequest> request, HttpCallBack callBack);
};

}  // namespace shell
