#pragma once
// The base of every engine object: an instance id that is never reused, a name, and a
// destroyed state. Objects are shared-owned; a Handle<T> is a weak reference that
// compares as null once its object is destroyed, so stale references are detected
// instead of dereferenced.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the life of the process, positive for objects made at run time.
  std::int64_t instanceId() const { return instanceId_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // True once the engine has destroyed the object (end of the frame of Destroy).
  bool isDestroyed() const { return destroyed_; }

  // The engine's null comparison: a null pointer or a destroyed object.
  static bool isNull(const Object* object) { return object == nullptr || object->destroyed_; }

  // A short type name for messages ("SceneObject", "WebRequest", ...).
  virtual const char* typeName() const { return "Object"; }

 protected:
  Object();
  explicit Object(std::string name);
  void markDestroyed() { destroyed_ = true; }
  friend class Engine;

 private:
  std::int64_t instanceId_;
  std::string name_;
  bool destroyed_ = false;
};

// A weak reference to an engine object; null when empty, expired or destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  // An object that no shared pointer owns (made on the stack, or already released) gives
  // an empty handle.
  Handle(T* object) {
    if (object) ref_ = std::static_pointer_cast<T>(object->weak_from_this().lock());
  }
  Handle(const std::shared_ptr<T>& object) : ref_(object) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : ref_(other.weak()) {}

  // The object, or null when it is gone or destroyed.
  T* get() const {
    auto strong = ref_.lock();
    if (!strong || strong->isDestroyed()) return nullptr;
    return strong.get();
  }
  // The object even after it was destroyed (while anyone still owns its memory).
  std::shared_ptr<T> lockEvenIfDestroyed() const { return ref_.lock(); }

  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const Handle& other) const { return get() == other.get(); }
  const std::weak_ptr<T>& weak() const { return ref_; }
  void reset() { ref_.reset(); }

 private:
  std::weak_ptr<T> ref_;
};

}  // namespace engine
