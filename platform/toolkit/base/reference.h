#pragma once

#include <atomic>
#include <concepts>
#include <functional>
#include <utility>

#include "toolkit/base/memory.h"

/// The base of objects with several owners. The count starts at 0, and the object is deleted when
/// its last reference goes.
class KVORReferenceCount : public KVORMemoryManaged {
 public:
  KVORReferenceCount() = default;
  /// A copy has references of its own.
  KVORReferenceCount(const KVORReferenceCount&) {}
  KVORReferenceCount& operator=(const KVORReferenceCount&) { return *this; }
  virtual ~KVORReferenceCount() = default;

  void RaiseReference() const { count_.fetch_add(1, std::memory_order_relaxed); }
  void LowerReference() const;
  int GetReferenceCount() const { return count_; }

 private:
  mutable std::atomic<int> count_ = 0;
};

/// Holds one reference on an object of any counted class, or nothing.
class KVORReferenceHandle {
 public:
  KVORReferenceHandle() = default;
  explicit KVORReferenceHandle(KVORReferenceCount* object) : object_(object) {
    if (object_) object_->RaiseReference();
  }
  KVORReferenceHandle(const KVORReferenceHandle& other) : KVORReferenceHandle(other.object_) {}
  KVORReferenceHandle(KVORReferenceHandle&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)) {}
  KVORReferenceHandle& operator=(KVORReferenceHandle other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~KVORReferenceHandle() {
    if (object_) object_->LowerReference();
  }

  bool IsValid() const { return object_ != nullptr; }
  KVORReferenceCount* GetObject() const { return object_; }

  bool operator==(const KVORReferenceHandle& other) const { return object_ == other.object_; }
  bool operator<(const KVORReferenceHandle& other) const {
    return std::less<>()(object_, other.object_);
  }

 private:
  KVORReferenceCount* object_ = nullptr;
};

/// The handle of a counted class: `using FooHandle = KVORHandle<Foo>;`. It is made from a pointer,
/// and converts back to one.
template <class T>
class KVORHandle : public KVORReferenceHandle {
 public:
  KVORHandle() = default;
  KVORHandle(T* object) : KVORReferenceHandle(object) {}
  template <class Derived>
  requires std::convertible_to<Derived*, T*> KVORHandle(const KVORHandle<Derived>& other)
      : KVORReferenceHandle(other) {}

  T* get() const { return static_cast<T*>(GetObject()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }
};

/// Makes a counted object and its first handle.
template <class T, class... Arguments>
KVORHandle<T> kvorMakeHandle(Arguments&&... arguments) {
  return KVORHandle<T>(new T(std::forward<Arguments>(arguments)...));
}
