// The built-in resources for scripts: paths relative to the package's resources folder,
// without extension. A missing resource gives nil. (The media room adds sounds and videos.)

#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/lua/Publish.h"

namespace engine {

namespace {
// Wraps a shared pointer as the Owned result that the loaders below return. T is deduced from the
// pointer; a bare nullptr carries no such type, which is why LoadSprite has to name Sprite.
template <class T>
lua::Owned<T> owned(std::shared_ptr<T> p) {
  return {std::move(p)};
}
}  // namespace

void publishResources(lua::Publisher& lua) {
  lua.publish<Resources>("Resources", "The built-in resources of the package, by path without extension.")
      .staticMethod("LoadTexture", [](const std::string& p) { return owned(Resources::loadTexture(p)); },
                    "A picture (\".png\", then \".jpg\"), or nil.", {"path"})
      .staticMethod("LoadSprite", [](const std::string& p) {
                      auto t = Resources::loadTexture(p);
                      // Both returns of this lambda must have the same type, Owned<Sprite>. A
                      // missing picture ends here, before its size is read.
                      if (!t) return owned<Sprite>(nullptr);
                      // For a 640 x 480 picture this is {0, 0, 640, 480}; at the default 100
                      // pixels per unit the sprite measures 6.4 x 4.8 world units.
                      const Rect whole{0, 0, float(t->width()), float(t->height())};
                      return owned(Sprite::create(t, whole, {0.5f, 0.5f}));
                    },
                    "A sprite of a whole picture with its pivot in the centre, or nil.", {"path"})
      .staticMethod("LoadTextAsset", [](const std::string& p) { return owned(Resources::loadText(p)); },
                    "A text file (\".txt\", \".json\", \".bytes\", \".xml\", then as given), or nil.", {"path"})
      .staticMethod("Exists", [](const std::string& file) { return Resources::exists(file); },
                    "Whether a file (with its extension) is among the resources.", {"file"});
}

}  // namespace engine
