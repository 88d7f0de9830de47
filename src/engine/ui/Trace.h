#pragma once
// The UI change trace: one process-wide observer told whenever a shown property changes
// (a controller's page, a progress bar's value and maximum, a text, a visibility). The path
// is the element's names from the root of its tree ("Main/tips_window/title"); the player
// prints "ui <path> <property>=<value>". Screen transitions (engine/motion) trace under the
// path "transition" with the property "<effect> progress" ("ui transition Fade progress=0.50
// covered=true").

#include <functional>
#include <string>
#include <string_view>

namespace engine::ui {

using TraceListener =
    std::function<void(const std::string& path, const std::string& property, const std::string& value)>;

// Replaces the observer; an empty function stops tracing.
void setTraceListener(TraceListener listener);

class Trace {
 public:
  static bool enabled();
  static void emit(const std::string& path, std::string_view property, const std::string& value);
  // Whole numbers without a fraction ("512"), others with up to six significant digits.
  static std::string formatNumber(double value);

  // While one exists, nothing is traced (a tree being built is not a change on screen).
  class Quiet {
   public:
    Quiet();
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
  };
};

}  // namespace engine::ui
