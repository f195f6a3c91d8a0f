#pragma once

#include <memory>

class KVORDocument;

/// Tidies up after a translation, when it goes.
class KVORTranslationCleanup {
 public:
  virtual ~KVORTranslationCleanup() = default;
};

/// A document is this too when translations into it need tidying up after.
class KVORCleansUp {
 public:
  /// A translation from `input` is about to run. The answer, if any, is kept until that has ended,
  /// in whatever way.
  virtual std::unique_ptr<KVORTranslationCleanup> TranslationStarting(KVORDocument& input) = 0;

 protected:
  ~KVORCleansUp() = default;
};
