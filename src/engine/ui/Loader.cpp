#include "engine/ui/Loader.h"

#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/ui/Package.h"
#include "engine/ui/PackageNode.h"
#include "engine/ui/Packages.h"

namespace engine::ui {

namespace {
constexpr std::string_view kPackagePrefix = "ui://";

std::string describe(const std::shared_ptr<ImageTexture>& t) {
  if (!t) return "none";
  return std::to_string(t->width()) + "x" + std::to_string(t->height());
}
}  // namespace

Loader::~Loader() = default;

void Loader::setUrl(std::string url) {
  if (url == url_) return;
  clearContent();
  url_ = std::move(url);
  trace("url", url_);
  loadContent();
}

void Loader::setTexture(std::shared_ptr<ImageTexture> texture) {
  clearContent();
  texture_ = std::move(texture);
  failed_ = false;
  trace("texture", describe(texture_));
  updateLayout();
}

void Loader::setTexture(std::shared_ptr<engine::Texture> texture) {
  // The conditional's type is a pointer to ImageTexture, so this calls the other overload, not
  // itself. A null texture stays null there and shows nothing.
  setTexture(texture ? std::make_shared<ImageTexture>(std::move(texture)) : nullptr);
}

void Loader::linkPackageFields(const PackageNode& node) {
  Element::linkPackageFields(node);
  setUrl(node.string("url", "", true));
}

void Loader::dispose() {
  clearContent();
  Element::dispose();
}

void Loader::loadContent() {
  failed_ = false;
  if (url_.empty() || isDisposed()) return;
  if (url_.starts_with(kPackagePrefix)) {
    std::string_view rest = std::string_view(url_).substr(kPackagePrefix.size());
    auto slash = rest.find('/');
    Package* package = slash == std::string_view::npos ? nullptr : Packages::byName(rest.substr(0, slash));
    std::string file = package ? package->imagePath(std::string(rest.substr(slash + 1))) : std::string();
    auto picture = file.empty() ? nullptr : engine::Texture::loadResource(file);
    if (!picture) {
      failed_ = true;
      logWarning("loader " + path() + ": no package image " + url_);
      return;
    }
    texture_ = std::make_shared<ImageTexture>(std::move(picture));
    updateLayout();
    return;
  }
  loadExternal();
}

void Loader::loadExternal() {
  auto picture = engine::Texture::loadResource(url_);
  if (!picture) {
    logWarning("loader " + path() + ": no image " + url_ + " in the built-in resources");
    onExternalLoadFailed();
    return;
  }
  onExternalLoadSuccess(std::make_shared<ImageTexture>(std::move(picture)));
}

void Loader::freeExternal(const std::shared_ptr<ImageTexture>& texture) {}

void Loader::onExternalLoadSuccess(std::shared_ptr<ImageTexture> texture) {
  // An overriding loadExternal may finish later, after dispose has run; the result is then not
  // shown.
  if (isDisposed()) return;
  if (texture_ && external_) freeExternal(texture_);
  texture_ = std::move(texture);
  external_ = true;
  failed_ = false;
  updateLayout();
}

void Loader::onExternalLoadFailed() {
  failed_ = true;
  updateLayout();
}

void Loader::clearContent() {
  if (texture_ && external_) freeExternal(texture_);
  texture_.reset();
  external_ = false;
}

}  // namespace engine::ui
