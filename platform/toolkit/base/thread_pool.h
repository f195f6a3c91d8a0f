#pragma once

#include "toolkit/base/memory.h"

/// Work for the pool. One job object is enqueued once for each of its items.
class KVORThreadJob : public KVORMemoryManaged {
 public:
  virtual ~KVORThreadJob() = default;
  virtual void Run(void* item) = 0;
};

/// The process's one thread pool. Thread 0 is the main thread, 1 to n are the workers.
class KVORSingletonThreadPool {
 public:
  /// Sets n, and enables multi-threading when it is above 0. Only between passes.
  static void SetThreadCount(int n);
  static int GetThreadCount();
  static int GetCurrentThreadID();

  /// Whether parallel passes are wanted. Jobs that are enqueued run either way.
  static bool IsMTEnabled();
  static void SetMTEnabled(bool enabled);

  /// Without workers the item runs when it is waited for; one that a worker enqueues runs at once.
  static void Enqueue(KVORThreadJob* job, void* item);
  /// Returns when every item has ended, and then throws the first exception that left one.
  static void WaitForAllCurrentJobs();
};
