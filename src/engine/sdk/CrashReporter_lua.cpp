// The crash-report agent for scripts.

#include <string>

#include "engine/core/RecordFields.h"
#include "engine/lua/Publish.h"
#include "engine/sdk/CrashReporter.h"

namespace engine {

// Publishes the crash reporter to scripts as static functions, so a script needs no object. Each
// one calls shared() when it runs instead of keeping a reference from publishing time; a reporter
// put in place later by install() therefore receives the calls that follow.
void publishCrashReporter(lua::Publisher& lua) {
  using L = CrashReporter::LogLevel;
  // Each row gives the script's name, the C++ value and a help text. A level added to LogLevel
  // needs a row here before scripts can name it.
  static constexpr EnumValue<L> levels[] = {
      {"Off", L::Off, "nothing"},
      {"Error", L::Error, "errors"},
      {"Warning", L::Warning, "warnings and errors"},
      {"Info", L::Info, "information and above"},
      {"Debug", L::Debug, "debugging lines and above (debug mode only)"},
      {"Verbose", L::Verbose, "everything (debug mode only)"},
  };
  lua.publishEnum<L>("CrashReportLogLevel", levels, "Levels of the crash-report agent's own log lines.");
  // The count of reports and install() are not published, so scripts can neither read the one nor
  // swap the reporter.
  lua.publish<CrashReporter>("CrashReporter", "The crash-report agent: exceptions and reports with user, scene and data.")
      .staticMethod("Init", [](const std::string& appId, bool debug) { CrashReporter::shared().init(appId, debug); },
                    "Starts the agent with the build's application id (never logged); debug mode logs more.",
                    {"appId", "debug"})
      .staticMethod("EnableExceptionHandler", [] { CrashReporter::shared().enableExceptionHandler(); },
                    "From now on, exceptions of the engine log are reported.")
      .staticMethod("SetUserId", [](const std::string& id) { CrashReporter::shared().setUserId(id); },
                    "The user id reports carry.", {"id"})
      .staticMethod("SetScene", [](int scene) { CrashReporter::shared().setScene(scene); }, "The scene tag reports carry.",
                    {"scene"})
      .staticMethod("PutUserData", [](const std::string& k, const std::string& v) { CrashReporter::shared().putUserData(k, v); },
                    "A key and value reports carry.", {"key", "value"})
      .staticMethod("ReportException",
                    [](const std::string& name, const std::string& message, std::optional<std::string> stack) {
                      // The stack is optional for scripts: ReportException("E", "m") passes an
                      // empty stack trace on.
                      CrashReporter::shared().reportException(name, message, stack.value_or(""));
                    },
                    "ReportException(name, message, stackTrace): sends a report now.", {"name", "message", "stack?"})
      .staticMethod("Log", [](L level, const std::string& tag, const std::string& message) {
                      // The level is forwarded as given; no filtering happens here.
                      CrashReporter::shared().log(level, tag, message);
                    },
                    "A line of the agent's own log at a level (CrashReportLogLevel).", {"level", "tag", "message"})
      .staticProperty("isInitialized", [] { return CrashReporter::shared().isInitialized(); }, "Whether Init ran.");
}

}  // namespace engine
