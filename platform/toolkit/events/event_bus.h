#pragma once

#include <functional>
#include <string>

#include "toolkit/base/identifier.h"
#include "toolkit/base/result.h"

/// A report of progress or of a problem. The classes of events.h say which members each kind uses.
struct KVOREvent {
  enum class Kind {
    StartTask,
    EndTask,
    ConversionStage,
    ConversionSummary,
    StartTranslateEntity,
    EndTranslateEntity,
    StartTranslateRepair,
    StartTranslation,
    EndTranslation,
    TranslateEntity,  ///< `target` was made from `source`.
    ProcessEntity,    ///< `target` has taken the place of `source`.
    Warning,
  };

  Kind kind;
  std::string name{};    ///< Of the event, stage or kind of entity; a warning's text.
  std::string detail{};  ///< The task's name, or the type of representation.
  int number = 0;        ///< A task's level, a stage's or summary's count, an entity's position.
  int good = 0;          ///< How many of a summary's count are sound.
  double weight = 0.0;   ///< A stage's share of the work.
  bool flag = false;     ///< A stage is part of a larger one.
  bool finished = false;
  KVORResult result{};
  KVORIdentifier source{};
  KVORIdentifier target{};
};

/// Carries events from any thread to the listeners, one event at a time.
class ZEQCEventBus {
 public:
  static void Fire(const KVOREvent& event);
  /// False when an event need not even be made.
  static bool HasListeners();

  /// Listens for as long as it lives.
  class [[nodiscard]] Subscription {
   public:
    explicit Subscription(std::function<void(const KVOREvent&)> listener);
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

   private:
    friend ZEQCEventBus;
    std::function<void(const KVOREvent&)> listener_;
  };
};

/// Tells listeners whether events may be coming from pool threads.
class KVORMTEventBus {
 public:
  static void SetParallelMode();
  static void SetSingleThreadedMode();
  static bool IsParallelMode();

  /// Parallel mode for the length of a pass.
  class [[nodiscard]] ParallelScope {
   public:
    ParallelScope() : wasParallel_(IsParallelMode()) { SetParallelMode(); }
    ParallelScope(const ParallelScope&) = delete;
    ParallelScope& operator=(const ParallelScope&) = delete;
    ~ParallelScope() {
      if (!wasParallel_) SetSingleThreadedMode();
    }

   private:
    bool wasParallel_;
  };
};
