#pragma once
// Error kinds that cross engine interfaces as exceptions. I/O and network outcomes are
// results, not exceptions; these are for misuse and for failures the callers must see.

#include <stdexcept>
#include <string>

namespace engine {

// An operation that is not allowed in the object's current state (starting a request twice).
class InvalidOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Use of an object after dispose() or after its engine object was destroyed.
class ObjectDisposedError : public InvalidOperationError {
 public:
  using InvalidOperationError::InvalidOperationError;
};

// A bad argument; the message names the argument.
class ArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// An index or key outside what the container holds.
class IndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// A file system failure; the message names the path.
class IOError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
