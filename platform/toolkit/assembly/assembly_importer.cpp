#include "toolkit/assembly/assembly_importer.h"

KVORConverterHandle KVORDefaultAssemblyImporter::CreateDefinitionContext() const {
  const auto nested = kvorMakeHandle<KVORConverter>();
  if (const KVORConverter* running = GetTranslationContext())
    nested->AddOptions(running->GetOptions());
  return nested;
}

void KVORDefaultAssemblyImporter::UpdateUnitOf(KVORDocument& document) const {
  if (GetDocument()) document.SetUnit(GetDocument()->GetUnit());
}
