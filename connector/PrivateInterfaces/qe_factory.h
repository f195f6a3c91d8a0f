#pragma once

#include <cstdint>

#include "qe_export.h"
#include "toolkit/base/exceptions.h"
#include "toolkit/translation/representation.h"

// The connector's entry points. Each stores a new representation of `document` in `made`, or null
// when there is no memory, and returns a result code.
extern "C" {
QE_EXPORT std::uint32_t KVORCreateQelmBRepExporter(KVORDocument* document, void** made);
QE_EXPORT std::uint32_t KVORCreateQelmBRepImporter(KVORDocument* document, void** made);
QE_EXPORT std::uint32_t KVORCreateQelmDocFeatureExporter(KVORDocument* document, void** made);
QE_EXPORT std::uint32_t KVORCreateQelmDocFeatureImporter(KVORDocument* document, void** made);
QE_EXPORT std::uint32_t KVORCreateQelmAssemblyImporter(KVORDocument* document, void** made);
}

/// The body of every factory.
template <class Representation>
std::uint32_t createRepresentation(KVORDocument* document, void** made) {
  *made = nullptr;
  try {
    *made = static_cast<KVORRepresentation*>(new Representation(document));
  } catch (const KVORAllocException&) {
    return KVOR_RESULT_FAILURE.GetCode();
  }
  return KVOR_RESULT_SUCCESS.GetCode();
}
