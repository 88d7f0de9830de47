// UITextField and UITextAlign for scripts.

#include "engine/ui/Elements_lua.h"
#include "engine/ui/TextField.h"

namespace engine::ui::binding {

// The getters and setters pass the field through live() at each access, then use the class's own
// methods, so its rules hold for scripts too: writing -3 to fontSize reads back as 24, and an
// empty font reads back as "" rather than as the default font's name.
void publishTextFields(engine::lua::Publisher& lua) {
  lua.publishEnum<TextAlign>("UITextAlign", TextAlignValues, "Where a text sits across its box.");

  lua.publish<TextField>("UITextField", "A text on the UI, wrapped to its width.")
      .base<Element>()
      .factory([](std::optional<std::string> name) {
                 // A missing name becomes "", so New() and New("") build the same field. It starts
                 // with the class defaults: no text, black, left aligned.
                 return engine::lua::Owned<TextField>{std::make_shared<TextField>(name.value_or(""))};
               },
               "UITextField.New(name): an empty text field.", {"name?"})
      .property("text", [](TextField& t) { return live(t).text(); },
                [](TextField& t, const std::string& s) { live(t).setText(s); },
                "What it shows; holds until its controller's page changes when it follows one.")
      .property("font", [](TextField& t) { return live(t).font(); },
                [](TextField& t, const std::string& f) { live(t).setFont(f); }, "A font name; empty: the default font.")
      .property("fontSize", [](TextField& t) { return live(t).fontSize(); },
                [](TextField& t, float size) { live(t).setFontSize(size); }, "Size in UI units; 0 or less is 24.")
      .property("color", [](TextField& t) { return live(t).color(); },
                [](TextField& t, const Color& c) { live(t).setColor(c); }, "The text's Color.")
      .property("align", [](TextField& t) { return live(t).align(); },
                [](TextField& t, TextAlign a) { live(t).setAlign(a); }, "Its UITextAlign.");
}

}  // namespace engine::ui::binding
