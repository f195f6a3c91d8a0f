#pragma once

#include <string>
#include <string_view>

#include "toolkit/events/event_bus.h"

/// The level at which the connectors report their long steps.
inline constexpr int kKVORTaskLevel = 50;

struct ZEQCStartTaskEvent {
  static void Fire(std::string_view eventName, std::string_view taskName,
                   int level = kKVORTaskLevel);
};

struct KVOREndTaskEvent {
  static void Fire(std::string_view eventName, std::string_view taskName,
                   int level = kKVORTaskLevel, KVORResult result = KVOR_RESULT_SUCCESS);
};

/// The start of a translation within a translation.
struct KVORStartTranslationTaskEvent {
  static void Fire(std::string_view title, std::string_view documentType);
};

struct KVOREndTranslationTaskEvent {
  static void Fire(KVORResult result);
};

/// Brackets a long step with the events "<task>Start" and "<task>End". A step that an exception
/// ends gets no end event.
class [[nodiscard]] KVORTaskScope {
 public:
  explicit KVORTaskScope(std::string_view taskName);
  KVORTaskScope(const KVORTaskScope&) = delete;
  KVORTaskScope& operator=(const KVORTaskScope&) = delete;
  ~KVORTaskScope();

  /// What the end event reports; success unless set.
  void SetResult(KVORResult result) { result_ = result; }

 private:
  std::string taskName_;
  KVORResult result_;
  int exceptionsAtStart_;
};

/// A stage of a conversion: fired when it starts, and again after `SetFinished`.
struct ZEQCConversionStageEvent : KVOREvent {
  ZEQCConversionStageEvent(std::string_view stageName, int count, double share, bool isSubStage);
  void SetFinished() { finished = true; }
};

using KVORConversionStageEvent = ZEQCConversionStageEvent;

/// Fires a stage's event now, and finished when the scope ends other than by an exception.
class [[nodiscard]] KVORStageScope {
 public:
  KVORStageScope(std::string_view stageName, int count, double weight, bool isSubStage);
  KVORStageScope(const KVORStageScope&) = delete;
  KVORStageScope& operator=(const KVORStageScope&) = delete;
  ~KVORStageScope();

 private:
  KVORConversionStageEvent stage_;
  int exceptionsAtStart_;
};

struct KVORConversionSummaryEvent {
  static void Fire(int total, int good, std::string_view documentType);
};

/// `number` is the entity's position within its stage, from 1.
struct KVORStartTranslateEntityEvent {
  static void Fire(std::string_view entityKind, std::string_view representation, int number);
};

struct KVOREndTranslateEntityEvent {
  static void Fire(KVORResult result, const KVORIdentifier& source, const KVORIdentifier& target);
};

struct KVORStartTranslateRepairEvent {
  static void Fire(std::string_view stage, std::string_view representation, int number);
};

struct KVORWarningEvent {
  [[gnu::format(printf, 1, 2)]] static void Fire(const char* format, ...);
};
