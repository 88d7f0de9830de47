#include "shell/records/ManifestConfig.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

#include "engine/core/JsonFields.h"
#include "engine/core/Log.h"

namespace shell {

std::size_t ManifestConfig::GetHashCode() const {
  return std::hash<std::string>{}(path) ^ std::hash<std::string>{}(md5);
}

namespace {

namespace od = simdjson::ondemand;

constexpr std::string_view kLogPrefix = "[ManifestConfig] ";

// A key known by its length: a comparison the compiler inlines.
template <std::size_t N>
bool is(std::string_view key, const char (&name)[N]) {
  return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}

// The key of a field, unescaped only when it holds an escape (the first stage has checked the
// bytes of every string).
bool keyOf(od::field& field, std::string_view& key) {
  const char* raw = field.key().raw();
  const char* end = raw;
  while (*end != '"' && *end != '\\') ++end;
  if (*end == '"') {
    key = std::string_view(raw, std::size_t(end - raw));
    return true;
  }
  return !field.unescaped_key().get(key);
}

// A manifest read with simdjson's on-demand parser, which is several times quicker than the
// streaming reader (engine::readRecordText) on the manifests of 100,000 entries a hot update
// reads. It reads only what it is sure that reader reads the same way: every value is walked
// and checked, keys given twice count as there (the last value), and on anything else (a
// refusal of any kind, nesting beyond the bound, trailing text) it gives up, and the streaming
// reader reads the text again and words the refusal. So the refusals, the records and the
// warnings, in their order, stay that reader's.
class OnDemandReader {
 public:
  OnDemandReader(std::string_view source, int maxDepth, std::size_t maxThreads)
      : source_(source), maxDepth_(maxDepth), maxThreads_(maxThreads) {}

  // False when the streaming reader must decide.
  bool read(std::string_view text, ManifestList& list, std::vector<std::string>& warnings) {
    if (readInWindows(text, list, warnings)) return true;
    list = ManifestList{};
    warnings.clear();
    const simdjson::padded_string padded(text);
    od::parser parser;
    od::document doc;
    od::object root;
    if (parser.iterate(padded).get(doc) || doc.get_object().get(root)) return false;
    for (auto result : root) {
      od::field field;
      std::string_view key;
      if (std::move(result).get(field) || field.unescaped_key().get(key)) return false;
      od::value value = field.value();
      if (key != "assetsList") {
        if (!skip(value, 2)) return false;
        continue;
      }
      // A later "assetsList" replaces an earlier one, with its warnings.
      warnings.clear();
      od::json_type type;
      if (value.type().get(type)) return false;
      if (type != od::json_type::array) {
        list.assetsList.reset();
        if (!skip(value, 2)) return false;
        continue;
      }
      if (!readList(value, list.assetsList.emplace(), warnings)) return false;
    }
    // Past the root object there must be nothing but white space.
    return doc.current_location().error() == simdjson::OUT_OF_BOUNDS;
  }

 private:
  // A manifest as the packer and ToJson write it, {"assetsList":[...]} and nothing else, read a
  // window of whole entries at a time: the parser's buffers (several bytes for each byte it
  // parses, and a padded copy) are then bounded by the window instead of the text. A window
  // ends at the "}" of the first "},{" past its length; a cut inside a string or a nested value
  // leaves a window that is no array of whole values, which the parser refuses, and the text is
  // then read whole. False whenever it is not sure (the list and warnings are then partial).
  bool readInWindows(std::string_view text, ManifestList& list, std::vector<std::string>& warnings) {
    constexpr std::string_view kHead = R"({"assetsList":[)", kTail = "]}", kSpace = " \t\n\r", kBetween = "},{";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(kSpace) + 1 - first);
    if (text.size() < kHead.size() + kTail.size() || !text.starts_with(kHead) || !text.ends_with(kTail)) return false;
    const std::string_view body = text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
    auto& entries = list.assetsList.emplace();
    if (body.empty()) return true;
    // The entries are counted on the way, to reserve them once (a vector grown by doubling holds
    // both blocks at its peak) and to share the windows out among threads.
    std::vector<Window> windows;
    Window window;
    for (std::size_t at = body.find(kBetween); at != std::string_view::npos; at = body.find(kBetween, at + 1)) {
      ++window.entries;
      if (at + 1 - window.start >= kWindow) {
        window.end = at + 1;
        windows.push_back(window);
        window = Window{at + 2, 0, 0};
      }
    }
    window.end = body.size();
    ++window.entries;
    windows.push_back(window);
    std::size_t total = 0;
    for (const auto& w : windows) total += w.entries;
    if (const std::size_t threads = threadsFor(windows.size(), maxThreads_); threads > 1) {
      if (readInParallel(body, windows, total, threads, entries, warnings)) return true;
      entries.clear();
      warnings.clear();
    }
    entries.reserve(total);
    od::parser parser;
    if (parser.allocate(2 * kWindow)) return false;
    std::string padded;
    for (const auto& w : windows)
      if (!readWindow(parser, padded, body.substr(w.start, w.end - w.start), [&] { return &entries.emplace_back(); },
                      warnings))
        return false;
    return true;
  }

