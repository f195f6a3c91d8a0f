#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "toolkit/base/exceptions.h"

/// What `Gk_ErrMgr::raise` throws.
class Gk_Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Abort checks, assertions and errors.
class Gk_ErrMgr {
 public:
  /// Throws `KVORAbortException` when the translation has been aborted.
  static void checkAbort();

  /// Reports a broken invariant and returns. Assertions are silent unless a handler is set.
  static void doAssert(const char* source, int line);
  /// The abort check, then the assertion when `condition` is false. Returns `condition`.
  static bool verify(bool condition, const char* source, int line);

  [[noreturn]] static void raise(const char* error);

  using AssertHandler = std::function<void(const std::string& source, int line)>;
  /// The handler is called from any thread, one call at a time. Returns the one it replaces.
  static AssertHandler setAssertHandler(AssertHandler handler);
};

/// The host's request to stop, shared by all threads.
class KVORCallbackShared {
 public:
  /// The abort check: throws `KVORAbortException` when the translation has been aborted.
  static void IsAborted() { Gk_ErrMgr::checkAbort(); }

  /// Every abort check throws from now on, until `Reset`.
  static void Abort();
  /// Aborts at the n-th abort check from now.
  static void AbortAtCheck(long n);
  /// Withdraws any request.
  static void Reset();
};

/// The toolkit's diagnostic output: standard error, unless a handler is set.
class KVORError {
 public:
  [[gnu::format(printf, 1, 2)]] static void Printf(const char* format, ...);

  using Handler = std::function<void(const std::string& text)>;
  /// Returns the handler it replaces.
  static Handler SetHandler(Handler handler);
};
