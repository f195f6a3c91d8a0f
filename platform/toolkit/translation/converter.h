#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/translation/document.h"

/// Runs translations, and is their context while they run. One translation, with those nested in
/// it, runs at a time. Each starts from the default options and leaves no setting behind.
///
/// `KVORAbortException` and `KVORAllocException` pass to the caller.
class KVORConverter : public KVORReferenceCount {
 public:
  /// Wall-clock seconds of the last translation, and the seconds of processor time that the
  /// calling thread itself spent post-processing, beside those of the pool.
  struct Timing {
    double import = 0.0;
    double postProcess = 0.0;
    double postProcessOwnCpu = 0.0;
  };

  /// Gives the translation a user option. A name that is one of a connector's internal options
  /// ("HealBody"), or the whole path of one ("/XIges/JAMAFlavor"), sets that option too.
  void AddOption(std::string_view name, KVORValue value) {
    options_.AddOption(name, std::move(value));
  }
  void AddOptions(const KVOROptions& options);
  const KVOROptions& GetOptions() const { return options_; }

  /// The aspects to translate; the source's `GetPartRepresentations` unless set.
  void SetRepresentations(std::vector<KVORRepType> types) { types_ = std::move(types); }
  const std::vector<KVORRepType>& GetRepresentations() const { return types_; }

  /// Translates every aspect that `source` exports and `target` imports. Gives a step's failure,
  /// else `KVOR_RESULT_NOTHING_TRANSLATED` when no aspect had anything; `KVOR_RESULT_ABSENT` when
  /// the documents have no aspect in common.
  KVORResult Convert(KVORDocument& source, KVORDocument& target);

  /// Prepares the exporter of one aspect of `source`, and hands it to `walk`, as an importer into
  /// `target` (which may be null) would get it. `walk` is not called when preparing fails.
  KVORResult Export(KVORDocument& source, KVORRepType type,
                    const std::function<KVORResult(KVORExportRepresentation&)>& walk,
                    KVORDocument* target = nullptr);

  /// The summaries of the last translation's importers, joined.
  const KVORDefaultImporterSummary& GetSummary() const { return summary_; }
  const Timing& GetTiming() const { return timing_; }

  // The running translation.
  KVORDocument* GetInputDocument() const { return input_; }
  KVORDocument* GetOutputDocument() const { return output_; }
  /// What the input's lengths are multiplied by in the output; 1 unless both state their unit.
  double GetScaleFactor() const;
  /// The converter of the innermost running translation, or null.
  static KVORConverter* GetCurrent();

  /// Makes a converter the context of two documents for the length of a scope. `Convert` and
  /// `Export` do so themselves; this serves a caller that drives the representations by hand.
  class [[nodiscard]] Session {
   public:
    Session(KVORConverter& converter, KVORDocument* input, KVORDocument* output);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

   private:
    KVORInternalOptionManager::Snapshot outerOptions_;
    KVORConverter& converter_;
    KVORConverter* outerConverter_;
    KVORDocument* outerInput_;
    KVORDocument* outerOutput_;
    KVORConverter* outerInputContext_ = nullptr;
    KVORConverter* outerOutputContext_ = nullptr;
    std::optional<KVORUnit> outerSendingUnit_;
  };

 private:
  struct Aspect;

  std::vector<Aspect> OpenAspects();
  void SetInternalOptions(KVORRepresentation& representation) const;
  KVORResult ExchangeOptions(std::vector<Aspect>& aspects) const;
  KVORResult Translate(Aspect& aspect);

  KVOROptions options_;
  std::vector<KVORRepType> types_;
  KVORDocument* input_ = nullptr;
  KVORDocument* output_ = nullptr;
  KVORDefaultImporterSummary summary_;
  Timing timing_;
};

using KVORConverterHandle = KVORHandle<KVORConverter>;

/// A converter as its clients hold it.
class ZEQIConverterImpl {
 public:
  explicit ZEQIConverterImpl(KVORConverterHandle converter) : converter_(std::move(converter)) {}

  void AddOptions(const KVOROptions& options) { converter_->AddOptions(options); }
  /// `KVOR_RESULT_ABSENT` when either document is missing.
  KVORResult Convert(const ZEQIDocumentImpl& source, const ZEQIDocumentImpl& target);

 private:
  KVORConverterHandle converter_;
};
