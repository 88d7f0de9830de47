#pragma once
// The success test of a finished web request that the boot scene, the bundle loaders, the
// download queue and the image downloader share: no connection, protocol or data-processing
// error, and a response code of 0 (a local file read) or 200.

#include "engine/web/WebRequest.h"

namespace shell {

inline bool IsRequestSuccess(const engine::WebRequest& request) {
  switch (request.result()) {
    case engine::WebResult::ConnectionError:
    case engine::WebResult::ProtocolError:
    case engine::WebResult::DataProcessingError:
      return false;
    default:
      break;
  }
  const long code = request.responseCode();
  return code == 0 || code == 200;
}

}  // namespace shell
