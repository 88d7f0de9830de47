/*
 * Opens zip bundles, checks their index against the zip's entries and hands out decoded assets by
 * name. A path is first resolved by locate, then opened and checked, and finish makes the archive
 * count as loaded by entering its name in a per-engine table. The synchronous load runs these
 * steps in one go; the asynchronous one opens on a worker and leaves registration to the job's
 * completion step. After that, loadAsset decodes on demand and keeps weak references to what it
 * gave out. Unloading gives up the entries and the name, so another archive of that bundle can be
 * loaded.
 */
#include "engine/assets/BundleArchive.h"

#include <map>
#include <mutex>
#include <system_error>

#include "engine/assets/BundleAssetKinds.h"
#include "engine/assets/BundleEntrySource.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/web/WebAddress.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// Archives that hold bundles (the package), opened once and shared by every load; jobs
// reach it from workers, so one mutex guards the table.
class ContainerCache {
 public:
  // Returns the shared reader while the file's time and size are unchanged, else reopens it. The
  // open runs under the lock, so two workers asking for the same new container open it once and
  // the second gets the first one's reader. Callers holding an older reader keep it alive through
  // their own pointer.
  Result<std::shared_ptr<ArchiveReader>> get(const std::string& path) {
    std::error_code ec;
    const bool isFile = fs::is_regular_file(path, ec);
    const auto stamp = isFile ? fs::last_write_time(path, ec) : fs::file_time_type{};
    const auto size = isFile ? fs::file_size(path, ec) : 0;
    std::lock_guard lock(mutex_);
    auto it = entries_.find(path);
    if (it != entries_.end() && it->second.stamp == stamp && it->second.size == size) return it->second.archive;
    auto opened = ArchiveReader::open(path);
    if (!opened) {
      // A failed reopen also drops the outdated reader, so the table does not keep a file that has
      // since been replaced.
      entries_.erase(path);
      return opened;
    }
    // The stamp and size were taken before the open. If the file changes in between, the next call
    // sees a mismatch and opens it again.
    entries_[path] = {*opened, stamp, size};
    return opened;
  }

 private:
  struct Entry {
    std::shared_ptr<ArchiveReader> archive;
    fs::file_time_type stamp;
    std::uintmax_t size = 0;
  };
  std::mutex mutex_;  // guards entries_
  std::map<std::string, Entry> entries_;
};

// The per-engine record of loaded archives, by bundle name (main thread), and the container
// cache (any thread).
struct LoadedBundles {
  // Weak, so the table keeps no archive alive. One dropped without unload leaves an expired slot,
  // which getAllLoaded skips and the next load of that name overwrites.
  std::map<std::string, std::weak_ptr<BundleArchive>> byName;
  // Shared, so a job on a worker can hold the cache by itself without going through the engine.
  std::shared_ptr<ContainerCache> containers = std::make_shared<ContainerCache>();
};

// Null when there is no current engine. With create false it is a plain lookup that does not make
// the record, which suits listing and unloading; the loads pass true.
LoadedBundles* loadedBundles(bool create) {
  auto* engine = Engine::tryCurrent();
  if (!engine) return nullptr;
  auto* loaded = create ? &engine->ensureService<LoadedBundles>() : engine->service<LoadedBundles>();
  return loaded;
}

// Where an archive path points: a file, or an entry of a container archive.
struct Location {
  // One of three outcomes is filled in: file, container with entry, or error. openPath tests error
  // first, then file, and takes what is left as a container.
  std::string file;
  std::string container;
  std::string entry;
  std::string error;
};

