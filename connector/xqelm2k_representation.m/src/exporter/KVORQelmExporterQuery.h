#pragma once

#include "qe_tags.h"
#include "toolkit/base/result.h"
#include "toolkit/qelm/entity_utils.h"

/// What an identifier of the exporter names; null when it is invalid or the entity is lost.
template <class Tag>
Tag* resolve(const KVORIdentifier& identifier) {
  return static_cast<Tag*>(static_cast<void*>(KVORQelmEntityUtils::GetExporterEntity(identifier)));
}

/// The frame of a query: the result of `ask`, or `unresolved` when the entity is gone.
template <class Tag, class Ask>
KVORResult query(const KVORIdentifier& identifier, KVORResult unresolved, Ask ask) {
  if (!identifier.IsValid()) return KVOR_RESULT_INVALID_IDENTIFIER;
  Tag* tag = resolve<Tag>(identifier);
  return tag ? ask(*tag) : unresolved;
}
