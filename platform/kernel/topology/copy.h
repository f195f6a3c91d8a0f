#pragma once

#include <vector>

#include "kernel/state/api_block.h"
#include "kernel/state/entity_list.h"

/// Adds to `entities` all that hangs below them, with their attributes, and the collections that
/// any of these is in (but not those collections' other members).
void copy_scan(ENTITY_LIST& entities);

/// Copies a list that `copy_scan` has completed; the copy of entry i stands at i. Links that lead
/// out of the list are dropped, and the copies share no entity with the originals. It changes no
/// original, so threads may copy side by side.
std::vector<ENTITY*> copy_scanned(const ENTITY_LIST& entities);

/// Copies the entities with all that hangs below them; gives the copies in their order.
outcome api_copy_entity_list(const ENTITY_LIST& entities, ENTITY_LIST& copies);

/// Copies an entity with all that hangs below it: a face or an edge comes out standing alone. The
/// copy sits in copies of the collections that the original is in.
template <class T>
outcome api_copy_entity(const T* entity, T*& copy) {
  ENTITY_LIST copies;
  outcome result =
      entity ? api_copy_entity_list({const_cast<T*>(entity)}, copies) : API_NULL_ENTITY;
  copy = static_cast<T*>(copies[0]);
  return result;
}

// Every copy is deep, and goes downward only.
template <class T>
outcome api_copy_body(const T* body, T*& copy) {
  return api_copy_entity(body, copy);
}
template <class T>
outcome api_deep_copy_entity(const T* entity, T*& copy) {
  return api_copy_entity(entity, copy);
}
template <class T>
outcome api_down_copy_entity(const T* entity, T*& copy) {
  return api_copy_entity(entity, copy);
}