Location locate(const std::string& path) {
  Location loc;
  if (path.rfind("jar:", 0) == 0) {
    auto address = WebAddress::parse(path);
    if (address.kind != WebAddress::Kind::ArchiveEntry) {
      loc.error = "not an archive entry address" + (address.error.empty() ? std::string() : ": " + address.error);
      return loc;
    }
    loc.container = address.path;
    loc.entry = address.entry;
    return loc;
  }
  std::error_code ec;
  // The whole path is tried as a file before any split, so a plain file with '!' in its name opens
  // as itself.
  if (fs::is_regular_file(path, ec)) {
    loc.file = path;
    return loc;
  }
  if (fs::exists(path, ec)) {
    loc.error = "not a file";
    return loc;
  }
  // "ARCHIVE!ENTRY": the first '!' after which the part before names an existing archive.
  for (auto bang = path.find('!'); bang != std::string::npos; bang = path.find('!', bang + 1)) {
    // For "a!b.zip!/ui/x" the first try is "a"; if that does not exist, the next is "a!b.zip",
    // which leaves "/ui/x" and, without its leading slash, the entry "ui/x".
    std::string container = path.substr(0, bang);
    if (!container.empty() && fs::exists(container, ec)) {
      loc.container = std::move(container);
      loc.entry = path.substr(bang + 1);
      while (!loc.entry.empty() && loc.entry.front() == '/') loc.entry.erase(0, 1);
      return loc;
    }
  }
  loc.error = "no such file";
  return loc;
}

}  // namespace

// The steps of a load, in the order they run; open* are safe on any thread.
struct BundleArchiveLoading {
  static BundleArchive::LoadResult invalid(const std::string& source, const std::string& why) {
    BundleArchive::LoadResult result;
    result.status = BundleArchive::LoadStatus::Invalid;
    result.error = "bundle archive " + inQuotes(source) + ": " + why;
    return result;
  }

  // Reads and parses the index, then compares each asset's listed size with its entry's size.
  // Asset data is not read here; decode does that on the first load.
  static BundleArchive::LoadResult openEntries(std::shared_ptr<BundleEntrySource> entries, const std::string& source) {
    const std::string indexName(BundleIndex::EntryName);
    if (!entries->entrySize(indexName)) return invalid(source, "no index entry \"" + indexName + "\"");
    auto read = entries->read(indexName, BundleIndex::MaxIndexBytes);
    if (!read.ok()) return invalid(source, read.error);
    auto index = BundleIndex::parse(std::string_view(reinterpret_cast<const char*>(read.data.data()), read.data.size()));
    if (!index) return invalid(source, index.error());
    for (const auto& asset : index->assets) {
      auto size = entries->entrySize(asset.entry);
      if (!size) return invalid(source, "asset " + inQuotes(asset.name) + ": no entry " + inQuotes(asset.entry));
      if (*size != asset.size)
        return invalid(source, "asset " + inQuotes(asset.name) + ": the index says " + std::to_string(asset.size) +
                                   " bytes, the entry holds " + std::to_string(*size));
    }
    BundleArchive::LoadResult result;
    // The index and entries are moved only now, after the checks that use them. The new archive
    // starts with loaded_ true but unregistered, until registerLoaded accepts or refuses it.
    result.archive = std::make_shared<BundleArchive>(BundleArchive::Tag{}, std::move(*index), std::move(entries), source);
    result.status = BundleArchive::LoadStatus::Loaded;
    return result;
  }

  static BundleArchive::LoadResult openMemory(std::vector<std::uint8_t> bytes, const std::string& source) {
    if (bytes.empty()) return invalid(source, "empty");
    if (bytes.size() > BundleArchive::MaxArchiveBytes) return invalid(source, "larger than the limit");
    auto entries = BundleEntrySource::fromMemory(std::move(bytes), source);
    if (!entries) return invalid(source, entries.error());
    return openEntries(std::move(*entries), source);
  }

