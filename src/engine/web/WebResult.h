#pragma once
// The outcome kind of a web request.

#include <iosfwd>

namespace engine {

enum class WebResult {
  InProgress,           // not done yet
  Success,              // a response arrived with a status below 400, or a local read succeeded
  ConnectionError,      // no usable response: refused, timed out, dropped, missing local file
  ProtocolError,        // the server answered with a status of 400 or more (the body is kept)
  DataProcessingError,  // the response arrived but could not be processed (bad encoding)
};

// "InProgress", "Success", ... for messages.
const char* webResultName(WebResult result);
std::ostream& operator<<(std::ostream& out, WebResult result);

}  // namespace engine
