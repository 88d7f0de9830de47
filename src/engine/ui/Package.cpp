/*
 * Parses a UI package's JSON and builds element trees from the components it defines. parse checks
 * the outer shape and copies the definitions; wrong fields inside a component are reported later,
 * when it is built. createComponent works in two passes: buildComponent, fill, build and
 * applyFields recurse through the definitions and create the elements, collecting in gears those
 * that follow a controller or load an image; then the gears are linked, parents first. Reader
 * gives these steps typed access to a node, with branch overrides and warnings. A depth limit and
 * elementBudget_ bound the recursion.
 */
#include "engine/ui/Package.h"

#include <algorithm>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ElementFactory.h"
#include "engine/ui/Loader.h"
#include "engine/ui/Packages.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Trace.h"

namespace engine::ui {

using nlohmann::json;

namespace {

// Depth alone does not bound the work: a component that holds itself twice doubles at each level,
// up to 2^32 elements at depth 32. kMaxElements stops that case.
constexpr int kMaxDepth = 32;
constexpr int kMaxElements = 100000;

bool isMainBranch(const std::string& branch) { return branch.empty() || branch == Packages::MainBranch; }

// Reads node fields, warning (once per field) about values of the wrong type.
class Reader {
 public:
  // The reader keeps references to its arguments and a pointer into the node, so all of them must
  // outlive it. A node that is not an object is accepted: find on it gives end(), so it has no
  // name and no overrides.
  Reader(const std::string& package, const json& node, const std::string& branch)
      : package_(package), node_(node), branch_(branch) {
    if (auto it = node.find("name"); it != node.end() && it->is_string()) where_ = it->get<std::string>();
    if (!isMainBranch(branch))
      if (auto b = node.find("branches"); b != node.end() && b->is_object())
        if (auto o = b->find(branch); o != b->end() && o->is_object()) override_ = &*o;
  }

  // The branch's value when it has one, else the node's.
  const json* find(const char* key, bool branched) const {
    // Only callers that pass branched see the override; number and boolean never do, so a branch
    // cannot move, resize or hide an element. A branch value of the wrong type still wins here,
    // and string then warns and returns the fallback, not the node's value.
    if (branched && override_)
      if (auto it = override_->find(key); it != override_->end()) return &*it;
    auto it = node_.find(key);
    return it == node_.end() ? nullptr : &*it;
  }
  bool has(const char* key) const { return node_.contains(key); }