  // A bundle that is a file of its own is read through its own reader, entry by entry. One inside
  // a container is first read whole into memory and then opened as a zip, hence the size limit on
  // that branch.
  static BundleArchive::LoadResult openPath(const std::string& path, const std::shared_ptr<ContainerCache>& containers) {
    try {
      Location loc = locate(path);
      if (!loc.error.empty()) return invalid(path, loc.error);
      if (!loc.file.empty()) {
        std::error_code ec;
        // When the size cannot be read, ec is set and the path goes on to open, whose error is
        // then reported.
        if (fs::file_size(loc.file, ec) == 0 && !ec) return invalid(path, "empty file");
        auto opened = ArchiveReader::open(loc.file);
        if (!opened) return invalid(path, opened.error());
        return openEntries(BundleEntrySource::fromArchive(std::move(*opened)), path);
      }
      // Without an engine there is no cache, and the container is opened just for this load.
      auto opened = containers ? containers->get(loc.container) : ArchiveReader::open(loc.container);
      if (!opened) return invalid(path, opened.error());
      // This load's own reference keeps the reader alive during the read, even if another thread
      // replaces the cached one meanwhile.
      const std::shared_ptr<ArchiveReader> container = std::move(*opened);
      auto size = container->entrySize(loc.entry);
      if (!size) return invalid(path, "no entry " + inQuotes(loc.entry) + " in " + inQuotes(loc.container));
      if (*size > BundleArchive::MaxArchiveBytes) return invalid(path, "larger than the limit");
      auto read = container->read(loc.entry, BundleArchive::MaxArchiveBytes);
      if (!read.ok()) return invalid(path, read.error);
      return openMemory(std::move(read.data), path);
    } catch (const std::exception& e) {
      // Exceptions from the file system or from allocation become an Invalid result, so both kinds
      // of load report them the same way.
      return invalid(path, e.what());
    }
  }

  // Main thread: the archive counts as loaded only once no other of its name is.
  static void registerLoaded(BundleArchive::LoadResult& result) {
    if (result.status != BundleArchive::LoadStatus::Loaded) return;
    auto* loaded = loadedBundles(true);
    // With no engine the archive stays usable but unregistered, and no name is claimed.
    if (!loaded) return;
    auto& slot = loaded->byName[result.archive->bundleName()];
    // The name is taken only while its holder is both alive and loaded; an expired or empty slot
    // is free.
    if (auto existing = slot.lock(); existing && existing->isLoaded()) {
      result.error = "bundle archive " + inQuotes(result.archive->source()) + ": an archive of the bundle " +
                     inQuotes(existing->bundleName()) + " is already loaded (from " + inQuotes(existing->source()) +
                     "); unload it first";
      result.status = BundleArchive::LoadStatus::AlreadyLoaded;
      // The message above reads the refused archive's source, so the archive is released after it.
      // The earlier archive and its slot stay as they were.
      result.archive->loaded_ = false;
      result.archive.reset();
      return;
    }
    slot = result.archive;
    result.archive->registered_ = true;
  }

  // Both kinds of load end here, so a failure is logged once, whichever step produced it.
  static BundleArchive::LoadResult finish(BundleArchive::LoadResult result) {
    registerLoaded(result);
    if (result.status != BundleArchive::LoadStatus::Loaded) logError(result.error);
    return result;
  }
};

// The base class takes the bundle name before index is moved into index_; bases are initialised
// before members.
BundleArchive::BundleArchive(Tag, BundleIndex index, std::shared_ptr<BundleEntrySource> entries, std::string source)
    : Object(index.bundleName), index_(std::move(index)), entries_(std::move(entries)), source_(std::move(source)) {
  // Positions, not pointers, are stored; emplace keeps the first position if a name repeats.
  for (std::size_t i = 0; i < index_.assets.size(); ++i) byName_.emplace(index_.assets[i].name, i);
}

BundleArchive::~BundleArchive() = default;

BundleArchive::LoadResult BundleArchive::loadFromFile(const std::string& path) {
  auto* loaded = loadedBundles(true);
  return BundleArchiveLoading::finish(BundleArchiveLoading::openPath(path, loaded ? loaded->containers : nullptr));
}

