/*
 * Runs queued items on worker threads that share one queue under one mutex. The main thread adds
 * items and later waits; a worker takes the front item, runs it unlocked and keeps the first
 * exception, which the wait throws on the waiting thread. With no workers, the waiting thread
 * empties the queue itself. The pool is built on first use.
 */
#include "toolkit/base/thread_pool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Stays 0 on every thread that is not a worker, so such threads all queue and wait as the main
// thread does.
thread_local int currentThread = 0;
std::atomic<bool> multiThreading = false;

class Pool {
 public:
  ~Pool() { resize(0); }

  int size() const { return size_; }

  void resize(int n) {
    // Workers leave only when the queue is empty, so clearing the vector joins them after the
    // queued items have run. The flag must drop before new threads start, or they would leave at
    // once.
    setStopping(true);
    workers_.clear();
    setStopping(false);
    for (int id = 1; id <= n; ++id) workers_.emplace_back([this, id] { work(id); });
    size_ = static_cast<int>(workers_.size());
  }

  void enqueue(KVORThreadJob* job, void* item) {
    std::unique_lock lock(mutex_);
    queue_.push_back({job, item});
    // While every worker is busy, the one that ends first takes the item without a wake-up.
    if (asleep_ == 0) return;
    lock.unlock();
    workArrived_.notify_one();
  }

  void wait() {
    std::unique_lock lock(mutex_);
    if (workers_.empty()) {
      while (!queue_.empty()) runNext(lock);
    } else {
      // An empty queue is not enough, since an item that was already taken may still be running.
      allDone_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
    }
    // The exchange empties the slot, so the next wait does not throw the same exception again.
    if (firstException_) std::rethrow_exception(std::exchange(firstException_, nullptr));
  }

 private:
  struct Task {
    KVORThreadJob* job;
    void* item;
  };

  void setStopping(bool stopping) {
    const std::lock_guard lock(mutex_);
    stopping_ = stopping;
    workArrived_.notify_all();
  }

  void work(int id) {
    currentThread = id;
    std::unique_lock lock(mutex_);
    while (true) {
      ++asleep_;
      workArrived_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --asleep_;
      // Awake with nothing queued means the pool is stopping; items that remain are run first.
      if (queue_.empty()) return;
      runNext(lock);
      if (queue_.empty() && running_ == 0) allDone_.notify_all();
    }
  }

  /// Lets go of the lock while the task runs.
  void runNext(std::unique_lock<std::mutex>& lock) {
    const Task task = queue_.front();
    queue_.pop_front();
    ++running_;
    lock.unlock();
    std::exception_ptr thrown;
    try {
      task.job->Run(task.item);
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    --running_;
    if (!firstException_) firstException_ = std::move(thrown);
  }

  std::mutex mutex_;
  std::condition_variable workArrived_;
  std::condition_variable allDone_;
  std::deque<Task> queue_;
  int running_ = 0;
  /// The workers that wait for work.
  int asleep_ = 0;
  bool stopping_ = false;
  std::exception_ptr firstException_;
  std::vector<std::jthread> workers_;
  std::atomic<int> size_ = 0;
};

Pool& pool() {
  static Pool instance;
  return instance;
}

}  // namespace

void KVORSingletonThreadPool::SetThreadCount(int n) {
  pool().resize(n);
  multiThreading = n > 0;
}

int KVORSingletonThreadPool::GetThreadCount() { return pool().size(); }
int KVORSingletonThreadPool::GetCurrentThreadID() { return currentThread; }
bool KVORSingletonThreadPool::IsMTEnabled() { return multiThreading; }
void KVORSingletonThreadPool::SetMTEnabled(bool enabled) { multiThreading = enabled; }

void KVORSingletonThreadPool::Enqueue(KVORThreadJob* job, void* item) {
  // A worker that waited for its own queue could wait for ever.
  if (currentThread != 0) {
    job->Run(item);
  } else {
    pool().enqueue(job, item);
  }
}

void KVORSingletonThreadPool::WaitForAllCurrentJobs() {
  if (currentThread == 0) pool().wait();
}
