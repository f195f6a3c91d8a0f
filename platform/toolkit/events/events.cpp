#include "toolkit/events/events.h"

#include <exception>

#include "toolkit/base/format.h"

namespace {

using Kind = KVOREvent::Kind;

void fire(Kind kind, std::string_view name, std::string_view detail, int number,
          KVORResult result = KVOR_RESULT_SUCCESS) {
  if (!ZEQCEventBus::HasListeners()) return;
  ZEQCEventBus::Fire({.kind = kind,
                      .name = std::string(name),
                      .detail = std::string(detail),
                      .number = number,
                      .result = result});
}

}  // namespace

void ZEQCStartTaskEvent::Fire(std::string_view eventName, std::string_view taskName, int level) {
  fire(Kind::StartTask, eventName, taskName, level);
}

void KVOREndTaskEvent::Fire(std::string_view eventName, std::string_view taskName, int level,
                            KVORResult result) {
  fire(Kind::EndTask, eventName, taskName, level, result);
}

KVORTaskScope::KVORTaskScope(std::string_view taskName)
    : taskName_(taskName), exceptionsAtStart_(std::uncaught_exceptions()) {
  ZEQCStartTaskEvent::Fire(taskName_ + "Start", taskName_);
}

KVORTaskScope::~KVORTaskScope() {
  if (std::uncaught_exceptions() > exceptionsAtStart_) return;
  KVOREndTaskEvent::Fire(taskName_ + "End", taskName_, kKVORTaskLevel, result_);
}

ZEQCConversionStageEvent::ZEQCConversionStageEvent(std::string_view stageName, int count,
                                                   double share, bool isSubStage)
    : KVOREvent{.kind = Kind::ConversionStage,
                .name = std::string(stageName),
                .number = count,
                .weight = share,
                .flag = isSubStage} {}

KVORStageScope::KVORStageScope(std::string_view stageName, int count, double weight,
                               bool isSubStage)
    : stage_(stageName, count, weight, isSubStage), exceptionsAtStart_(std::uncaught_exceptions()) {
  ZEQCEventBus::Fire(stage_);
}

KVORStageScope::~KVORStageScope() {
  if (std::uncaught_exceptions() > exceptionsAtStart_) return;
  stage_.SetFinished();
  ZEQCEventBus::Fire(stage_);
}

void KVORConversionSummaryEvent::Fire(int total, int good, std::string_view documentType) {
  ZEQCEventBus::Fire({.kind = Kind::ConversionSummary,
                      .name = std::string(documentType),
                      .number = total,
                      .good = good});
}

void KVORStartTranslateEntityEvent::Fire(std::string_view entityKind,
                                         std::string_view representation, int number) {
  fire(Kind::StartTranslateEntity, entityKind, representation, number);
}

void KVOREndTranslateEntityEvent::Fire(KVORResult result, const KVORIdentifier& source,
                                       const KVORIdentifier& target) {
  ZEQCEventBus::Fire(
      {.kind = Kind::EndTranslateEntity, .result = result, .source = source, .target = target});
}

void KVORStartTranslationTaskEvent::Fire(std::string_view title, std::string_view documentType) {
  fire(Kind::StartTranslation, title, documentType, 0);
}

void KVOREndTranslationTaskEvent::Fire(KVORResult result) {
  fire(Kind::EndTranslation, {}, {}, 0, result);
}

void KVORStartTranslateRepairEvent::Fire(std::string_view stage, std::string_view representation,
                                         int number) {
  fire(Kind::StartTranslateRepair, stage, representation, number);
}

void KVORWarningEvent::Fire(const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  const std::string text = kvorFormat(format, values);
  va_end(values);
  fire(Kind::Warning, text, {}, 0);
}