  static constexpr std::size_t kWindow = 64 * 1024;
  // A thread is worth its start for this many windows at least.
  static constexpr std::size_t kWindowsPerThread = 4;

  // Part of the body, [start, end), holding this many entries if every item is an object and no
  // string holds "},{".
  struct Window {
    std::size_t start = 0, end = 0, entries = 0;
  };

  static std::size_t threadsFor(std::size_t windows, std::size_t maxThreads) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min({maxThreads, cores, windows / kWindowsPerThread});
  }

  // One window, `[` + part of the body + `]`, each entry into the slot `next` hands out.
  template <class Next>
  bool readWindow(od::parser& parser, std::string& padded, std::string_view part, Next&& next,
                  std::vector<std::string>& warnings) {
    padded.assign(1, '[');
    padded.append(part);
    padded.push_back(']');
    const std::size_t length = padded.size();
    padded.append(simdjson::SIMDJSON_PADDING, ' ');
    od::document doc;
    od::array array;
    return !parser.iterate(padded.data(), length, padded.size()).get(doc) && !doc.get_array().get(array) &&
           readItems(array, next, warnings) && doc.current_location().error() == simdjson::OUT_OF_BOUNDS;
  }

  // The windows shared out among threads in runs of neighbours, each run filling its own stretch
  // of the entries, found from the counts: a window whose count was wrong (an item that is not an
  // object, a "},{" inside a string) makes the reading give up, and the windows are read again
  // one after another. The warnings keep their order: each run's, in the order of the runs.
  bool readInParallel(std::string_view body, const std::vector<Window>& windows, std::size_t total,
                      std::size_t threads, std::vector<ManifestConfig>& entries, std::vector<std::string>& warnings) {
    entries.resize(total);
    struct Run {
      std::size_t firstWindow = 0, endWindow = 0, firstEntry = 0, endEntry = 0;
      std::vector<std::string> warnings;
      bool ok = false;
    };
    std::vector<Run> runs(threads);
    for (std::size_t t = 0, entry = 0; t < threads; ++t) {
      Run& run = runs[t];
      run.firstWindow = t == 0 ? 0 : runs[t - 1].endWindow;
      run.endWindow = windows.size() * (t + 1) / threads;
      run.firstEntry = entry;
      for (std::size_t w = run.firstWindow; w < run.endWindow; ++w) entry += windows[w].entries;
      run.endEntry = entry;
    }
    // A run that fails for any reason, an allocation too, gives up; the reading one after another
    // then meets the same fault where it can throw.
    auto read = [&](Run& run) noexcept {
      try {
        od::parser parser;
        if (parser.allocate(2 * kWindow)) return;
        std::string padded;
        ManifestConfig* slot = entries.data() + run.firstEntry;
        ManifestConfig* const end = entries.data() + run.endEntry;
        const auto next = [&]() -> ManifestConfig* { return slot < end ? slot++ : nullptr; };
        for (std::size_t w = run.firstWindow; w < run.endWindow; ++w) {
          const Window& window = windows[w];
          if (!readWindow(parser, padded, body.substr(window.start, window.end - window.start), next, run.warnings))
            return;
        }
        run.ok = slot == end;
      } catch (...) {
        run.ok = false;
      }
    };
    {
      std::vector<std::jthread> helpers;
      std::size_t started = 1;
      try {
        for (; started < threads; ++started) helpers.emplace_back([&, started] { read(runs[started]); });
      } catch (const std::system_error&) {
        // No thread to be had: this one reads what is left over.
      }
      read(runs[0]);
      for (std::size_t t = started; t < threads; ++t) read(runs[t]);
    }
    for (auto& run : runs) {
      if (!run.ok) return false;
      warnings.insert(warnings.end(), std::make_move_iterator(run.warnings.begin()),
                      std::make_move_iterator(run.warnings.end()));
    }
    return true;
  }

