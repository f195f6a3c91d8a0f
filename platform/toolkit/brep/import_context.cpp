#include "toolkit/brep/import_context.h"

#include "toolkit/brep/import_machine.h"
#include "toolkit/translation/document.h"

Gk_ImportContext::Gk_ImportContext(KVORDocument* target, KVORDocument* source)
    : target_(target), source_(source) {
  if (!target || !source || !target->GetUnit() || !source->GetUnit()) return;
  const Gk_Unit sourceUnit = GetGkUnitFromKVORUnit(*source->GetUnit());
  morph_.setScale(sourceUnit.mapTo(GetGkUnitFromKVORUnit(*target->GetUnit())));
}

std::string_view Gk_ImportContext::GetTargetType() const {
  return KVORDocumentUtils::GetXType(target_);
}

std::string_view Gk_ImportContext::GetSourceType() const {
  return KVORDocumentUtils::GetXType(source_);
}

Gk_ObsWraper Gk_ImportContext::FetchObserver(std::string_view entityName) const {
  return Gk_ImportMachine::fetchCallbackForEntity(entityName, GetTargetType(), GetSourceType());
}
