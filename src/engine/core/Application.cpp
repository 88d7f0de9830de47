/*
 * Logs URLs before passing them to the installed opener, and records a request to quit for others
 * to poll.
 */
#include "engine/core/Application.h"

#include "engine/core/Log.h"

namespace engine {

void Application::openURL(const std::string& url) {
  logInfo("open URL " + url);
  if (urlOpener_) urlOpener_(url);
}

void Application::quit(int exitCode) {
  // The first request wins: quit(3) followed by quit(0) leaves the exit code at 3.
  if (!quitCode_) quitCode_ = exitCode;
}

}  // namespace engine
