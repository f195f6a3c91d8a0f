#pragma once

#include <atomic>
#include <functional>
#include <utility>

/// How far a phase of the work has come. Any thread may report or read.
class Gk_ProgressPhase {
 public:
  /// The size of a phase that cannot tell it.
  static constexpr int kUnknown = -1;

  /// Starts the phase.
  void setMax(int max) {
    max_ = max;
    done_ = 0;
    over_ = false;
  }
  void setDone(int done) { done_ = done; }
  void setOver() { over_ = true; }

  int getMax() const { return max_; }
  int getDone() const { return done_; }
  bool isOver() const { return over_; }

 private:
  std::atomic<int> max_ = 0;
  std::atomic<int> done_ = 0;
  std::atomic<bool> over_ = false;
};

/// Tells the host of each entity that an import makes. It may be empty, and is called from pool
/// threads too.
class Gk_ObsWraper {
 public:
  using Callback = std::function<void(void* sourceEntity, void* targetEntity)>;

  Gk_ObsWraper() = default;
  explicit Gk_ObsWraper(Callback callback) : callback_(std::move(callback)) {}

  void setEntityCallback(void* sourceEntity, void* targetEntity) const {
    if (callback_) callback_(sourceEntity, targetEntity);
  }

 private:
  Callback callback_;
};
