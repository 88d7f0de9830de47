#pragma once
// Field tables: one list per record of its fields (the key name, the member, a one-line doc)
// and one list per enumeration of its named values. The record's JSON reader and writer
// (engine/core/JsonFields.h) and its Lua binding (ClassBuilder::fields) all read the same
// table, so a field is added in one place.
//
//   class GameHotfixConfig {
//    public:
//     std::string CSharpHotfix = "";
//     static constexpr auto fields() {
//       return engine::fieldTable(engine::field("CSharpHotfix", &GameHotfixConfig::CSharpHotfix, "..."));
//     }
//   };

#include <tuple>
#include <utility>

namespace engine {

template <class R, class M>
struct Field {
  using Record = R;
  using Member = M;
  const char* name;  // the JSON key and the name scripts see
  M R::*member;
  const char* doc;   // one line
};

template <class R, class M>
constexpr Field<R, M> field(const char* name, M R::*member, const char* doc) {
  return {name, member, doc};
}

template <class... F>
constexpr std::tuple<F...> fieldTable(F... fields) {
  return {fields...};
}

// Calls fn(field) for every field, in table order.
template <class Table, class Fn>
constexpr void forEachField(const Table& table, Fn&& fn) {
  std::apply([&](const auto&... f) { (fn(f), ...); }, table);
}

// Records that carry a field table.
template <class R>
concept HasFieldTable = requires { R::fields(); };

// One named value of an enumeration.
template <class E>
struct EnumValue {
  const char* name;
  E value;
  const char* doc;  // one line
};

}  // namespace engine
