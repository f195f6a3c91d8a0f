/*
 * Marks a made entity with the source object it came from, then copies that object's aliases onto
 * it. ReadOptions decides whether Import does anything, and the source exporter has to be set
 * before Import can succeed.
 */
#include "KVORQelmAliasAttributeImporter.h"

#include "toolkit/base/option_names.h"
#include "toolkit/base/options.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/source_object_attrib.h"
#include "toolkit/translation/attribute_exporter.h"

void KVORQelmAliasAttributeImporter::ReadOptions() {
  skip_ = !KVOROptionUtils::GetBoolValue(
      KVORInternalOptionManager::GetOption(KVOROptionName::XQelm_UseAttributeImporter));
}

KVORResult KVORQelmAliasAttributeImporter::SetSourceAttributeExporter(
    KVORAttributeExporter* source) {
  source_ = source;
  return kvorResultOf(source);
}

KVORResult KVORQelmAliasAttributeImporter::Import(const KVORIdentifier& source, ENTITY* made) {
  // This test comes first, so skipping counts as success even without an exporter or a made
  // entity.
  if (skip_) return KVOR_RESULT_SUCCESS;
  if (!source_ || !made) return KVOR_RESULT_FAILURE;
  const KVORResult marked = AttachSourceObject(source, made);
  // Finds the source object through the mark attached just above, so it has to come second. Its
  // outcome does not change the result.
  ImportAliases(made);
  return marked;
}

KVORResult KVORQelmAliasAttributeImporter::AttachSourceObject(const KVORIdentifier& source,
                                                              ENTITY* made) {
  void* object = nullptr;
  if (source_->GetNativePointer(source, object).IsFailure() || !object) return KVOR_RESULT_FAILURE;
  new KVOR_SOURCE_OBJECT_ATTRIB(made, kEntitySourceName, object);
  return KVOR_RESULT_SUCCESS;
}

void KVORQelmAliasAttributeImporter::ImportAliases(ENTITY* made) {
  const KVORIdentifier object = Qe_AttribTransfer::GetSourceObject(made);
  std::vector<KVORString> aliases;
  if (object.IsValid() && source_->GetAlias(object, aliases).IsSuccess())
    Qe_AttribTransfer::AddAliases(made, aliases);
}
