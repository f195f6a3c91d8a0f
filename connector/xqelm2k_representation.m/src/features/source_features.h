#pragma once

#include "toolkit/translation/converter.h"
#include "toolkit/translation/document_features.h"

/// The valid identifiers of one of a source's lists; `owner` is what the list belongs to, if
/// anything.
template <class CountQuery, class ItemQuery, class... Owner>
KVORIdentifiers featuresOf(KVORDocumentFeatureExporter& source, CountQuery countOf,
                           ItemQuery itemAt, const Owner&... owner) {
  int count = 0;
  (source.*countOf)(owner..., count);
  KVORIdentifiers features;
  for (int i = 0; i < count; ++i) {
    KVORIdentifier id;
    if ((source.*itemAt)(owner..., i, id).IsSuccess() && id.IsValid()) features.push_back(id);
  }
  return features;
}

/// What the source's lengths are multiplied by.
inline double unitScaleOf(const KVORDocumentFeatureExporter& source) {
  const KVORConverter* context = source.GetTranslationContext();
  return context ? context->GetScaleFactor() : 1.0;
}
