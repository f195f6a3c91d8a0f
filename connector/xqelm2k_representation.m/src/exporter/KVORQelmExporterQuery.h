#pragma once

#include <type_traits>

#include "kernel/topology/body.h"
#include "kernel/topology/edge.h"
#include "kernel/topology/face.h"
#include "qe_tags.h"
#include "toolkit/base/result.h"
#include "toolkit/qelm/entity_utils.h"

/// What an identifier of the exporter names; null when it is invalid, the entity is lost, or the
/// entity is of another kind than `Tag`, so that a question about the wrong kind of entity is
/// answered as one about a missing entity.
template <class Tag>
Tag* resolve(const KVORIdentifier& identifier) {
  ENTITY* entity = KVORQelmEntityUtils::GetExporterEntity(identifier);
  if constexpr (std::is_same_v<Tag, Qe_EntityTag>) {
    return tagOf(entity);
  } else if constexpr (requires(Tag * tag) { entityOf(tag); }) {
    using Entity = std::remove_pointer_t<decltype(entityOf(static_cast<Tag*>(nullptr)))>;
    return tagOf(as<Entity>(entity));
  } else {
    return as<Tag>(entity);
  }
}

/// The frame of a query: the result of `ask`, or `unresolved` when the entity is gone.
template <class Tag, class Ask>
KVORResult query(const KVORIdentifier& identifier, KVORResult unresolved, Ask ask) {
  if (!identifier.IsValid()) return KVOR_RESULT_INVALID_IDENTIFIER;
  Tag* tag = resolve<Tag>(identifier);
  return tag ? ask(*tag) : unresolved;
}
