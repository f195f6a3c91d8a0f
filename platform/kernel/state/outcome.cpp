/*
 * Raises kernel errors as exceptions, and filters a copy of an outcome's entities down to those
 * neither null nor lost.
 */
#include "kernel/state/outcome.h"

#include "kernel/state/entity.h"

std::vector<ENTITY*> outcome::get_entities_alive() const {
  std::vector<ENTITY*> alive = entities_;
  std::erase_if(alive, [](const ENTITY* entity) { return !entity || entity->is_lost(); });
  return alive;
}

void sys_error(err_mess_type error, std::string detail, std::vector<ENTITY*> entities) {
  throw qelm_exception({error, std::move(detail), std::move(entities)});
}
