/*
 * Mirrors the engine's log into a text file for as long as the component lives or until logging is
 * restarted. LogStart opens the file and subscribes to the log, each message then passes through
 * LogCallback into the stream, and close undoes both steps. The open stream and the subscription
 * id are the shared state: a failed open leaves no subscription behind, and close can run at any
 * time, even twice in a row.
 */
#include "shell/presentation/LogWriter.h"

#include "engine/core/Engine.h"
#include "engine/core/LogText.h"

namespace shell {

bool LogWriter::LogStart() {
  // Ends an earlier run first. Without this a second LogStart would overwrite the old subscription
  // id, and that subscription could no longer be removed, so each message would be written twice.
  close();
  fileInfo = std::filesystem::path(engine::app().persistentDataPath()) / LOG_FILE_NAME;
  // With in, out and trunc together a missing file is created and an existing one is emptied.
  // Binary mode keeps each '\n' a single byte on platforms that would otherwise expand it.
  _writer.open(fileInfo, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
  if (!_writer.is_open()) {
    // Logged before the subscription below is made, so this error goes to the engine log only and
    // does not come back to this writer.
    engine::logError("[LogWriter] cannot open " + fileInfo.string());
    return false;
  }
  // Subscribes only once the file is open. The handler captures a bare `this`, so the subscription
  // has to end before the object does; onDestroy sees to that through close.
  subscription_ = engine::Engine::current().log().subscribe(
      [this](const std::string& message, const std::string& trace, engine::LogType type) {
        LogCallback(message, trace, type);
      });
  return true;
}

// Only the message text reaches the file; the stack trace and the log type are ignored, so an
// error and a plain message look the same there.
void LogWriter::LogCallback(const std::string& condition, const std::string&, engine::LogType) {
  // The handler is public and can be called directly, before LogStart or after close; the message
  // is then dropped.
  if (!_writer.is_open()) return;
  // Control bytes from servers and manifests are escaped; the message's own line breaks stay.
  _writer << engine::printableText(condition, std::string_view::npos, engine::LineBreaks::Kept) << '\n';
  // Flushing after each message hands it to the system at once, so the last lines before a crash
  // are not left in the stream's buffer. The price is one write per message.
  _writer.flush();
}

// Unsubscribes before closing the stream, so no further message is delivered to a writer that is
// shutting down. Both halves check their own state, which makes a repeated call do nothing.
void LogWriter::close() {
  // An id of 0 stands for no subscription, so it is reset after use and a later call does not
  // unsubscribe the same id again.
  if (subscription_) {
    // During shutdown the engine may already be gone; tryCurrent then gives null and the id is
    // simply forgotten, as there is no log left to leave.
    if (auto* engine = engine::Engine::tryCurrent()) engine->log().unsubscribe(subscription_);
    subscription_ = 0;
  }
  if (_writer.is_open()) _writer.close();
}

// Must run before the object's memory goes, because the log's handler still points at this object
// until close removes it.
void LogWriter::onDestroy() { close(); }

}  // namespace shell
