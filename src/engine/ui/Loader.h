#pragma once
// Shows an image: from a URL or set directly (a render texture, a video's target).
//
// The extension point: the toolkit creates every loader through ElementFactory, whose loader
// type can be replaced. A replacement overrides loadExternal() to fetch images whose URL is
// not inside a UI package, calls onExternalLoadSuccess / onExternalLoadFailed when done, and
// overrides freeExternal() to release what it handed over. The built-in loadExternal()
// takes the image from the built-in resources (URL = resource path without extension).
// "ui://<package>/<image>" URLs name an image listed by a UI package.

#include <memory>
#include <string>

#include "engine/ui/Element.h"
#include "engine/ui/ImageTexture.h"

namespace engine::ui {

class Loader : public Element {
  ENGINE_TYPE_NAME("ui.Loader")

 public:
  using Element::Element;
  ~Loader() override;

  const std::string& url() const { return url_; }
  // Frees the current image and loads the new URL (an empty URL shows nothing); traced as "url".
  void setUrl(std::string url);

  // The image now shown; null while nothing is shown.
  const std::shared_ptr<ImageTexture>& texture() const { return texture_; }
  // Shows an image directly (the URL is kept as it is).
  void setTexture(std::shared_ptr<ImageTexture> texture);
  void setTexture(std::shared_ptr<engine::Texture> texture);

  bool loadFailed() const { return failed_; }

  // Package field "url" (with branch overrides), loaded once the tree stands.
  void linkPackageFields(const PackageNode& node) override;

  void dispose() override;

 protected:
  // Loads an image whose URL is not a package image; must end in one of the two steps below.
  virtual void loadExternal();
  // Releases an image that loadExternal handed over (the built-in one only drops it).
  virtual void freeExternal(const std::shared_ptr<ImageTexture>& texture);
  void onExternalLoadSuccess(std::shared_ptr<ImageTexture> texture);
  void onExternalLoadFailed();
  // Called when the shown image changes (the renderer stretches it over the loader's box,
  // or shows it at its own size when the loader has none).
  virtual void updateLayout() {}

 private:
  void loadContent();
  void clearContent();

  std::string url_;
  std::shared_ptr<ImageTexture> texture_;
  bool external_ = false;  // texture_ came from loadExternal
  bool failed_ = false;
};

}  // namespace engine::ui
