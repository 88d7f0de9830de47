#pragma once
// Copies the engine log into the file "gameLog.log" in the persistent data directory, one
// message a line, from LogStart on. The file is emptied at every LogStart.

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

namespace shell {

class LogWriter : public engine::Component {
  ENGINE_TYPE_NAME("LogWriter")

 public:
  static constexpr const char* LOG_FILE_NAME = "gameLog.log";

  std::fstream _writer;
  const char* encoding = "utf-8";  // without byte order mark
  std::filesystem::path fileInfo;

  // Opens (empties) the file and starts copying messages; false (logged) when it cannot open.
  bool LogStart();
  // The log-message handler: appends the message and a line break, then flushes.
  void LogCallback(const std::string& condition, const std::string& stackTrace, engine::LogType type);

 protected:
  void onDestroy() override;

 private:
  void close();
  engine::Log::SubscriptionId subscription_ = 0;
};

}  // namespace shell
