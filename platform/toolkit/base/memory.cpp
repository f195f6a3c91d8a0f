#include "toolkit/base/memory.h"

#include <cstdlib>

#include "toolkit/base/countdown.h"
#include "toolkit/base/exceptions.h"

namespace {
constinit KVORCountdown untilFailure;
}

void* KVORMemoryManager::Allocate(std::size_t size) noexcept {
  return untilFailure.Tick() ? nullptr : std::malloc(size);
}

void KVORMemoryManager::Deallocate(void* block) noexcept { std::free(block); }
void KVORMemoryManager::FailAllocation(long n) { untilFailure.Arm(n); }
bool KVORMemoryManager::IsFailurePending() { return untilFailure.IsArmed(); }

void* KVORMemoryManaged::operator new(std::size_t size) {
  void* block = kvorMemAllocate(size);
  if (!block) throw KVORAllocException();
  return block;
}

void* KVORMemoryManaged::operator new[](std::size_t size) { return operator new(size); }

void* KVORMemoryManaged::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return kvorMemAllocate(size);
}

void* KVORMemoryManaged::operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return kvorMemAllocate(size);
}

void KVORMemoryManaged::operator delete(void* block) noexcept { kvorMemFree(block); }
void KVORMemoryManaged::operator delete[](void* block) noexcept { kvorMemFree(block); }

void KVORMemoryManaged::operator delete(void* block, const std::nothrow_t&) noexcept {
  kvorMemFree(block);
}

void KVORMemoryManaged::operator delete[](void* block, const std::nothrow_t&) noexcept {
  kvorMemFree(block);
}
