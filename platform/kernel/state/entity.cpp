/*
 * Takes entities from making to loss, passing each making, change, use and loss to the change log,
 * which can then undo them with their block. Losing an entity ends its attributes, then releases
 * its counted links, which may lose their targets in turn, and is logged last.
 */
#include "kernel/state/entity.h"

#include "kernel/attributes/attrib.h"
#include "kernel/state/change_log.h"
#include "kernel/state/entity_list.h"
#include "kernel/state/live_links.h"
#include "kernel/state/outcome.h"

namespace {

class UseReleaser final : public link_visitor {
  ENTITY* visit(ENTITY* target, int, bool counted) override {
    if (target && counted) target->remove();
    return target;
  }
};

}  // namespace

int new_entity_type() {
  static std::atomic<int> next = 1000;
  return next++;
}

ENTITY::ENTITY() { change_log::made(*this); }

ENTITY::~ENTITY() {
  if (detached_) return;
  live_links::note_ended(*this);
  // Only an entity whose constructor has thrown ends without having been lost.
  if (!buried_) change_log::forget(*this);
}

ENTITY& ENTITY::operator=(const ENTITY& other) {
  // The stamp returns with the saved state, so a change after a failed inner block is saved afresh
  // if the outer block needs it. The use count and version are left alone.
  attrib_ = other.attrib_;
  stamp_ = other.stamp_;
  lost_ = other.lost_;
  return *this;
}

int ENTITY::identity(int level) const {
  const entity_class* c = &kind();
  if (level == 0) return c->type;
  // For a class at level 3, -1 climbs one parent, while 1 climbs 3 - 1 = 2, to the class derived
  // straight from `ENTITY`.
  int above = level < 0 ? -level : c->level() - level;
  if (above < 0 || above >= c->level()) return -1;
  while (above-- > 0) c = c->parent;
  return c->type;
}

void ENTITY::lose() {
  if (lost_) return;
  while (attrib_) attrib_->lose();
  UseReleaser releaser;
  visit_links(releaser);
  change_log::losing(*this);
}

void ENTITY::backup() {
  if (lost_) sys_error(API_LOST_ENTITY);
  change_log::changing(*this);
}

void ENTITY::add() {
  if (lost_) sys_error(API_LOST_ENTITY);
  change_log::used(*this, +1);
}

void ENTITY::remove() {
  if (change_log::used(*this, -1) <= 0) lose();
}

void ENTITY::copy_scan(ENTITY_LIST& list) const {
  for (ATTRIB* a = attrib_; a; a = a->next()) {
    if (a->copyable()) list.add(a);
  }
}

ENTITY* ENTITY::copy_data() const {
  ENTITY* copy = make_copy();
  copy->attrib_ = nullptr;
  // `make_copy` gives a detached copy unknown to the log; attached here, it is then logged as
  // newly made.
  copy->lost_ = copy->detached_ = false;
  change_log::made(*copy);
  return copy;
}
