/*
 * Keeps a bar's value and maximum, refusing numbers that are not finite and tracing real changes.
 * The value is stored as given; it is limited only when fraction() derives the filled part.
 */
#include "engine/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/PackageNode.h"
#include "engine/ui/Trace.h"

namespace engine::ui {

void ProgressBar::readPackageFields(const PackageNode& node) {
  Container::readPackageFields(node);
  // The maximum is read first, so the trace of the value already carries the new maximum.
  if (node.has("max")) setMax(node.number("max", 100));
  if (node.has("value")) setValue(node.number("value", 0));
  if (node.has("barColor")) barColor_ = node.color("barColor");
}

void ProgressBar::setValue(double value) {
  if (!std::isfinite(value)) {
    logWarning("progress bar " + path() + ": value ignored, not a finite number");
    return;
  }
  if (value == value_) return;
  value_ = value;
  traceValue();
}

void ProgressBar::setMax(double max) {
  if (!std::isfinite(max)) {
    logWarning("progress bar " + path() + ": maximum ignored, not a finite number");
    return;
  }
  if (max == max_) return;
  max_ = max;
  traceValue();
}

double ProgressBar::fraction() const {
  // Avoids dividing by zero. Otherwise 512 of 2048 gives 0.25, and 3000 of 2048 is clamped to 1.
  if (max_ <= 0) return 0;
  return std::clamp(value_ / max_, 0.0, 1.0);
}

void ProgressBar::traceValue() const { trace("value", Trace::formatNumber(value_) + " max=" + Trace::formatNumber(max_)); }

}  // namespace engine::ui
