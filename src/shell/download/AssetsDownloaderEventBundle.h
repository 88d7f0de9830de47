#pragma once
// The hub of the download events: a deferred bundle arrived complete, a file was added to a
// download, and a download task's watched front group is stored. Senders (the download
// queue and planner) and listeners (the Lua host, image loaders) do not know each other.
//
// Subscribers are called in the order they subscribed, on the sender's thread, from a
// snapshot of the list taken when the send begins. Class-wide, one set per engine.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace shell {

class AssetsDownloaderEventBundle {
 public:
  // A subscriber: its owner object, the name of its handler and the call. A removal names
  // the same owner and handler and removes the most recent matching subscription.
  template <class... Args>
  struct Handler {
    const void* owner = nullptr;
    std::string handler;
    std::function<void(Args...)> call;
    bool sameAs(const Handler& other) const { return owner == other.owner && handler == other.handler; }
  };
  using OnDownloadAssetOver = Handler<const std::string&>;
  using OnAddDownloadAsset = Handler<const std::string&>;
  using Action = Handler<>;

  static void AddLoadAssetOverEvent(OnDownloadAssetOver onDownloadAssetOver) {
    add(events().downloadAssetOverEvent, std::move(onDownloadAssetOver));
  }
  static void RemoveLoadAssetOverEvent(const OnDownloadAssetOver& onDownloadAssetOver) {
    remove(events().downloadAssetOverEvent, onDownloadAssetOver);
  }
  static void AddLoadAssetEvent(OnAddDownloadAsset onDownloadAssetOver) {
    add(events().addDownloadAssetEvent, std::move(onDownloadAssetOver));
  }
  static void RemoveLoadAssetEvent(const OnAddDownloadAsset& onDownloadAssetOver) {
    remove(events().addDownloadAssetEvent, onDownloadAssetOver);
  }
  static void AddFrontAssetsLoadOverEvent(Action overAction) {
    add(events().frontAssetLoadOverEvent, std::move(overAction));
  }
  static void RemoveFrontAssetsOverEvent(const Action& overAction) {
    remove(events().frontAssetLoadOverEvent, overAction);
  }

  static void SendDownloadOverEvent(const std::string& assetPath) { send(events().downloadAssetOverEvent, assetPath); }
  static void SendAddDownloadEvent(const std::string& assetPath) { send(events().addDownloadAssetEvent, assetPath); }
  static void SendFrontAssetsLoadOverEvent() { send(events().frontAssetLoadOverEvent); }

 private:
  template <class H>
  using List = std::shared_ptr<const std::vector<H>>;

  struct Events {
    std::uint64_t engineSerial = 0;
    List<OnDownloadAssetOver> downloadAssetOverEvent;
    List<OnAddDownloadAsset> addDownloadAssetEvent;
    List<Action> frontAssetLoadOverEvent;
  };

  // Per engine, so every test starts without subscribers.
  static Events& events() {
    static Events e;
    auto* engine = engine::Engine::tryCurrent();
    const std::uint64_t serial = engine ? engine->serial() : 0;
    if (e.engineSerial != serial) e = Events{serial, {}, {}, {}};
    return e;
  }

  template <class H>
  static void add(List<H>& list, H handler) {
    auto next = list ? std::make_shared<std::vector<H>>(*list) : std::make_shared<std::vector<H>>();
    next->push_back(std::move(handler));
    list = std::move(next);
  }
  template <class H>
  static void remove(List<H>& list, const H& handler) {
    if (!list || list->empty()) return;
    for (std::size_t i = list->size(); i-- > 0;) {
      if ((*list)[i].sameAs(handler)) {
        auto next = std::make_shared<std::vector<H>>(*list);
        next->erase(next->begin() + std::ptrdiff_t(i));
        list = std::move(next);
        return;
      }
    }
  }
  template <class H, class... Args>
  static void send(const List<H>& list, Args&&... args) {
    auto snapshot = list;
    if (!snapshot) return;
    for (const auto& h : *snapshot)
      if (h.call) h.call(args...);
  }
};

}  // namespace shell