  std::string string(const char* key, std::string fallback, bool branched = false) const {
    auto* v = find(key, branched);
    if (!v) return fallback;
    if (v->is_string()) return v->get<std::string>();
    warn(key, "a string");
    return fallback;
  }
  double number(const char* key, double fallback) const {
    auto* v = find(key, false);
    if (!v) return fallback;
    if (v->is_number()) return v->get<double>();
    warn(key, "a number");
    return fallback;
  }
  bool boolean(const char* key, bool fallback) const {
    auto* v = find(key, false);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    warn(key, "true or false");
    return fallback;
  }
  // Page texts: the node's, with the branch's pages laid over them.
  std::map<int, std::string> pages() const {
    // The node keeps its texts under pageTexts.pages, a branch directly under pages. The branch is
    // added second, so it replaces the pages it names and leaves the others.
    std::map<int, std::string> out;
    auto add = [&](const json* pages) {
      if (!pages) return;
      if (!pages->is_object()) {
        warn("pages", "an object of page number to text");
        return;
      }
      for (auto& [k, v] : pages->items()) {
        int page = -1;
        // stoi alone would accept "2x" as 2, so the count of used characters must match the key's
        // length. When it throws, on "abc" or a number too big for int, page is still -1 and the
        // entry is refused below.
        try {
          std::size_t used = 0;
          page = std::stoi(k, &used);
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
    if (auto it = node_.find("pageTexts"); it != node_.end() && it->is_object())
      if (auto p = it->find("pages"); p != it->end()) add(&*p);
    if (override_)
      if (auto p = override_->find("pages"); p != override_->end()) add(&*p);
    return out;
  }

  void warn(const std::string& key, const char* expected) const {
    logWarning("UI package " + package_ + ": " + (where_.empty() ? "an element" : "\"" + where_ + "\"") + ": \"" +
               key + "\" should be " + expected + "; ignored");
  }
  const std::string& where() const { return where_; }

 private:
  const std::string& package_;
  const json& node_;
  const std::string& branch_;
  const json* override_ = nullptr;
  std::string where_;
};

}  // namespace

// Returns null on the first problem and, when error is given, sets a message that starts with the
// path. The package is filled step by step, but fail drops it, so callers never see a partly read
// one.
std::shared_ptr<Package> Package::parse(const std::string& text, const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Package> {
    if (error) *error = "UI package " + path + ": " + why;
    return nullptr;
  };
  // Bounded depth: a deeply nested file would overflow the stack when the tree is copied.
  std::string why;
  auto parsed = parseJson(text, &why);
  if (!parsed) return fail(why);
  const json& doc = *parsed;
  if (!doc.is_object()) return fail("not a JSON object");
  auto pkg = std::make_shared<Package>();
  pkg->path_ = path;
  auto name = doc.find("name");
  if (name == doc.end() || !name->is_string() || name->get<std::string>().empty())
    return fail("\"name\" must be a non-empty string");
  pkg->name_ = name->get<std::string>();
  auto components = doc.find("components");
  if (components == doc.end() || !components->is_object()) return fail("\"components\" must be an object");
  for (auto& [cname, def] : components->items())
    if (!def.is_object()) return fail("component \"" + cname + "\" must be an object");
  pkg->components_ = *components;
  auto strings = [&](const char* key, std::vector<std::string>& out) -> bool {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) return false;
    for (auto& v : *it) {
      if (!v.is_string()) return false;
      out.push_back(v.get<std::string>());
    }
    return true;
  };
  if (!strings("branches", pkg->branches_)) return fail("\"branches\" must be a list of names");
  if (!strings("fonts", pkg->fonts_)) return fail("\"fonts\" must be a list of names");
  if (auto images = doc.find("images"); images != doc.end()) {
    if (!images->is_object()) return fail("\"images\" must be an object of image name to resource path");
    for (auto& [iname, ipath] : images->items()) {
      if (!ipath.is_string()) return fail("image \"" + iname + "\" must name a resource path");
      pkg->images_[iname] = ipath.get<std::string>();
    }
  }
  return pkg;
}

std::vector<std::string> Package::componentNames() const {
  std::vector<std::string> out;
  for (auto& [name, def] : components_.items()) out.push_back(name);
  return out;
}

bool Package::hasComponent(const std::string& componentName) const { return components_.contains(componentName); }

std::string Package::imagePath(const std::string& imageName) const {
  auto it = images_.find(imageName);
  return it == images_.end() ? std::string() : it->second;
}

// Null only when the component is unknown; children that cannot be built are logged and left out
// of the tree. gears points into components_, which this const call does not change, so the
// pointers hold until linking is done.
std::shared_ptr<Container> Package::createComponent(const std::string& componentName, const std::string& branch) const {
  auto it = components_.find(componentName);
  if (it == components_.end()) {
    logError("UI package " + name_ + ": no component \"" + componentName + "\"");
    return nullptr;
  }
  Trace::Quiet quiet;
  elementBudget_ = kMaxElements;
  std::vector<std::pair<std::shared_ptr<Element>, const json*>> gears;
  auto root = buildComponent(componentName, *it, branch, 0, gears);
  // Set again because applyFields may have taken a "name" from the definition; the root keeps the
  // component's name.
  root->setName(componentName);

  // Page-driven texts and visibility, and loader URLs, once the whole tree stands: their
  // controllers may belong to any enclosing component. Outer elements first, so that a page
  // change reports a container before what it holds.
  auto depthOf = [](const Element* e) {
    int d = 0;
    for (; e->parent(); e = e->parent()) ++d;
    return d;
  };
  // fill queues children before buildComponent or build queues their container, so the sort is
  // needed. It is stable so that a component's own "showOn" stays ahead of the one on the node
  // that uses it, and the latter, linked last, decides.
  std::stable_sort(gears.begin(), gears.end(),
                   [&](auto& a, auto& b) { return depthOf(a.first.get()) < depthOf(b.first.get()); });
  for (auto& [element, node] : gears) {
    Reader read(path_, *node, branch);
    // The search starts at the element itself when it is a container, so its own controllers can
    // drive it; other elements start at their parent.
    Container* context = dynamic_cast<Container*>(element.get());
    if (!context) context = element->parent();
    auto controllerOf = [&](const json& gear, const char* key) -> std::shared_ptr<Controller> {
      auto name = gear.find("controller");
      if (!gear.is_object() || name == gear.end() || !name->is_string()) {
        read.warn(key, "an object with a \"controller\" name");
        return nullptr;
      }
      auto controller = context ? context->findControllerUpwards(name->get<std::string>()) : nullptr;
      if (!controller)
        logWarning("UI package " + name_ + ": \"" + element->path() + "\" follows controller \"" +
                   name->get<std::string>() + "\", which no enclosing component has");
      return controller;
    };
    if (auto gear = node->find("showOn"); gear != node->end()) {
      if (auto controller = controllerOf(*gear, "showOn")) {
        std::vector<int> pages;
        if (auto p = gear->find("pages"); p != gear->end() && p->is_array()) {
          for (auto& v : *p)
            if (v.is_number_integer()) pages.push_back(v.get<int>());
        } else {
          read.warn("showOn", "an object with a list of \"pages\"");
        }
        element->showOnPages(controller, std::move(pages));
      }
    }
    if (auto gear = node->find("pageTexts"); gear != node->end()) {
      auto* field = dynamic_cast<TextField*>(element.get());
      if (!field) {
        read.warn("pageTexts", "on a text field only");
      } else if (auto controller = controllerOf(*gear, "pageTexts")) {
        // applyFields has already set the text, branch included, so field->text() hands over the
        // element's ordinary text along with the page texts.
        field->followPages(controller, read.pages(), field->text());
      }
    }
    if (auto* loader = dynamic_cast<Loader*>(element.get())) loader->setUrl(read.string("url", "", true));
  }
  return root;
}

std::shared_ptr<Container> Package::buildComponent(
    const std::string& componentName, const json& def, const std::string& branch, int depth,
    std::vector<std::pair<std::shared_ptr<Element>, const json*>>& gears) const {
  Reader read(path_, def, branch);
  std::string kind = read.string("kind", "component");
  // The cast also gives null when create does not know the kind; both cases become a plain
  // Container, so the definition's children have somewhere to go.
  auto container = std::dynamic_pointer_cast<Container>(ElementFactory::create(kind));
  if (!container) {
    logWarning("UI package " + name_ + ": component \"" + componentName + "\" has kind \"" + kind +
               "\", which holds no children; built as a plain component");
    container = std::make_shared<Container>();
  }
  container->setName(componentName);
  container->setSource(name_, componentName);
  fill(*container, def, branch, depth, gears);
  applyFields(*container, def, branch);
  if (def.contains("showOn")) gears.emplace_back(container, &def);
  return container;
}

void Package::fill(Container& container, const json& def, const std::string& branch, int depth,
                   std::vector<std::pair<std::shared_ptr<Element>, const json*>>& gears) const {
  Reader read(path_, def, branch);
  if (auto controllers = def.find("controllers"); controllers != def.end()) {
    if (!controllers->is_array()) {
      read.warn("controllers", "a list");
    } else {
      for (auto& c : *controllers) {
        Reader cread(path_, c, branch);
        if (!c.is_object() || cread.string("name", "").empty()) {
          read.warn("controllers", "a list of objects with a \"name\"");
          continue;
        }
        std::vector<std::string> pageNames;
        int count = 0;
        if (auto pages = c.find("pages"); pages != c.end() && pages->is_array()) {
          // An entry that is no string still takes a place with an empty name, so the later page
          // numbers do not shift.
          for (auto& p : *pages) pageNames.push_back(p.is_string() ? p.get<std::string>() : std::string());
          count = static_cast<int>(pageNames.size());
        } else {
          double n = cread.number("pages", 0);
          // The range is checked before the cast, because converting a double that int cannot hold
          // is undefined. 2.7 gives 2 pages; 0, 0.5 or 20000 gives 0, which is warned about and
          // becomes one page.
          count = n >= 1 && n <= 10000 ? static_cast<int>(n) : 0;
        }
        if (count < 1) {
          cread.warn("pages", "a page count from 1 to 10000 or a list of page names");
          count = 1;
        }
        auto controller = std::make_shared<Controller>(cread.string("name", ""), count, std::move(pageNames));
        double selected = cread.number("selected", 0);
        // setSelectedIndex throws on a page outside the range, so such a value is left out and
        // page 0 stays selected.
        if (selected >= 0 && selected < count) controller->setSelectedIndex(static_cast<int>(selected));
        container.addController(std::move(controller));
      }
    }
  }
  if (auto children = def.find("children"); children != def.end()) {
    if (!children->is_array()) {
      read.warn("children", "a list");
    } else {
      for (auto& node : *children)
        if (auto child = build(node, branch, depth + 1, gears)) container.addChild(std::move(child));
    }
  }
}

// Run once with a component's definition and again with the node that uses it. Each fallback is
// the element's present value, so a definition of 200 by 50 used with "width" 300 gives 300 by 50.
// Texts are set only when the key is there, or the second run would clear what the first had set.
// For a container it comes after fill, so the children already exist.
void Package::applyFields(Element& element, const json& node, const std::string& branch) const {
  Reader read(path_, node, branch);
  if (read.has("name")) element.setName(read.string("name", element.name()));
  element.setPosition(static_cast<float>(read.number("x", element.x())),
                      static_cast<float>(read.number("y", element.y())));
  element.setSize(static_cast<float>(read.number("width", element.width())),
                  static_cast<float>(read.number("height", element.height())));
  element.setVisible(read.boolean("visible", element.visible()));
  if (auto* field = element.as<TextField>()) {
    if (read.find("text", true)) field->setText(read.string("text", "", true));
    if (read.find("font", true)) field->setFont(read.string("font", "", true));
  }
  if (auto* button = element.as<Button>(); button && read.find("title", true))
    button->setTitle(read.string("title", "", true));
  if (auto* bar = element.as<ProgressBar>()) {
    if (read.has("max")) bar->setMax(read.number("max", 100));
    if (read.has("value")) bar->setValue(read.number("value", 0));
  }
}

std::shared_ptr<Element> Package::build(const json& node, const std::string& branch, int depth,
                                        std::vector<std::pair<std::shared_ptr<Element>, const json*>>& gears) const {
  if (!node.is_object()) {
    logWarning("UI package " + name_ + ": a child that is not an object was skipped");
    return nullptr;
  }
  Reader read(path_, node, branch);
  // A component that contains itself stops here: the root is depth 0, copies are built down to
  // depth 32 and the one at 33 is skipped.
  if (depth > kMaxDepth) {
    logError("UI package " + name_ + ": \"" + read.where() + "\" is nested more than " + std::to_string(kMaxDepth) +
             " levels deep (does a component contain itself?); skipped");
    return nullptr;
  }
  if (elementBudget_ <= 0) return nullptr;
  // The root is not counted, so 99999 nodes plus the root make the full 100000, and the node that
  // brings the budget to 0 is refused. It logs once; later nodes return silently at the check
  // above.
  if (--elementBudget_ == 0) {
    logError("UI package " + name_ + ": a tree of more than " + std::to_string(kMaxElements) +
             " elements (do components repeat each other?); the rest is skipped");
    return nullptr;
  }
  std::shared_ptr<Element> element;
  if (node.contains("component")) {
    std::string ref = read.string("component", "");
    auto def = components_.find(ref);
    if (def == components_.end()) {
      logWarning("UI package " + name_ + ": \"" + read.where() + "\" uses the unknown component \"" + ref +
                 "\"; skipped");
      return nullptr;
    }
    element = buildComponent(ref, *def, branch, depth, gears);
  } else {
    std::string kind = read.string("kind", "element");
    element = ElementFactory::create(kind);
    if (!element) {
      logWarning("UI package " + name_ + ": \"" + read.where() + "\" has the unknown kind \"" + kind + "\"; skipped");
      return nullptr;
    }
    if (auto* container = element->as<Container>()) {
      container->setSource(name_, {});
      fill(*container, node, branch, depth, gears);
    }
  }
  applyFields(*element, node, branch);
  // Loaders are queued even without a gear, because their URL is set in the linking pass, when
  // path() in a warning gives the full path.
  if (node.contains("showOn") || node.contains("pageTexts") || element->as<Loader>()) gears.emplace_back(element, &node);
  return element;
}

}  // namespace engine::ui
