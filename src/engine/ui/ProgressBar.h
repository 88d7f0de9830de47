#pragma once
// A progress bar: a value between 0 and a maximum. A change of either is traced as one
// call, property "value" with the text "<value> max=<max>" ("ui Main/download_bar value=512 max=2048").

#include "engine/ui/Container.h"

namespace engine::ui {

class ProgressBar : public Container {
  ENGINE_TYPE_NAME("ui.ProgressBar")

 public:
  using Container::Container;

  double value() const { return value_; }
  void setValue(double value);
  double max() const { return max_; }
  void setMax(double max);
  // The shown fraction, 0..1 (0 when the maximum is not positive).
  double fraction() const;

  // The colour of the filled part; none: the renderer's default. The track is the background.
  const std::optional<Color>& barColor() const { return barColor_; }
  void setBarColor(std::optional<Color> color) { barColor_ = color; }

  // Package fields "max", "value" and "barColor".
  void readPackageFields(const PackageNode& node) override;

 private:
  void traceValue() const;

  double value_ = 0;
  double max_ = 100;
  std::optional<Color> barColor_;
};

}  // namespace engine::ui
