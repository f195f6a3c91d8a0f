#include "kernel/edits/orphans.h"

#include "kernel/attributes/collection.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"

namespace {

/// The roots and all that they hold.
class Holdings final : link_visitor {
 public:
  explicit Holdings(std::span<ENTITY* const> roots) {
    for (ENTITY* root : roots) holdWhole(root);
    // The list grows on the way.
    for (ENTITY* entity : held_) {
      if (!entity->is_lost()) follow(*entity);
    }
  }

  const ENTITY_LIST& entities() const { return held_; }

 private:
  void holdWhole(ENTITY* entity) {
    if (!entity || entity->is_lost()) return;
    held_.add(entity);
    held_.add(topOwnerOf(entity));
  }

  void follow(ENTITY& entity) {
    entity.copy_scan(held_);
    for (ATTRIB* attrib = entity.attrib(); attrib; attrib = attrib->next())
      attrib->visit_links(*this);
    if (const auto* collection = as<ZEQCOLLECTION>(&entity)) {
      for (ENTITY* member : collection->members()) holdWhole(member);
    }
  }

  ENTITY* visit(ENTITY* target, int, bool) override {
    if (target) held_.add(target);
    return target;
  }

  ENTITY_LIST held_;
};

class LostLinkCutter final : public link_visitor {
 public:
  /// Cuts the entity's links to lost entities, saving its state first when it has any.
  void cut(ENTITY& entity) {
    cutting_ = false;
    found_ = false;
    entity.visit_links(*this);
    if (!found_) return;
    entity.backup();
    cutting_ = true;
    entity.visit_links(*this);
  }

 private:
  ENTITY* visit(ENTITY* target, int, bool) override {
    if (!target || !target->is_lost()) return target;
    found_ = true;
    return cutting_ ? nullptr : target;
  }

  bool cutting_ = false, found_ = false;
};

bool isOrphan(const ENTITY& entity, const ENTITY_LIST& held) {
  // Geometry goes with its last use, and an attribute with its owner.
  return !entity.is_lost() && entity.use_count() == 0 &&
         !(isa<ATTRIB>(&entity) && entity.owner()) && !held.contains(&entity);
}

void loseAlone(ENTITY& entity, const ENTITY_LIST& held) {
  if (auto* coedge = as<COEDGE>(&entity); coedge && held.contains(coedge->edge()))
    detach_from_edge(*coedge);
  // What hangs below a body may not bear a walk, and is lost piece by piece.
  isa<BODY>(&entity) ? entity.ENTITY::lose() : entity.lose();
}

}  // namespace

void lose_orphans(std::span<ENTITY* const> candidates, std::span<ENTITY* const> roots) {
  const Holdings holdings(roots);
  const ENTITY_LIST& held = holdings.entities();
  bool any = false;
  for (ENTITY* entity : candidates) {
    if (!isOrphan(*entity, held)) continue;
    errorTrap([&] { loseAlone(*entity, held); });
    any = true;
  }
  if (!any) return;
  LostLinkCutter cutter;
  for (ENTITY* entity : held) {
    if (!entity->is_lost()) cutter.cut(*entity);
  }
}
