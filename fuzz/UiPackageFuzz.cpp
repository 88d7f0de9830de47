// A UI package from any text: a package or an error, never an exception. Every component of
// a package that reads builds in the main branch and in each listed branch, and its
// controllers can turn to every page (which drives the texts and visibility that follow them).

#include <algorithm>
#include <string>

#include "engine/ui/Container.h"
#include "engine/ui/Package.h"
#include "support/FuzzSupport.h"

namespace {

void turnPages(engine::ui::Container& container) {
  for (const auto& controller : container.controllers())
    for (int page = 0; page < std::min(controller->pageCount(), 4); ++page) controller->setSelectedIndex(page);
  for (const auto& child : container.children())
    if (auto* inner = dynamic_cast<engine::ui::Container*>(child.get())) turnPages(*inner);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  auto parsed = engine::ui::Package::parse(std::string(fuzz::asText(data, size)), "fuzz.json");
  FUZZ_CHECK(parsed.ok() == parsed.error().empty());
  if (!parsed) return 0;
  auto package = std::move(*parsed);
  FUZZ_CHECK(package != nullptr);
  std::vector<std::string> branches = {""};
  for (const auto& b : package->branches())
    if (branches.size() < 4) branches.push_back(b);
  for (const auto& name : package->componentNames()) {
    FUZZ_CHECK(package->hasComponent(name));
    for (const auto& branch : branches) {
      auto root = package->createComponent(name, branch);
      FUZZ_CHECK(root != nullptr);
      turnPages(*root);
      root->dispose();
    }
  }
  return 0;
}
