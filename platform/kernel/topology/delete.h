#pragma once

#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"

/// Loses the topology below `root`, which its owner must no longer list. Edges and vertices that
/// something else still uses stay, and are left sound.
void lose_below(ENTITY& root);

/// Deletes the whole of what the entity is part of: its body, or else its topmost owner, such as a
/// face or an edge that stands alone. Harmless for an entity that is lost already.
outcome api_del_entity(ENTITY* entity);
inline outcome api_delent(ENTITY* entity) { return api_del_entity(entity); }
outcome api_del_entity_list(const ENTITY_LIST& entities);
/// As `api_del_entity`, and with it goes what nothing else holds, unless it is in `kept`: a
/// collection's free vertices and nested collections, and a collection that is left empty.
outcome api_del_entity_with_members(ENTITY* entity, const ENTITY_LIST& kept);
