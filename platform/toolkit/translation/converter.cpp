#include "toolkit/translation/converter.h"

#include <chrono>
#include <ctime>

#include "toolkit/translation/cleanup.h"

namespace {

KVORConverter* currentConverter = nullptr;

/// Runs `step`, adding the time it takes to `seconds`.
template <class Step>
KVORResult timed(double& seconds, Step step) {
  const auto start = std::chrono::steady_clock::now();
  const KVORResult result = step();
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

/// The processor time that the calling thread has used, in seconds.
double ownCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace

struct KVORConverter::Aspect {
  KVORExportRepresentationHandle exporter;
  KVORImportRepresentationHandle importer;
};

KVORConverter::Session::Session(KVORConverter& converter, KVORDocument* input, KVORDocument* output)
    : converter_(converter),
      outerConverter_(std::exchange(currentConverter, &converter)),
      outerInput_(std::exchange(converter.input_, input)),
      outerOutput_(std::exchange(converter.output_, output)),
      outerSendingUnit_(get_sending_system_unit()) {
  if (input) outerInputContext_ = std::exchange(input->context_, &converter);
  if (output) outerOutputContext_ = std::exchange(output->context_, &converter);
  set_sending_system_unit(input ? input->GetUnit() : std::nullopt);
  KVORInternalOptionManager::ResetAll();
}

KVORConverter::Session::~Session() {
  KVORDocument* input = std::exchange(converter_.input_, outerInput_);
  KVORDocument* output = std::exchange(converter_.output_, outerOutput_);
  currentConverter = outerConverter_;
  set_sending_system_unit(outerSendingUnit_);
  if (output) {
    output->context_ = outerOutputContext_;
    output->TranslationEnded();
  }
  if (input) {
    input->context_ = outerInputContext_;
    input->TranslationEnded();
  }
  for (KVORDocument* document : {output, input}) {
    if (document && !outerConverter_) document->ReleaseLostEntities();
  }
}

KVORConverter* KVORConverter::GetCurrent() { return currentConverter; }

void KVORConverter::AddOptions(const KVOROptions& options) {
  for (const KVOROption& option : options) AddOption(option.GetName(), option.GetValue());
}

double KVORConverter::GetScaleFactor() const {
  if (!input_ || !output_ || !input_->GetUnit() || !output_->GetUnit()) return 1.0;
  return GetGkUnitFromKVORUnit(*input_->GetUnit())
      .mapTo(GetGkUnitFromKVORUnit(*output_->GetUnit()));
}

KVORResult KVORConverter::Convert(KVORDocument& source, KVORDocument& target) {
  const Session session(*this, &source, &target);
  auto* const tidy = dynamic_cast<KVORCleansUp*>(&target);
  const auto cleanup = tidy ? tidy->TranslationStarting(source) : nullptr;
  summary_ = {};
  timing_ = {};

  std::vector<Aspect> aspects = OpenAspects();
  if (aspects.empty()) return KVOR_RESULT_ABSENT;
  KVORResult result = ExchangeOptions(aspects);
  if (result.IsFailure()) return result;

  bool translated = false;
  for (Aspect& aspect : aspects) {
    const KVORResult step = Translate(aspect);
    if (step == KVOR_RESULT_NOTHING_TRANSLATED) continue;
    translated = true;
    result &= step;
  }
  return translated ? result : KVOR_RESULT_NOTHING_TRANSLATED;
}

std::vector<KVORConverter::Aspect> KVORConverter::OpenAspects() {
  std::vector<Aspect> aspects;
  for (const KVORRepType type : types_.empty() ? input_->GetPartRepresentations() : types_) {
    Aspect aspect{input_->GetExportRep(type), {}};
    if (aspect.exporter) aspect.importer = output_->GetImportRep(type);
    if (aspect.importer) aspects.push_back(std::move(aspect));
  }
  return aspects;
}

void KVORConverter::SetInternalOptions(KVORRepresentation& representation) const {
  for (const KVOROption& option : options_) {
    const std::string& name = option.GetName();
    if (name.starts_with('/')) {
      KVORInternalOptionManager::SetOption(name, option.GetValue());
    } else if (const KVORDocument* document = representation.GetDocument();
               document && KVORInternalOptionManager::IsDeclared(
                               KVORDocumentUtils::GetOptionPath(*document, name))) {
      representation.SetOption(name, option.GetValue());
    }
  }
}

KVORResult KVORConverter::ExchangeOptions(std::vector<Aspect>& aspects) const {
  // A connector's aspects share its options, so each round ends before the next begins.
  KVORResult result;
  for (const auto& [exporter, importer] : aspects) {
    result &= exporter->InitializeOptions();
    result &= importer->InitializeOptions();
  }
  for (const auto& [exporter, importer] : aspects) {
    SetInternalOptions(*exporter);
    SetInternalOptions(*importer);
  }
  for (const auto& [exporter, importer] : aspects) {
    result &= exporter->ProcessUserOptions();
    result &= importer->ProcessUserOptions();

    KVOROptions required;
    result &= exporter->GetRequiredOptions(required);
    result &= importer->SetRequiredOptions(required);
    result &= importer->SetExporterOptions(exporter);
  }
  return result;
}

KVORResult KVORConverter::Translate(Aspect& aspect) {
  const auto& [exporter, importer] = aspect;
  KVORResult result = timed(timing_.import, [&aspect] {
    const KVORResult prepared = aspect.exporter->DoPreProcess();
    return prepared.IsFailure() ? prepared : aspect.importer->Import(aspect.exporter);
  });
  if (result.IsFailure()) return result;

  const double cpuBefore = ownCpuSeconds();
  result &= timed(timing_.postProcess, [&aspect] { return aspect.importer->PostProcess(); });
  timing_.postProcessOwnCpu += ownCpuSeconds() - cpuBefore;
  result &= exporter->DoPostProcess();
  if (const KVORDefaultImporterSummary* summary = importer->GetSummary()) {
    for (const auto& [name, count] : summary->GetItems()) summary_.AddItem(name, count);
  }
  return result;
}

KVORResult KVORConverter::Export(KVORDocument& source, KVORRepType type,
                                 const std::function<KVORResult(KVORExportRepresentation&)>& walk,
                                 KVORDocument* target) {
  const Session session(*this, &source, target);
  const KVORExportRepresentationHandle exporter = source.GetExportRep(type);
  if (!exporter) return KVOR_RESULT_ABSENT;

  KVORResult result = exporter->InitializeOptions();
  SetInternalOptions(*exporter);
  result &= exporter->ProcessUserOptions();
  if (result.IsSuccess()) result &= exporter->DoPreProcess();
  if (result.IsFailure()) return result;

  result &= walk(*exporter);
  return result & exporter->DoPostProcess();
}

KVORResult ZEQIConverterImpl::Convert(const ZEQIDocumentImpl& source,
                                      const ZEQIDocumentImpl& target) {
  if (!converter_ || !source.GetDocument() || !target.GetDocument()) return KVOR_RESULT_ABSENT;
  return converter_->Convert(*source.GetDocument(), *target.GetDocument());
}
