#include "toolkit/base/error_manager.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

#include "toolkit/base/countdown.h"
#include "toolkit/base/format.h"

namespace {

constinit std::atomic<bool> aborted = false;
constinit KVORCountdown untilAbort;

std::mutex handlerMutex;
Gk_ErrMgr::AssertHandler assertHandler;
KVORError::Handler printHandler;

}  // namespace

void Gk_ErrMgr::checkAbort() {
  if (untilAbort.Tick()) aborted = true;
  if (aborted.load(std::memory_order_relaxed)) throw KVORAbortException();
}

void Gk_ErrMgr::doAssert(const char* source, int line) {
  const std::lock_guard lock(handlerMutex);
  if (assertHandler) assertHandler(source, line);
}

bool Gk_ErrMgr::verify(bool condition, const char* source, int line) {
  checkAbort();
  if (!condition) doAssert(source, line);
  return condition;
}

void Gk_ErrMgr::raise(const char* error) { throw Gk_Exception(error); }

Gk_ErrMgr::AssertHandler Gk_ErrMgr::setAssertHandler(AssertHandler handler) {
  const std::lock_guard lock(handlerMutex);
  return std::exchange(assertHandler, std::move(handler));
}

void KVORCallbackShared::Abort() { aborted = true; }
void KVORCallbackShared::AbortAtCheck(long n) { untilAbort.Arm(n); }

void KVORCallbackShared::Reset() {
  untilAbort.Arm(0);
  aborted = false;
}

void KVORError::Printf(const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  const std::string text = kvorFormat(format, values);
  va_end(values);

  const std::lock_guard lock(handlerMutex);
  if (printHandler) {
    printHandler(text);
  } else {
    std::fputs(text.c_str(), stderr);
  }
}

KVORError::Handler KVORError::SetHandler(Handler handler) {
  const std::lock_guard lock(handlerMutex);
  return std::exchange(printHandler, std::move(handler));
}
