#pragma once

#include <memory>

#include "toolkit/translation/cleanup.h"

/// When it goes, it loses the entities made in its time that no document holds: what a failed
/// query, an abort or a lack of memory left half built or without an owner.
class KVORQelmOrphanWatch final : public KVORTranslationCleanup {
 public:
  /// Null while another is at work, as in a nested translation.
  static std::unique_ptr<KVORQelmOrphanWatch> Start(KVORDocument* input, KVORDocument* output);
  ~KVORQelmOrphanWatch() override;

  /// Tells the watch at work, if any, of a further document that may hold new entities, and of its
  /// end.
  static void Include(KVORDocument* document);
  static void Exclude(KVORDocument* document);

 private:
  KVORQelmOrphanWatch() = default;
};
