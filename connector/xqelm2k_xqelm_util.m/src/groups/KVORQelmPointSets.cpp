/*
 * Gathers the point bodies that carry a point set name into one group for each name. A free copy
 * of the vertex goes into the group, the body is deleted, and the groups join the list once the
 * loop is done.
 */
#include "KVORQeRepairUtils.h"
#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "toolkit/base/hash_map.h"

namespace {

/// Null when the body belongs to no point set.
const std::string* pointSetName(const BODY* body) {
  // PSET wins where a body carries both attributes.
  const std::string* name = named_value_of<ATTRIB_GEN_STRING>(body, "PSET");
  return name ? name : named_value_of<ATTRIB_GEN_STRING>(body, "MDI");
}

/// Null unless the body is nothing but one point.
const VERTEX* pointOf(const BODY* body) {
  if (!body || !tagOf(body)->isVertexBody()) return nullptr;
  const std::vector<EDGE*> edges = edgesOf(body);
  return edges.size() == 1 && facesOf(body).empty() ? edges.front()->start() : nullptr;
}

VERTEX* freeCopyOf(const VERTEX& point) {
  // The owner's transform is worked into the position here, because the copy has no body above it
  // to supply one.
  auto* copy = new VERTEX(new APOINT(point.position() * get_owner_transf(&point)));
  if (const auto* direction = find_attrib<ATTRIB_GEN_VECTOR>(&point))
    new ATTRIB_GEN_VECTOR(copy, "MDI_VECTOR", direction->value());
  return copy;
}

}  // namespace

void KVORQeRepairUtils::groupPSET(ENTITY_LIST& entities) {
  KVORHashMap<Gk_String, ZEQGROUP*> sets;
  for (ENTITY* entity : entities) {
    BODY* body = as<BODY>(entity);
    const VERTEX* point = pointOf(body);
    const std::string* name = point ? pointSetName(body) : nullptr;
    if (!name) continue;

    ZEQGROUP* set = sets.get(*name);
    // Copying and deleting share one block, so a body that fails in either step stays in the list
    // ungrouped.
    const outcome moved = apiBlock([&] {
      if (!set) set = new ZEQGROUP;
      set->add_ent(freeCopyOf(*point));
      return api_del_entity(body);
    });
    if (!moved.ok()) continue;
    sets.add(*name, set);
    entities.remove(body);
  }
  for (const auto& [name, set] : sets) entities.add(set);
}
