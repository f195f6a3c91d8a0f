/*
 * Holds the options of one aspect of a document and the summary of its import. `SetOption` writes
 * to the representation's own list and, when there is a document, to the store under that
 * document's path; `GetOption` reads the own list alone. `MapUserOption` copies what the user gave
 * the converter to an internal name, and `SetRequiredOptions` then fills only the gaps, so the
 * mapping has to come first.
 */
#include "toolkit/translation/representation.h"

#include "toolkit/translation/converter.h"
#include "toolkit/translation/document.h"

KVORConverter* KVORRepresentation::GetTranslationContext() const {
  return document_ ? document_->GetTranslationContext() : nullptr;
}

KVORResult KVORRepresentation::SetOption(const KVORString& name, const KVORValue& value) {
  if (document_) {
    KVORInternalOptionManager::SetOption(KVORDocumentUtils::GetOptionPath(*document_, name.str()),
                                         value);
  }
  return options_.AddOption(name.str(), value);
}

KVORResult KVORRepresentation::GetOption(const KVORString& name, KVOROption*& option) {
  KVOROption* found = options_.GetOption(name.str());
  if (!found) return KVOR_RESULT_ABSENT;
  option = found;
  return KVOR_RESULT_SUCCESS;
}

const KVOROption* KVORRepresentation::GetUserOption(std::string_view name) const {
  const KVORConverter* context = GetTranslationContext();
  return context ? context->GetOptions().GetOption(name) : nullptr;
}

void KVORRepresentation::MapUserOption(std::string_view userName, const KVORString& internalName) {
  const KVOROption* option = GetUserOption(userName);
  // Goes through the virtual `SetOption`, so an override sees mapped options too. Without a
  // converter nothing changes.
  if (option && option->IsPresent()) SetOption(internalName, option->GetValue());
}

KVORResult KVORHeaderExporter::GetProperty(std::string_view name, KVORString& value) const {
  const KVOROption* property =
      GetDocument() ? GetDocument()->GetHeaderProperties().GetOption(name) : nullptr;
  const auto text = property ? property->GetValue().AsString() : std::nullopt;
  if (!text) return KVOR_RESULT_ABSENT;
  value = *text;
  return KVOR_RESULT_SUCCESS;
}

KVORDefaultImporterSummary& KVORImportRepresentation::InitializeKVORImporterSummary() {
  return summary_ ? *summary_ : summary_.emplace();
}

KVORResult KVORImportRepresentation::SetRequiredOptions(const KVOROptions& required) {
  KVORResult result;
  for (const KVOROption& option : required) {
    if (!GetOptions().GetOption(option.GetName())) {
      // Results are combined, so one option that fails does not keep the rest from being set.
      result &= SetOption(option.GetName(), option.GetValue());
    }
  }
  return result;
}
