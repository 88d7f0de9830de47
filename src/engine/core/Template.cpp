/*
 * Finds component factories and templates by name. A template registered in code wins over a file
 * of the same name, and a file is read and parsed again on each load, as nothing is stored.
 */
#include "engine/core/Template.h"

#include "engine/core/Component.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<Component> ComponentRegistry::create(const std::string& typeName) const {
  auto it = factories_.find(typeName);
  if (it == factories_.end()) return nullptr;
  return it->second();
}

std::optional<Template> TemplateStore::load(const std::string& name) const {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  if (!reader_) return std::nullopt;
  auto text = reader_(name + ".template.json");
  // A missing file is not logged here, unlike a malformed one; the caller gets nothing in both
  // cases.
  if (!text) return std::nullopt;
  auto parsed = parseJsonObject(*text, "template '" + name + "'");
  if (!parsed) {
    logError(parsed.error());
    return std::nullopt;
  }
  return std::move(*parsed);
}

}  // namespace engine