BundleArchive::LoadResult BundleArchive::loadFromMemory(std::vector<std::uint8_t> bytes, const std::string& source) {
  return BundleArchiveLoading::finish(BundleArchiveLoading::openMemory(std::move(bytes), source));
}

std::shared_ptr<BundleLoadOperation> BundleArchive::loadFromFileAsync(const std::string& path) {
  auto& engine = Engine::current();
  auto operation = std::make_shared<BundleLoadOperation>(path);
  // Fetched here, on the calling thread, so the worker uses the captured cache and does not look
  // up the engine's services.
  auto containers = loadedBundles(true)->containers;
  // The job holds the operation weakly. If the caller drops it, finish is not run: the name stays
  // free and no error is logged.
  std::weak_ptr<BundleLoadOperation> weak = operation;
  engine.jobs().submit(
      "load bundle archive " + path,
      [path, containers] { return BundleArchiveLoading::openPath(path, containers); },
      [weak](LoadResult result) {
        // Nobody waits any more: the archive is dropped unregistered.
        if (auto op = weak.lock()) op->finish(BundleArchiveLoading::finish(std::move(result)));
      });
  return operation;
}

std::vector<std::shared_ptr<BundleArchive>> BundleArchive::getAllLoaded() {
  std::vector<std::shared_ptr<BundleArchive>> out;
  if (auto* loaded = loadedBundles(false))
    for (auto& [name, weak] : loaded->byName)
      if (auto archive = weak.lock(); archive && archive->isLoaded()) out.push_back(std::move(archive));
  return out;
}

std::vector<std::string> BundleArchive::getAllAssetNames() const {
  std::vector<std::string> names;
  if (!loaded_) return names;
  names.reserve(index_.assets.size());
  for (const auto& a : index_.assets) names.push_back(a.name);
  return names;
}

// The pointer goes into index_.assets and lives as long as the archive. It does not look at
// loaded_; the callers test that first.
const BundleIndexEntry* BundleArchive::findEntry(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &index_.assets[it->second];
}

bool BundleArchive::contains(const std::string& name) const { return loaded_ && findEntry(name) != nullptr; }

std::optional<BundleAssetKind> BundleArchive::assetKind(const std::string& name) const {
  const auto* entry = loaded_ ? findEntry(name) : nullptr;
  if (!entry) return std::nullopt;
  return entry->kind;
}

