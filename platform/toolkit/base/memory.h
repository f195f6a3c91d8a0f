#pragma once

#include <cstddef>
#include <new>

/// The allocator of the toolkit's and the connectors' objects.
class KVORMemoryManager {
 public:
  /// Null when there is no memory.
  static void* Allocate(std::size_t size) noexcept;
  static void Deallocate(void* block) noexcept;

  /// Makes the n-th allocation from now fail, once; 0 disarms. For exercising failure paths.
  static void FailAllocation(long n);
  /// Whether the failure set by `FailAllocation` is still to come.
  static bool IsFailurePending();
};

/// A request of 0 bytes is served as 1 byte. Null when there is no memory.
inline void* kvorMemAllocate(std::size_t size) noexcept {
  return KVORMemoryManager::Allocate(size == 0 ? 1 : size);
}

inline void kvorMemFree(void* block) noexcept {
  if (block) KVORMemoryManager::Deallocate(block);
}

/// The base of classes whose objects come from the memory manager. When it has no memory, `new`
/// throws `KVORAllocException` and `new (std::nothrow)` gives null.
class KVORMemoryManaged {
 public:
  static void* operator new(std::size_t size);
  static void* operator new[](std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void* operator new[](std::size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept;
  static void operator delete[](void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;
  static void operator delete[](void* block, const std::nothrow_t&) noexcept;
};