  bool readList(od::value value, std::vector<ManifestConfig>& entries, std::vector<std::string>& warnings) {
    od::array array;
    std::size_t count = 0;
    if (value.get_array().get(array) || array.count_elements().get(count)) return false;
    entries.reserve(count);
    return readItems(array, [&] { return &entries.emplace_back(); }, warnings);
  }

  // The items of "assetsList" (nesting level 2), each entry into the slot `next` hands out (none:
  // give up).
  template <class Next>
  bool readItems(od::array array, Next&& next, std::vector<std::string>& warnings) {
    for (auto result : array) {
      od::value item;
      od::json_type type;
      if (std::move(result).get(item) || item.type().get(type)) return false;
      if (type != od::json_type::object) {
        warnings.push_back(std::string(kLogPrefix) + std::string(source_) +
                           ": an entry of \"assetsList\" is not an object");
        if (!skip(item, 3)) return false;
        continue;
      }
      ManifestConfig* entry = next();
      if (!entry || 3 > maxDepth_ || !readEntry(item, *entry, warnings)) return false;
    }
    return true;
  }

  // One entry; a field whose last value has the wrong kind keeps its default, with a warning
  // at the entry's end, in field-table order.
  bool readEntry(od::value value, ManifestConfig& entry, std::vector<std::string>& warnings) {
    od::object object;
    if (value.get_object().get(object)) return false;
    bool wrong[4] = {false, false, false, false};
    for (auto result : object) {
      od::field field;
      std::string_view key;
      if (std::move(result).get(field) || !keyOf(field, key)) return false;
      od::value v = field.value();
      bool ok;
      if (is(key, "path"))
        ok = readText(v, entry.path, wrong[0]);
      else if (is(key, "size"))
        ok = readInteger(v, entry.size, wrong[1]);
      else if (is(key, "md5"))
        ok = readText(v, entry.md5, wrong[2]);
      else if (is(key, "packToPackage"))
        ok = readFlag(v, entry.packToPackage, wrong[3]);
      else
        ok = skip(v, 4);
      if (!ok) return false;
    }
    if (wrong[0] || wrong[1] || wrong[2] || wrong[3]) {
      const ManifestConfig defaults;
      auto warn = [&](const char* key, const char* expected) {
        warnings.push_back(std::string(kLogPrefix) + std::string(source_) + ": \"" + key + "\" is not " + expected +
                           "; the default is kept");
      };
      if (wrong[0]) entry.path = defaults.path, warn("path", "a string");
      if (wrong[1]) entry.size = defaults.size, warn("size", "an integer");
      if (wrong[2]) entry.md5 = defaults.md5, warn("md5", "a string");
      if (wrong[3]) entry.packToPackage = defaults.packToPackage, warn("packToPackage", "true or false");
    }
    return true;
  }

  // A text field takes a string, and null as the empty text.
  bool readText(od::value v, std::string& member, bool& wrong) {
    od::json_type type;
    if (v.type().get(type)) return false;
    if (type == od::json_type::string) {
      // A string without escapes is copied straight from the text (the first stage has checked
      // its bytes already); one with escapes is unescaped by the parser. Either way the value is
      // consumed: the parser steps over a value left unread as if a string before a ':' were a
      // key, and would take {"path":"a":1} for valid.
      // The token runs to the next structural character: the closing quote, then white space.
      const std::string_view token = v.raw_json_token();
      std::size_t quoted = token.size();
      while (quoted > 1 && token[quoted - 1] != '"') --quoted;
      const char* body = token.data() + 1;
      const std::size_t length = quoted >= 2 ? quoted - 2 : 0;
      if (quoted >= 2 && !std::memchr(body, '\\', length)) {
        od::raw_json_string consumed;
        if (v.get_raw_json_string().get(consumed)) return false;
        member.assign(body, length);
        wrong = false;
        return true;
      }
      std::string_view text;
      if (v.get_string().get(text)) return false;
      member.assign(text);
      wrong = false;
      return true;
    }
    if (type == od::json_type::null) {
      bool isNull = false;
      if (v.is_null().get(isNull) || !isNull) return false;
      member.clear();
      wrong = false;
      return true;
    }
    wrong = true;
    return skip(v, 4);
  }

