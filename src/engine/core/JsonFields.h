#pragma once
// A record's JSON reader and writer made from its field table (engine/core/RecordFields.h):
// the reader is lenient like JsonRecordReader, the writer is compact with the keys in table
// order. Field kinds: text, bool, 64-bit integer, number, enumeration (an integer), and an
// optional list of records that have field tables of their own.
//
// readRecordText reads a record straight from text in one pass (no document is built), with
// the refusals of parseJsonObject and the outcome of readFields on the parsed document: the same
// fields, warnings in the same order, and for a key given twice the last value counts.

#include <array>
#include <bitset>
#include <climits>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/JsonStream.h"
#include "engine/core/Log.h"
#include "engine/core/RecordFields.h"

namespace engine {

using OrderedJson = nlohmann::ordered_json;

template <class T>
struct IsRecordList : std::false_type {};
template <class R>
  requires HasFieldTable<R>
struct IsRecordList<std::optional<std::vector<R>>> : std::true_type {};

template <class R>
void readFields(const JsonRecordReader& reader, R& record);

// One field. A list is absent unless its key holds an array; entries that are not objects
// are skipped with a warning.
template <class M>
void readField(const JsonRecordReader& reader, const char* key, M& member) {
  const JsonRecordReader& r = reader;
  if constexpr (std::is_same_v<M, std::string>) {
    r.text(key, member);
  } else if constexpr (std::is_same_v<M, bool>) {
    r.flag(key, member);
  } else if constexpr (std::is_same_v<M, std::int64_t>) {
    r.integer(key, member);
  } else if constexpr (std::is_same_v<M, double>) {
    r.number(key, member);
  } else if constexpr (std::is_enum_v<M>) {
    r.enumeration(key, member);
  } else if constexpr (IsRecordList<M>::value) {
    using Entry = typename M::value_type::value_type;
    auto it = reader.object().find(key);
    if (it == reader.object().end() || !it->is_array()) return;
    member.emplace();
    member->reserve(it->size());
    for (const auto& item : *it) {
      if (!item.is_object()) {
        logWarning(std::string(reader.logPrefix()) + std::string(reader.source()) + ": an entry of \"" + key +
                   "\" is not an object");
        continue;
      }
      Entry entry;
      readFields(JsonRecordReader(item, reader.source(), reader.logPrefix()), entry);
      member->push_back(std::move(entry));
    }
  } else {
    static_assert(!sizeof(M), "no JSON reading for this field kind");
  }
}

template <class R>
void readFields(const JsonRecordReader& reader, R& record) {
  forEachField(R::fields(), [&](const auto& f) { readField(reader, f.name, record.*(f.member)); });
}

template <class R>
OrderedJson fieldsToJson(const R& record);

template <class M>
void writeField(OrderedJson& out, const char* key, const M& member) {
  if constexpr (std::is_enum_v<M>) {
    out[key] = static_cast<std::underlying_type_t<M>>(member);
  } else if constexpr (IsRecordList<M>::value) {
    if (!member) return;
    auto& array = out[key] = OrderedJson::array();
    for (const auto& entry : *member) array.push_back(fieldsToJson(entry));
  } else {
    out[key] = member;
  }
}

template <class R>
OrderedJson fieldsToJson(const R& record) {
  OrderedJson out = OrderedJson::object();
  forEachField(R::fields(), [&](const auto& f) { writeField(out, f.name, record.*(f.member)); });
  return out;
}

namespace detail {

template <class R>
class RecordFrame;

// The entries of a list field: objects are read into records, anything else is skipped with
// the warning readField gives.
template <class E>
class ListFrame final : public JsonFrame {
 public:
  ListFrame(std::string_view source, std::string_view prefix, const char* key)
      : entry_(source, prefix), source_(source), prefix_(prefix), key_(key) {}

  void begin(std::vector<E>* list, std::vector<std::string>* warnings) {
    list_ = list;
    warnings_ = warnings;
  }
  void scalar(const JsonScalar&) override { notAnObject(); }
  JsonFrame* open(bool array) override {
    if (array) {
      notAnObject();
      return nullptr;
    }
    entry_.begin(&list_->emplace_back(), warnings_);
    return &entry_;
  }

 private:
  void notAnObject() {
    warnings_->push_back(std::string(prefix_) + std::string(source_) + ": an entry of \"" + key_ +
                         "\" is not an object");
  }
  RecordFrame<E> entry_;  // reused for every entry
  std::string_view source_, prefix_;
  const char* key_;
  std::vector<E>* list_ = nullptr;
  std::vector<std::string>* warnings_ = nullptr;
};

// One record's object. The document reader keeps the last value of a key given twice, so each
// value replaces what an earlier one did; warnings wait for the object's end to come out in
// table order, as readFields gives them.
template <class R>
class RecordFrame final : public JsonFrame {
  static constexpr std::size_t kFields = std::tuple_size_v<decltype(R::fields())>;

 public:
  RecordFrame(std::string_view source, std::string_view prefix) : source_(source), prefix_(prefix) {}

  void begin(R* record, std::vector<std::string>* warnings) {
    record_ = record;
    warnings_ = warnings;
    wrong_.reset();
    pending_ = -1;
  }

  void key(const std::string& name) override {
    pending_ = -1;
    int i = 0;
    forEachField(R::fields(), [&](const auto& f) {
      if (pending_ < 0 && name == f.name) pending_ = i;
      ++i;
    });
  }

