#pragma once
// JSON read in one pass without building a document: the parser's events drive frames, each
// of which knows the shape of the object or array it reads and skips what it does not need.
// The refusals and their texts are those of parseJsonObject (engine/core/Json.h): a NUL byte,
// nesting deeper than the bound (wherever it lies in the text), a syntax error by byte offset,
// a number out of range, a top-level value that is not an object.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Json.h"

namespace engine {

// A scalar value as the parser hands it over; `text` points into the parser and is valid only
// during the call.
struct JsonScalar {
  enum class Kind { Null, Boolean, Integer, Unsigned, Float, String };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsignedInteger = 0;
  double number = 0;
  const std::string* text = nullptr;

  // An integer that fits an int64 (one above INT64_MAX is no integer field's value).
  bool fitsInt64() const {
    return kind == Kind::Integer ||
           (kind == Kind::Unsigned && unsignedInteger <= static_cast<std::uint64_t>(INT64_MAX));
  }
  // The integer as an int64; only meaningful when fitsInt64().
  std::int64_t asInt64() const {
    return kind == Kind::Unsigned ? static_cast<std::int64_t>(unsignedInteger) : integer;
  }
};

// What reads one object or array. In an object every value follows its key.
class JsonFrame {
 public:
  virtual ~JsonFrame() = default;
  virtual void key(const std::string& name) { (void)name; }
  virtual void scalar(const JsonScalar& value) = 0;
  // An object (`array` false) or array begins as the next value: the frame that reads it, or
  // null to skip it whole.
  virtual JsonFrame* open(bool array) = 0;
  // The object or array this frame reads has ended.
  virtual void close() {}
};

// Feeds the top-level object of `text` to `object` (open() is not called for it, close() is).
// A failure, with the reason as parseJsonObject words it, when the text is refused; the frame
// may then have seen part of the document.
Status streamJsonObject(std::string_view text, JsonFrame& object, std::string_view source = {},
                        int maxDepth = kMaxJsonDepth);

}  // namespace engine
