#pragma once
// The outcome of an I/O or parsing step: a value, or the reason it failed. The reason is a
// text for a log line or a tip page that already names what failed ("cannot read X: No such
// file or directory"). A step that has nothing to hand back on success is a Status.
//
// Failures of I/O, parsing and network steps are results; exceptions are for broken
// contracts (engine/core/Errors.h) and cross the Lua boundary only as Lua errors.
//
//   engine::Result<std::string> read(const std::string& path) {
//     if (...) return engine::Failure("cannot read " + path + ": " + why);
//     return text;
//   }
//   auto text = read(path);
//   if (!text) return logError(text.error());
//   use(*text);

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/Errors.h"

namespace engine {

// Why a step failed; converts to any Result.
struct Failure {
  explicit Failure(std::string why) : reason(std::move(why)) {}
  std::string reason;
};

template <class T>
class [[nodiscard]] Result {
  static_assert(!std::is_reference_v<T> && !std::is_same_v<std::decay_t<T>, Failure>);

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.reason)) {}
  // Any value T can be made from (a string literal for a Result<std::string>, ...).
  template <class U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, T> &&
             !std::is_same_v<std::decay_t<U>, Failure> && !std::is_same_v<std::decay_t<U>, Result>)
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; asking a failed result for it is a broken contract.
  T& value() & { return std::get<0>(checked()); }
  const T& value() const& { return std::get<0>(checked()); }
  T&& value() && { return std::get<0>(std::move(checked())); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T valueOr(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }
  T valueOr(T fallback) && { return ok() ? std::get<0>(std::move(state_)) : std::move(fallback); }

  // The reason; empty when the step succeeded.
  const std::string& error() const {
    static const std::string none;
    return ok() ? none : std::get<1>(state_);
  }

 private:
  std::variant<T, std::string>& checked() {
    if (!ok()) throw InvalidOperationError("the value of a failed result was asked for: " + std::get<1>(state_));
    return state_;
  }
  const std::variant<T, std::string>& checked() const {
    if (!ok()) throw InvalidOperationError("the value of a failed result was asked for: " + std::get<1>(state_));
    return state_;
  }

  std::variant<T, std::string> state_;
};

// A step with nothing to hand back: success, or the reason it failed.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Failure failure) : error_(std::move(failure.reason)), failed_(true) {}
  // The outcome of a step whose value the caller does not need.
  template <class T>
  Status(const Result<T>& result) : error_(result.error()), failed_(!result.ok()) {}

  static Status success() { return {}; }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

}  // namespace engine
