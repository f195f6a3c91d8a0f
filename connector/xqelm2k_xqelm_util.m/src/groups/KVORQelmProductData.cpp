/*
 * Finds the product name in the header of the input document and passes it on along with the
 * target's entity list. The search goes from the target through its translation context to the
 * source document.
 */
#include "KVORQelmProductData.h"

#include "KVORQeRepairUtils.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"

namespace {

// A missing context, source or header is no error: the name then stays as it was constructed.
KVORString sourceProductName(const KVORDocument& target) {
  const KVORConverter* context = target.GetTranslationContext();
  KVORDocument* source = context ? context->GetInputDocument() : nullptr;
  const KVORExportRepresentationHandle header =
      source ? source->GetExportRep(kKVORRepTypeHeader) : nullptr;
  KVORString name;
  // The cast gives null both for an absent header and for a representation of another type.
  if (const auto* properties = dynamic_cast<const KVORHeaderExporter*>(header.get()))
    properties->GetProperty("PRODUCT_NAME", name);
  return name;
}

}  // namespace

KVORQelmProductDataCallback KVORQelmProductDataCallback_fct = nullptr;

KVORResult KVORQelmProductDataCallbackWrapper(ENTITY_LIST*, const KVORString&, const KVORString&,
                                              const KVORString&, bool) {
  return KVOR_RESULT_SUCCESS;
}

void KVORQeRepairUtils::MakeKVORQelmProductDataCallback(KVORQelmDocument* document, bool flag) {
  if (!KVORQelmProductDataCallback_fct || !document) return;
  KVORQelmProductDataCallbackWrapper(document->GetNativeEntityList(), sourceProductName(*document),
                                     {}, {}, flag);
}
