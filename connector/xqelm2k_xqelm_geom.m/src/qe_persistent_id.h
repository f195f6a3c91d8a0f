#pragma once

#include <cstdint>

#include "kernel/geometry/entities.h"
#include "qe_tags.h"
#include "toolkit/qelm/entity_utils.h"

/// The entity word of the tag's exporter identifier; 0 for a null tag.
template <class Tag>
std::uint64_t persistentIdentifierOf(const Tag* tag) {
  const KVORIdentifier identifier = KVORQelmEntityUtils::GetExporterIdentifier(entityOf(tag));
  return reinterpret_cast<std::uintptr_t>(identifier.GetNativeEntity());
}