namespace {

// "ui/icons/Hero.template.json" -> "Hero": the object name of an asset.
std::string objectName(const std::string& assetName) {
  const auto slash = assetName.find_last_of('/');
  std::string base = slash == std::string::npos ? assetName : assetName.substr(slash + 1);
  for (std::string_view suffix : {".template.json", ".audio.json", ".video.json"}) {
    // The strict comparison keeps a name from becoming empty: ".audio.json" does not match its own
    // suffix and is cut at the last dot, to ".audio".
    if (base.size() > suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
      return base.substr(0, base.size() - suffix.size());
  }
  // "hero.big.png" gives "hero.big", while ".png", whose only dot comes first, stays whole.
  auto dot = base.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

}  // namespace

std::shared_ptr<Object> BundleArchive::decode(const BundleIndexEntry& entry) {
  const auto* decoder = BundleAssetKinds::find(entry.kind);
  if (!decoder) {
    logError("bundle archive " + inQuotes(source_) + ": no decoder for " + bundleAssetKindName(entry.kind) +
             " assets is installed; cannot load " + inQuotes(entry.name));
    return nullptr;
  }
  auto read = entries_->read(entry.entry, BundleIndex::MaxAssetBytes);
  if (!read.ok()) {
    logError("bundle archive " + inQuotes(source_) + ": asset " + inQuotes(entry.name) + " is unreadable: " + read.error);
    return nullptr;
  }
  // The sizes were compared when the archive opened, but this is the first look at the bytes
  // themselves; a short or long read stops here, before the decoder.
  if (read.data.size() != entry.size) {
    logError("bundle archive " + inQuotes(source_) + ": asset " + inQuotes(entry.name) + " holds " +
             std::to_string(read.data.size()) + " bytes, the index says " + std::to_string(entry.size));
    return nullptr;
  }
  auto object = decoder->decode(std::move(read.data), objectName(entry.name));
  if (!object)
    logError("bundle archive " + inQuotes(source_) + ": asset " + inQuotes(entry.name) + " is damaged: " + object.error());
  return std::move(object).valueOr(nullptr);
}

std::shared_ptr<Object> BundleArchive::loadAsset(const std::string& name) { return loadAsset(name, "Object"); }

std::shared_ptr<Object> BundleArchive::loadAsset(const std::string& name, std::string_view typeName) {
  if (!loaded_) {
    logError("bundle archive " + inQuotes(source_) + " is unloaded: cannot load " + inQuotes(name));
    return nullptr;
  }
  const auto* entry = findEntry(name);
  if (!entry) {
    logWarning("bundle archive " + inQuotes(source_) + " has no asset " + inQuotes(name));
    return nullptr;
  }
  const bool sprite = typeName == Sprite::TypeName;
  // A mismatch of kind returns null without a log line, unlike an unknown name or a damaged asset.
  if (sprite && entry->kind != BundleAssetKind::Texture) return nullptr;
  if (!sprite && typeName != "Object") {
    const auto* decoder = BundleAssetKinds::find(entry->kind);
    // With no decoder installed the type cannot be compared, so the call goes on to decode, which
    // logs the missing decoder.
    if (decoder && decoder->typeName != typeName) return nullptr;
  }
  // An object that has expired or been destroyed counts as absent, so the asset is decoded again
  // and its slot overwritten.
  auto cached = [&](const std::string& key) -> std::shared_ptr<Object> {
    auto it = loadedObjects_.find(key);
    if (it == loadedObjects_.end()) return nullptr;
    auto object = it->second.lock();
    return object && !object->isDestroyed() ? object : nullptr;
  };
  // A sprite request also goes through the plain name first, so the texture and its sprite view
  // share one decoded picture.
  std::shared_ptr<Object> object = cached(name);
  if (!object) {
    object = decode(*entry);
    if (!object) return nullptr;
    loadedObjects_[name] = object;
  }
  if (!sprite) return object;

  // The suffix gives the view its own slot, so it does not replace the texture stored under the
  // plain name.
  const std::string key = name + "\n#sprite";
  if (auto view = cached(key)) return view;
  auto texture = std::dynamic_pointer_cast<Texture>(object);
  if (!texture) return nullptr;
  // A 64 by 32 texture gives the rectangle 0, 0, 64, 32 with the pivot at its centre.
  std::shared_ptr<Object> view = Sprite::create(
      texture, Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())}, Vec2{0.5f, 0.5f});
  view->setName(texture->name());
  loadedObjects_[key] = view;
  return view;
}

void BundleArchive::unload(bool unloadAllLoadedObjects) {
  if (!loaded_) return;
  // Cleared before the rest, so a second call returns at once and loadAsset refuses from here on.
  // The index is kept, so bundleName still answers.
  loaded_ = false;
  entries_.reset();
  if (registered_) {
    registered_ = false;
    if (auto* loaded = loadedBundles(false)) {
      auto it = loaded->byName.find(index_.bundleName);
      // The slot is erased only if it still points to this archive, so another archive's
      // registration under the same name is left alone.
      if (it != loaded->byName.end() && it->second.lock().get() == this) loaded->byName.erase(it);
    }
  }
  if (unloadAllLoadedObjects) {
    if (auto* engine = Engine::tryCurrent())
      for (auto& [name, weak] : loadedObjects_)
        if (auto object = weak.lock()) engine->destroy(object.get());
  }
  // These are weak references: objects that were not destroyed above live on with whoever holds
  // them.
  loadedObjects_.clear();
}

}  // namespace engine