  void scalar(const JsonScalar& value) override {
    withPending([&](const auto& f, std::size_t i) {
      using M = typename std::decay_t<decltype(f)>::Member;
      M& member = record_->*(f.member);
      if constexpr (IsRecordList<M>::value) {
        member.reset();
        lists_[i].clear();
      } else {
        wrong_[i] = !take(member, value);
      }
    });
  }

  JsonFrame* open(bool array) override {
    JsonFrame* next = nullptr;
    withPending([&](const auto& f, std::size_t i) {
      using M = typename std::decay_t<decltype(f)>::Member;
      M& member = record_->*(f.member);
      if constexpr (IsRecordList<M>::value) {
        using Entry = typename M::value_type::value_type;
        lists_[i].clear();
        if (!array) {
          member.reset();
          return;
        }
        if (!children_[i]) children_[i] = std::make_unique<ListFrame<Entry>>(source_, prefix_, f.name);
        auto& list = static_cast<ListFrame<Entry>&>(*children_[i]);
        list.begin(&member.emplace(), &lists_[i]);
        next = &list;
      } else {
        wrong_[i] = true;
      }
    });
    return next;
  }

  void close() override {
    std::optional<R> defaults;  // made only when a wrong value has to be undone
    std::size_t i = 0;
    forEachField(R::fields(), [&](const auto& f) {
      using M = typename std::decay_t<decltype(f)>::Member;
      if constexpr (IsRecordList<M>::value) {
        for (auto& w : lists_[i]) warnings_->push_back(std::move(w));
        lists_[i].clear();
      } else if (wrong_[i]) {
        if (!defaults) defaults.emplace();
        record_->*(f.member) = (*defaults).*(f.member);
        warnings_->push_back(std::string(prefix_) + std::string(source_) + ": \"" + f.name + "\" is not " +
                             expected<M>() + "; the default is kept");
      }
      ++i;
    });
  }

 private:
  // Calls fn(field, index) for the field the current value belongs to, if it is one.
  template <class Fn>
  void withPending(Fn&& fn) {
    const int target = pending_;
    pending_ = -1;
    if (target < 0) return;
    int i = 0;
    forEachField(R::fields(), [&](const auto& f) {
      if (i == target) fn(f, static_cast<std::size_t>(i));
      ++i;
    });
  }

  // The value into `member` when its kind fits, as JsonRecordReader takes it.
  template <class M>
  static bool take(M& member, const JsonScalar& v) {
    using K = JsonScalar::Kind;
    if constexpr (std::is_same_v<M, std::string>) {
      if (v.kind == K::String)
        member = *v.text;
      else if (v.kind == K::Null)
        member.clear();
      else
        return false;
    } else if constexpr (std::is_same_v<M, bool>) {
      if (v.kind != K::Boolean) return false;
      member = v.boolean;
    } else if constexpr (std::is_same_v<M, std::int64_t>) {
      if (!v.fitsInt64()) return false;
      member = v.asInt64();
    } else if constexpr (std::is_same_v<M, double>) {
      if (v.kind == K::Float)
        member = v.number;
      else if (v.kind == K::Integer)
        member = static_cast<double>(v.integer);
      else if (v.kind == K::Unsigned)
        member = static_cast<double>(v.unsignedInteger);
      else
        return false;
    } else if constexpr (std::is_enum_v<M>) {
      if (!v.fitsInt64() || v.asInt64() < INT32_MIN || v.asInt64() > INT32_MAX) return false;
      member = static_cast<M>(v.asInt64());
    } else {
      static_assert(!sizeof(M), "no JSON reading for this field kind");
    }
    return true;
  }

  template <class M>
  static const char* expected() {
    if constexpr (std::is_same_v<M, std::string>) return "a string";
    else if constexpr (std::is_same_v<M, bool>) return "true or false";
    else if constexpr (std::is_same_v<M, double>) return "a number";
    else return "an integer";
  }

  std::string_view source_, prefix_;
  R* record_ = nullptr;
  std::vector<std::string>* warnings_ = nullptr;
  int pending_ = -1;                                       // the field of the value to come
  std::bitset<kFields> wrong_;                             // fields whose last value had the wrong kind
  std::array<std::vector<std::string>, kFields> lists_;    // the warnings of each list field's entries
  std::array<std::unique_ptr<JsonFrame>, kFields> children_;  // list frames, made on first use
};

}  // namespace detail

// A record from JSON text, or the reason it was refused (see the top of this file).
// `logPrefix` names the record kind in warnings, which are logged only for an accepted text;
// with `warningsOut` they are handed back there instead of logged, for a caller to whom a
// lenient reading is not good enough.
template <class R>
Result<R> readRecordText(std::string_view text, std::string_view source, std::string_view logPrefix,
                         int maxDepth = kMaxJsonDepth, std::vector<std::string>* warningsOut = nullptr) {
  R record;
  std::vector<std::string> warnings;
  detail::RecordFrame<R> frame(source, logPrefix);
  frame.begin(&record, &warnings);
  if (auto streamed = streamJsonObject(text, frame, source, maxDepth); !streamed) return Failure(streamed.error());
  if (warningsOut)
    *warningsOut = std::move(warnings);
  else
    for (const auto& w : warnings) logWarning(w);
  return record;
}

}  // namespace engine
