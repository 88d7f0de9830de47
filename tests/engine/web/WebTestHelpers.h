#pragma once
// What the web request tests share: an engine that runs frames while requests work, and the
// shell's success test.

#include <openssl/evp.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/web/WebRequest.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace webtest {

inline bool isSuccess(const engine::WebRequest& request) {
  auto r = request.result();
  if (r == engine::WebResult::ConnectionError || r == engine::WebResult::ProtocolError ||
      r == engine::WebResult::DataProcessingError)
    return false;
  return request.responseCode() == 0 || request.responseCode() == 200;
}

inline std::string md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

// Bytes 0..255 repeated, `size` long.
inline std::string pattern(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return out;
}

class WebTest : public ::testing::Test {
 protected:
  // Runs frames (the pump's rhythm, and what hands finished files over) until done.
  bool waitDone(const std::shared_ptr<engine::WebRequest>& request, double seconds = 10) {
    return engine_.runUntilWall([&] { return request->isDone(); }, seconds);
  }
  bool waitUntil(const std::function<bool()>& condition, double seconds = 10) {
    return engine_.runUntilWall(condition, seconds);
  }
  std::shared_ptr<engine::WebRequest> fetch(const std::string& url) {
    auto request = engine::WebRequest::get(url);
    request->start();
    EXPECT_TRUE(waitDone(request)) << url;
    return request;
  }

  testsupport::TestEngine engine_;
};

}  // namespace webtest