  // An integer field takes a whole number that fits 64 bits: not 1.0, not one above 2^63 - 1.
  bool readInteger(od::value v, std::int64_t& member, bool& wrong) {
    od::json_type type;
    if (v.type().get(type)) return false;
    if (type == od::json_type::number) {
      std::int64_t n = 0;
      if (!v.get_int64().get(n)) {
        member = n;
        wrong = false;
        return true;
      }
    }
    wrong = true;
    return skip(v, 4);
  }

  bool readFlag(od::value v, bool& member, bool& wrong) {
    od::json_type type;
    if (v.type().get(type)) return false;
    if (type == od::json_type::boolean) {
      bool b = false;
      if (v.get_bool().get(b)) return false;
      member = b;
      wrong = false;
      return true;
    }
    wrong = true;
    return skip(v, 4);
  }

  // Walks a value that is not read, checking it whole: the on-demand parser would otherwise
  // step over it unchecked. `level` is the nesting it would open as an object or array.
  bool skip(od::value v, int level) {
    od::json_type type;
    if (v.type().get(type)) return false;
    switch (type) {
      case od::json_type::object: {
        od::object object;
        if (level > maxDepth_ || v.get_object().get(object)) return false;
        for (auto result : object) {
          od::field field;
          std::string_view key;
          if (std::move(result).get(field) || field.unescaped_key().get(key) || !skip(field.value(), level + 1))
            return false;
        }
        return true;
      }
      case od::json_type::array: {
        od::array array;
        if (level > maxDepth_ || v.get_array().get(array)) return false;
        for (auto result : array) {
          od::value item;
          if (std::move(result).get(item) || !skip(item, level + 1)) return false;
        }
        return true;
      }
      case od::json_type::string: {
        std::string_view text;
        return !v.get_string().get(text);
      }
      case od::json_type::number: {
        // Any number the streaming reader takes parses as a finite double; one that overflows
        // is refused by both.
        double number = 0;
        return !v.get_double().get(number);
      }
      case od::json_type::boolean: {
        bool b = false;
        return !v.get_bool().get(b);
      }
      case od::json_type::null: {
        bool isNull = false;
        return !v.is_null().get(isNull) && isNull;
      }
    }
    return false;
  }

  std::string_view source_;
  int maxDepth_;
  std::size_t maxThreads_;
};

}  // namespace

engine::Result<ManifestList> ManifestList::Parse(std::string_view text, std::string_view source,
                                                 std::vector<std::string>* warnings) {
  return ParseUsingThreads(kParseThreads, text, source, warnings);
}

engine::Result<ManifestList> ManifestList::ParseUsingThreads(std::size_t threads, std::string_view text,
                                                             std::string_view source,
                                                             std::vector<std::string>* warnings) {
  ManifestList list;
  std::vector<std::string> found;
  if (OnDemandReader(source, engine::kMaxJsonDepth, std::max<std::size_t>(threads, 1)).read(text, list, found)) {
    if (warnings)
      *warnings = std::move(found);
    else
      for (const auto& w : found) engine::logWarning(w);
    return list;
  }
  return ParseStreaming(text, source, warnings);
}

engine::Result<ManifestList> ManifestList::ParseStreaming(std::string_view text, std::string_view source,
                                                          std::vector<std::string>* warnings) {
  return engine::readRecordText<ManifestList>(text, source, kLogPrefix, engine::kMaxJsonDepth, warnings);
}

std::string ManifestList::ToJson() const { return engine::fieldsToJson(*this).dump(); }

}  // namespace shell
