#pragma once

#include <exception>
#include <new>

/// The user has asked for the translation to stop.
class KVORAbortException : public std::exception {
 public:
  const char* what() const noexcept override { return "Translation aborted"; }
};

/// The memory manager has run out of memory.
class KVORAllocException : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "Memory allocation failed"; }
};

/// Runs `step` and tells whether it ran to its end. Abort and out-of-memory exceptions pass; any
/// other is dropped.
template <class Step>
bool kvorRunDroppingExceptions(Step&& step) {
  try {
    step();
    return true;
  } catch (const KVORAbortException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return false;
  }
}
