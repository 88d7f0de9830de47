/*
 * Turns one JSON node into typed values, answering a wrong type with a logged warning and the
 * caller's fallback. The constructor settles once which branch override applies, find() chooses
 * between that override and the node itself, and the typed readers are built on find(). The names
 * and the JSON are held by reference, so the strings passed in must outlive the object just as the
 * node must. gearController() climbs from an element through its parents, so it gives a useful
 * answer only once the element has been placed in its tree.
 */
#include "engine/ui/PackageNode.h"

#include "engine/core/Log.h"
#include "engine/ui/Container.h"
#include "engine/ui/Packages.h"

namespace engine::ui {

using nlohmann::json;

PackageNode::PackageNode(const std::string& packageName, const std::string& packagePath, const json& node,
                         const std::string& branch)
    : packageName_(packageName), packagePath_(packagePath), node_(node) {
  // A node that is not an object leaves where_ empty and override_ null, so every later find()
  // gives null and the readers return their fallbacks.
  if (!node.is_object()) return;
  if (auto it = node.find("name"); it != node.end() && it->is_string()) where_ = it->get<std::string>();
  if (!branch.empty() && branch != Packages::MainBranch)
    if (auto b = node.find("branches"); b != node.end() && b->is_object())
      if (auto o = b->find(branch); o != b->end() && o->is_object()) override_ = &*o;
}

const json* PackageNode::find(const char* key, bool branched) const {
  // A key present in the override wins even with a value of the wrong type: string() then warns
  // and returns the fallback, not the node's own text.
  if (branched && override_)
    if (auto it = override_->find(key); it != override_->end()) return &*it;
  if (!node_.is_object()) return nullptr;
  auto it = node_.find(key);
  return it == node_.end() ? nullptr : &*it;
}

// Looks at the node alone, so a key that exists only in the branch override does not count, while
// a key holding JSON null does.
bool PackageNode::has(const char* key) const { return node_.is_object() && node_.contains(key); }

std::string PackageNode::string(const char* key, std::string fallback, bool branched) const {
  auto* v = find(key, branched);
  if (!v) return fallback;
  if (v->is_string()) return v->get<std::string>();
  warn(key, "a string");
  return fallback;
}

double PackageNode::number(const char* key, double fallback) const {
  // Read without `branched`, so an override cannot vary numbers; the same goes for booleans and
  // colours.
  auto* v = find(key);
  if (!v) return fallback;
  if (v->is_number()) return v->get<double>();
  warn(key, "a number");
  return fallback;
}

bool PackageNode::boolean(const char* key, bool fallback) const {
  auto* v = find(key);
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  warn(key, "true or false");
  return fallback;
}

std::optional<Color> PackageNode::color(const char* key) const {
  auto* v = find(key);
  if (!v) return std::nullopt;
  if (v->is_string())
    if (auto c = parseColor(v->get_ref<const std::string&>())) return c;
  warn(key, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  return std::nullopt;
}

std::optional<Color> parseColor(std::string_view text) {
  // The length check also guarantees whole digit pairs, which keeps text[i + 1] below in range.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Alpha starts at 1, so the six-digit form comes out opaque.
  float channels[4] = {1, 1, 1, 1};
  // For "#FF8000" the pairs start at 1, 3 and 5; "80" gives 8 * 16 + 0 = 128, and 128 / 255 is
  // about 0.502, so the result is (1, 0.502, 0, 1).
  for (std::size_t i = 1, n = 0; i < text.size(); i += 2, ++n) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[n] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::map<int, std::string> PackageNode::pages() const {
  std::map<int, std::string> out;
  auto add = [&](const json& pages) {
    if (!pages.is_object()) {
      warn("pages", "an object of page number to text");
      return;
    }
    for (auto& [k, v] : pages.items()) {
      int page = -1;
      try {
        std::size_t used = 0;
        page = std::stoi(k, &used);
        // stoi stops at the first character it cannot use: "2x" gives 2 with one of two characters
        // used, so it is refused. Text without a number, or one too large for int, throws and
        // leaves page at -1.
        if (used != k.size()) page = -1;
      } catch (const std::exception&) {
      }
      if (page < 0 || !v.is_string()) {
        warn("pages", "page numbers mapped to texts");
        continue;
      }
      out[page] = v.get<std::string>();
    }
  };
  // The base pages go in first, because add() overwrites: base {0: "A", 1: "B"} with override {1:
  // "C"} gives {0: "A", 1: "C"}. The override keeps its `pages` directly, not inside a
  // `pageTexts`.
  if (auto* texts = find("pageTexts"); texts && texts->is_object())
    if (auto p = texts->find("pages"); p != texts->end()) add(*p);
  if (override_)
    if (auto p = override_->find("pages"); p != override_->end()) add(*p);
  return out;
}

std::shared_ptr<Controller> PackageNode::gearController(const char* key, const Element& element) const {
  auto* gear = find(key);
  if (!gear) return nullptr;
  // end() is only a placeholder for a non-object; the is_object() test below fails first, so it is
  // never dereferenced.
  auto name = gear->is_object() ? gear->find("controller") : gear->end();
  if (!gear->is_object() || name == gear->end() || !name->is_string()) {
    warn(key, "an object with a \"controller\" name");
    return nullptr;
  }
  const Container* context = element.as<Container>();
  if (!context) context = element.parent();
  auto controller = context ? context->findControllerUpwards(name->get<std::string>()) : nullptr;
  if (!controller)
    logWarning("UI package " + packageName_ + ": \"" + element.path() + "\" follows controller \"" +
               name->get<std::string>() + "\", which no enclosing component has");
  return controller;
}

void PackageNode::warn(const std::string& key, const char* expected) const {
  logWarning("UI package " + packagePath_ + ": " + (where_.empty() ? "an element" : "\"" + where_ + "\"") + ": \"" +
             key + "\" should be " + expected + "; ignored");
}

}  // namespace engine::ui
