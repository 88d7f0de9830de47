// UIProgressBar for scripts.

#include "engine/ui/Elements_lua.h"
#include "engine/ui/ProgressBar.h"

namespace engine::ui::binding {

// Declares Container as the base and routes each property through live before it reaches the bar's
// own getter or setter. fraction has a getter only, since it is derived from value and max: 512 of
// 2048 reads 0.25.
void publishProgressBars(engine::lua::Publisher& lua) {
  lua.publish<ProgressBar>("UIProgressBar", "A bar filled by a value between 0 and a maximum.")
      .base<Container>()
      .factory([](std::optional<std::string> name) {
                 // Built directly rather than through ElementFactory. A nil name becomes an empty
                 // one, and 0 of 100 comes from the initial values of the fields.
                 return engine::lua::Owned<ProgressBar>{std::make_shared<ProgressBar>(name.value_or(""))};
               },
               "UIProgressBar.New(name): a bar at 0 of 100.", {"name?"})
      .property("value", [](ProgressBar& p) { return live(p).value(); },
                [](ProgressBar& p, double v) { live(p).setValue(v); }, "The value shown.")
      .property("max", [](ProgressBar& p) { return live(p).max(); }, [](ProgressBar& p, double m) { live(p).setMax(m); },
                "The value of a full bar.")
      .property("fraction", [](ProgressBar& p) { return live(p).fraction(); },
                "The part filled, 0..1 (0 when max is not positive).")
      .property("barColor", [](ProgressBar& p) { return live(p).barColor(); },
                [](ProgressBar& p, std::optional<Color> c) { live(p).setBarColor(c); },
                "The Color of the filled part, or nil for the default green.");
}

}  // namespace engine::ui::binding
