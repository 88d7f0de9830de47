/*
 * Turns the JSON text of a UI package into a checked Package, and builds element trees from the
 * component descriptions it keeps. Parsing ends at the first field it refuses, whereas building
 * mostly warns and then skips or falls back. createComponent starts a recursion of buildComponent,
 * fill and build, which share one Build for the element count and the pending links. Linking runs
 * only after the whole tree has been built within its bound; a tree over the bound is dropped
 * whole.
 */
#include "engine/ui/Package.h"

#include <algorithm>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/ui/ElementFactory.h"
#include "engine/ui/PackageNode.h"
#include "engine/ui/Trace.h"

namespace engine::ui {

using nlohmann::json;

namespace {

// Element nesting is cut here, so a component that contains itself is reported, not followed.
constexpr int kMaxDepth = 32;
// Each element level takes two JSON levels ({"children": [ ... ]}); room for that and for the
// fields of the deepest element.
constexpr int kMaxJsonDepth = 2 * kMaxDepth + 16;

}  // namespace

// What one createComponent gathers: the nodes to link once the tree stands, and the count
// against the package's bound.
struct Package::Build {
  explicit Build(const std::string& b) : branch(b) {}
  const std::string& branch;
  struct Link {
    std::shared_ptr<Element> element;
    const json* node;
    int depth;
  };
  std::vector<Link> links;
  int taken = 0;
  bool overBound = false;
};

Result<std::shared_ptr<Package>> Package::parse(const std::string& text, const std::string& path) {
  auto fail = [&](const std::string& why) { return Failure("UI package " + path + ": " + why); };
  auto parsed = parseJsonObject(text, {}, kMaxJsonDepth);
  if (!parsed) return fail(parsed.error());
  const json& doc = *parsed;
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
  // Copied because doc ends with this call, while later builds read these definitions and keep
  // pointers into them until their links have run.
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
  if (auto bound = doc.find("maxElements"); bound != doc.end()) {
    // The type is tested before get, and the range in 64 bits before narrowing to int, so
    // 4294967297 is refused instead of wrapping to 1.
    if (!bound->is_number_integer() || bound->get<std::int64_t>() < 1 ||
        bound->get<std::int64_t>() > MaxElementsCeiling)
      return fail("\"maxElements\" must be a whole number from 1 to " + std::to_string(MaxElementsCeiling));
    pkg->maxElements_ = bound->get<int>();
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

std::shared_ptr<Container> Package::createComponent(const std::string& componentName, const std::string& branch) const {
  auto it = components_.find(componentName);
  if (it == components_.end()) {
    logError("UI package " + name_ + ": no component \"" + componentName + "\"");
    return nullptr;
  }
  Trace::Quiet quiet;
  Build state{branch};
  // The root counts as one element; the result needs no check, since the bound is at least 1.
  take(state);
  auto root = buildComponent(componentName, *it, state, 0);
  if (state.overBound) {
    // Components that hold copies of one another grow with every level; stop before the
    // tree takes the memory.
    logError("UI package " + name_ + ": component \"" + componentName + "\" reads more than " +
             std::to_string(maxElements_) + " elements and controllers (the package's \"maxElements\"); not built");
    return nullptr;
  }
  root->setName(componentName);

  // Page-driven texts and visibility, and loader URLs, once the whole tree stands: their
  // controllers may belong to any enclosing component. Outer elements first, so that a page
  // change reports a container before what it holds.
  std::stable_sort(state.links.begin(), state.links.end(), [](auto& a, auto& b) { return a.depth < b.depth; });
  // An instance of a component has two links at the same depth, the definition's and then its own
  // node's. The stable sort keeps that order, so the instance's fields are linked last.
  for (auto& link : state.links) link.element->linkPackageFields(PackageNode(name_, path_, *link.node, branch));
  return root;
}

// Once set, overBound makes every later call fail at once. With a bound of 3, the root and two
// more nodes pass and the fourth sets the flag. A component that holds itself twice would reach
// 16383 elements by depth 13, so the depth limit alone would not contain it.
bool Package::take(Build& state) const {
  if (state.overBound) return false;
  if (++state.taken > maxElements_) state.overBound = true;
  return !state.overBound;
}

std::shared_ptr<Container> Package::buildComponent(const std::string& componentName, const json& def, Build& state,
                                                   int depth) const {
  PackageNode read(name_, path_, def, state.branch);
  std::string kind = read.string("kind", "component");
  // The cast gives null both for an unknown kind and for an element that is not a Container, so
  // either one falls back below.
  auto container = std::dynamic_pointer_cast<Container>(ElementFactory::create(kind));
  if (!container) {
    logWarning("UI package " + name_ + ": component \"" + componentName + "\" has kind \"" + kind +
               "\", which holds no children; built as a plain component");
    container = std::make_shared<Container>();
  }
  container->setName(componentName);
  container->setSource(name_, componentName);
  // Controllers and children go in before the container reads its own fields. Its link is
  // therefore stored after those of its descendants, and the sort in createComponent moves it
  // ahead of them.
  fill(*container, def, state, depth);
  container->readPackageFields(read);
  state.links.push_back({container, &def, depth});
  return container;
}

void Package::fill(Container& container, const json& def, Build& state, int depth) const {
  PackageNode read(name_, path_, def, state.branch);
  if (auto controllers = def.find("controllers"); controllers != def.end()) {
    if (!controllers->is_array()) {
      read.warn("controllers", "a list");
    } else {
      for (auto& c : *controllers) {
        // Counted before validation, so malformed entries use up the bound too. Going over it
        // leaves fill at once, without adding children.
        if (!take(state)) return;
        PackageNode cread(name_, path_, c, state.branch);
        if (!c.is_object() || cread.string("name", "").empty()) {
          read.warn("controllers", "a list of objects with a \"name\"");
          continue;
        }
        std::vector<std::string> pageNames;
        int count = 0;
        if (auto pages = c.find("pages"); pages != c.end() && pages->is_array()) {
          // A non-string entry becomes an empty name instead of being dropped, so the pages after
          // it keep their index.
          for (auto& p : *pages) pageNames.push_back(p.is_string() ? p.get<std::string>() : std::string());
          count = static_cast<int>(pageNames.size());
        } else {
          double n = cread.number("pages", 0);
          // The range is checked on the double before the cast. 2.7 gives 2 pages, while 0.5,
          // 20000 or a missing field give 0 and end in the warning and the single page below.
          count = n >= 1 && n <= 10000 ? static_cast<int>(n) : 0;
        }
        if (count < 1) {
          cread.warn("pages", "a page count from 1 to 10000 or a list of page names");
          count = 1;
        }
        auto controller = std::make_shared<Controller>(cread.string("name", ""), count, std::move(pageNames));
        double selected = cread.number("selected", 0);
        // With 3 pages, 0 to 2 are accepted and 1.9 selects 1; any other number is ignored, with
        // no warning here.
        if (selected >= 0 && selected < count) controller->setSelectedIndex(static_cast<int>(selected));
        container.addController(std::move(controller));
      }
    }
  }
  if (auto children = def.find("children"); children != def.end()) {
    if (!children->is_array()) {
      read.warn("children", "a list");
    } else {
      for (auto& node : *children) {
        // A null child loses only itself and its siblings go on, but once the bound is passed each
        // enclosing fill stops here as well.
        if (state.overBound) return;
        if (auto child = build(node, state, depth + 1)) container.addChild(std::move(child));
      }
    }
  }
}

std::shared_ptr<Element> Package::build(const json& node, Build& state, int depth) const {
  // Every child node counts, skipped ones too, so that neither building nor reporting grows
  // past the bound.
  if (!take(state)) return nullptr;
  if (!node.is_object()) {
    logWarning("UI package " + name_ + ": a child that is not an object was skipped");
    return nullptr;
  }
  PackageNode read(name_, path_, node, state.branch);
  // The root is depth 0, so children are built down to depth 32 and refused at 33. Under the
  // default bound, a component with itself as its one child gives 32 nested copies and one error.
  if (depth > kMaxDepth) {
    logError("UI package " + name_ + ": \"" + read.where() + "\" is nested more than " + std::to_string(kMaxDepth) +
             " levels deep (does a component contain itself?); skipped");
    return nullptr;
  }
  std::shared_ptr<Element> element;
  if (node.contains("component")) {
    // The definition supplies the kind, controllers and children; fill is not run on the
    // instance's node.
    std::string ref = read.string("component", "");
    auto def = components_.find(ref);
    if (def == components_.end()) {
      logWarning("UI package " + name_ + ": \"" + read.where() + "\" uses the unknown component \"" + ref +
                 "\"; skipped");
      return nullptr;
    }
    // The instance's own fields are laid over the component's.
    element = buildComponent(ref, *def, state, depth);
  } else {
    std::string kind = read.string("kind", "element");
    element = ElementFactory::create(kind);
    if (!element) {
      logWarning("UI package " + name_ + ": \"" + read.where() + "\" has the unknown kind \"" + kind + "\"; skipped");
      return nullptr;
    }
    if (auto* container = element->as<Container>()) {
      container->setSource(name_, {});
      fill(*container, node, state, depth);
    }
  }
  // For an instance this is the second read: buildComponent has already applied the definition's
  // fields, so the node has the last word.
  element->readPackageFields(read);
  state.links.push_back({element, &node, depth});
  return element;
}

}  // namespace engine::ui
