#include "kernel/edits/orphans.h"

#include "kernel/attributes/collection.h"
#include "kernel/state/entity_list.h"
#include "kernel/topology/body.h"

namespace {

/// All that is reached from the roots.
class Reachable final : link_visitor {
 public:
  explicit Reachable(std::span<ENTITY* const> roots) {
    for (ENTITY* root : roots) reach(root);
    // The list grows on the way.
    for (ENTITY* entity : reached_) follow(*entity);
  }

  bool holds(const ENTITY* entity) const { return reached_.lookup(entity) >= 0; }

 private:
  void reach(ENTITY* entity) {
    if (entity && !entity->is_lost()) reached_.add(entity);
  }

  void follow(ENTITY& entity) {
    entity.visit_links(*this);
    for (ATTRIB* attrib = entity.attrib(); attrib; attrib = attrib->next()) reach(attrib);
    if (const auto* collection = as<ZEQCOLLECTION>(&entity)) {
      for (ENTITY* member : collection->members()) reach(member);
    }
  }

  ENTITY* visit(ENTITY* target, int, bool counted) override {
    // Geometry is kept by its uses.
    if (!counted) reach(target);
    return target;
  }

  ENTITY_LIST reached_;
};

}  // namespace

void lose_orphans(std::span<ENTITY* const> candidates, std::span<ENTITY* const> roots) {
  const Reachable reached(roots);
  for (ENTITY* entity : candidates) {
    if (entity->is_lost() || entity->use_count() > 0 || reached.holds(entity)) continue;
    // An attribute goes with its owner.
    if (isa<ATTRIB>(entity) && entity->owner()) continue;
    if (isa<BODY>(entity)) {
      // What hangs below it may not bear a walk, and is lost piece by piece.
      entity->ENTITY::lose();
    } else {
      entity->lose();
    }
  }
}
