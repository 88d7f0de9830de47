#pragma once
// A record's JSON reader and writer made from its field table (engine/core/RecordFields.h):
// the reader is lenient like JsonRecordReader, the writer is compact with the keys in table
// order. Field kinds: text, bool, 64-bit integer, number, enumeration (an integer), and an
// optional list of records that have field tables of their own.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Json.h"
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

}  // namespace engine
