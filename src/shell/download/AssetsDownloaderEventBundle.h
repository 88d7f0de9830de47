#pragma once
// The hub of the download events: a deferred bundle arrived complete, a file was added to a
// download, and a download task's watched front group is stored. Senders (the download
// queue and planner) and listeners (the Lua host, image loaders) do not know each other.
//
// Subscribers are called in the order they subscribed, on the sender's thread, from a
// snapshot of the list taken when the send begins: a subscription made or removed during a
// send counts from the next one. An exception thrown by a subscriber is logged at exception
// level with its text (a Lua error's text carries its traceback) and the send goes on with
// the next subscriber: one failing listener must not keep the others from hearing of a
// bundle, nor unwind into the sender's frame step. Lists are replaced whole by
// compare-and-swap, so any thread may subscribe without losing a concurrent subscription, and
// sending takes no lock.
//
// Class-wide, one set per engine: a list made under another engine reads as empty.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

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

  // One event: its list of subscribers and its plain add and remove.
  template <class H>
  class Event {
   public:
    explicit Event(const char* name) : name_(name) {}

    void add(H handler) {
      auto seen = list_.load();
      for (;;) {
        auto next = std::make_shared<List>(List{serialNow(), {}});
        if (auto live = valid(seen)) next->handlers = live->handlers;
        next->handlers.push_back(handler);
        if (list_.compare_exchange_weak(seen, std::shared_ptr<const List>(std::move(next)))) return;
      }
    }
    // Removes the most recent subscription matching `handler`; nothing when none does.
    void remove(const H& handler) {
      auto seen = list_.load();
      for (;;) {
        auto live = valid(seen);
        if (!live) return;
        std::size_t i = live->handlers.size();
        while (i > 0 && !live->handlers[i - 1].sameAs(handler)) --i;
        if (i == 0) return;
        auto next = std::make_shared<List>(*live);
        next->handlers.erase(next->handlers.begin() + std::ptrdiff_t(i - 1));
        if (list_.compare_exchange_weak(seen, std::shared_ptr<const List>(std::move(next)))) return;
      }
    }
    bool hasSubscribers() const { return subscriberCount() > 0; }
    std::size_t subscriberCount() const {
      auto snapshot = list_.load();
      auto live = valid(snapshot);
      return live ? live->handlers.size() : 0;
    }
    // Calls every subscriber of the snapshot taken now; the snapshot is held for the send.
    template <class... A>
    void raise(A&&... args) const {
      auto snapshot = list_.load();
      auto live = valid(snapshot);
      if (!live) return;
      for (const auto& h : live->handlers) {
        if (!h.call) continue;
        try {
          h.call(args...);
        } catch (const std::exception& e) {
          reportFailure(h, e.what());
        } catch (...) {
          reportFailure(h, "unknown error");
        }
      }
    }

   private:
    void reportFailure(const H& h, const char* what) const {
      engine::logException(what, std::string("in ") + h.handler + ", a subscriber of AssetsDownloaderEventBundle." + name_);
    }

    struct List {
      std::uint64_t engineSerial = 0;
      std::vector<H> handlers;
    };
    static std::uint64_t serialNow() {
      auto* engine = engine::Engine::tryCurrent();
      return engine ? engine->serial() : 0;
    }
    // The list when it belongs to the current engine.
    static const List* valid(const std::shared_ptr<const List>& list) {
      return list && list->engineSerial == serialNow() ? list.get() : nullptr;
    }

    const char* name_;
    std::atomic<std::shared_ptr<const List>> list_;
  };

  static inline Event<OnDownloadAssetOver> downloadAssetOverEvent{"downloadAssetOverEvent"};
  static inline Event<OnAddDownloadAsset> addDownloadAssetEvent{"addDownloadAssetEvent"};
  static inline Event<Action> frontAssetLoadOverEvent{"frontAssetLoadOverEvent"};

  static void AddLoadAssetOverEvent(OnDownloadAssetOver onDownloadAssetOver) {
    downloadAssetOverEvent.add(std::move(onDownloadAssetOver));
  }
  static void RemoveLoadAssetOverEvent(const OnDownloadAssetOver& onDownloadAssetOver) {
    if (downloadAssetOverEvent.hasSubscribers()) downloadAssetOverEvent.remove(onDownloadAssetOver);
  }
  static void AddLoadAssetEvent(OnAddDownloadAsset onDownloadAssetOver) {
    addDownloadAssetEvent.add(std::move(onDownloadAssetOver));
  }
  static void RemoveLoadAssetEvent(const OnAddDownloadAsset& onDownloadAssetOver) {
    if (addDownloadAssetEvent.hasSubscribers()) addDownloadAssetEvent.remove(onDownloadAssetOver);
  }
  static void AddFrontAssetsLoadOverEvent(Action overAction) { frontAssetLoadOverEvent.add(std::move(overAction)); }
  static void RemoveFrontAssetsOverEvent(const Action& overAction) {
    if (frontAssetLoadOverEvent.hasSubscribers()) frontAssetLoadOverEvent.remove(overAction);
  }

  static void SendDownloadOverEvent(const std::string& assetPath) { downloadAssetOverEvent.raise(assetPath); }
  static void SendAddDownloadEvent(const std::string& assetPath) { addDownloadAssetEvent.raise(assetPath); }
  static void SendFrontAssetsLoadOverEvent() { frontAssetLoadOverEvent.raise(); }
};

}  // namespace shell
