#pragma once
// A controller of a UI component: a number of pages (optionally named) of which one is
// selected. Selecting another page tells the changed handlers (the elements whose text or
// visibility follow the page, then outside handlers) and is traced as "page=<index>".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

class Container;

class Controller : public std::enable_shared_from_this<Controller> {
 public:
  using ChangedHandler = std::function<void(Controller&)>;
  using HandlerId = std::uint64_t;

  Controller(std::string name, int pageCount, std::vector<std::string> pageNames = {});

  const std::string& name() const { return name_; }
  Container* owner() const { return owner_; }
  std::string path() const;  // the owner's path + "/" + name

  int pageCount() const { return pageCount_; }
  const std::string& pageName(int index) const;  // empty when unnamed or out of range

  int selectedIndex() const { return selected_; }
  int previousIndex() const { return previous_; }
  // Throws IndexError for an index outside 0..pageCount-1; the same index changes nothing.
  void setSelectedIndex(int index);
  const std::string& selectedPage() const { return pageName(selected_); }

  HandlerId addChangedHandler(ChangedHandler handler);
  void removeChangedHandler(HandlerId id);
  void clearChangedHandlers() { handlers_.clear(); }

 private:
  friend class Container;

  std::string name_;
  int pageCount_;
  std::vector<std::string> pageNames_;
  int selected_ = 0;
  int previous_ = -1;
  Container* owner_ = nullptr;
  std::vector<std::pair<HandlerId, ChangedHandler>> handlers_;
  HandlerId nextHandler_ = 1;
};

}  // namespace engine::ui
