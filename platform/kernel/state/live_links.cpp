/*
 * Records the living entities in one set under a lock, and walks it to abort on the first link
 * from an entity that is not lost to one that is. A request made while passes run is only noted in
 * `owed`; the pass count reaching zero outside any block settles it, or else it stays noted for
 * `check_owed_checked` to report.
 */
#include "kernel/state/live_links.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "kernel/attributes/attrib.h"
#include "kernel/state/entity.h"

namespace {

std::mutex liveMutex;
/// The pool passes that are running, and whether a check waits for them.
std::atomic<int> passes = 0;
std::atomic<bool> owed = false;

std::unordered_set<const ENTITY*>& live() {
  static std::unordered_set<const ENTITY*> entities;
  return entities;
}

[[noreturn]] void failLink(const ENTITY& from, const ENTITY& to) {
  std::fprintf(stderr, "kernel assertion: live %s %p links to lost %s %p\n", from.type_name(),
               static_cast<const void*>(&from), to.type_name(), static_cast<const void*>(&to));
  std::abort();
}

/// Looks at each link, and leaves it as it is.
class LostLinkFinder final : public link_visitor {
 public:
  explicit LostLinkFinder(const ENTITY& from) : from_(from) {}

 private:
  ENTITY* visit(ENTITY* target, int, bool) override {
    if (target && target->is_lost()) failLink(from_, *target);
    return target;
  }

  const ENTITY& from_;
};

void assertLinksOf(ENTITY& entity) {
  LostLinkFinder finder(entity);
  entity.visit_links(finder);
  for (const ATTRIB* attribute = entity.attrib(); attribute; attribute = attribute->next()) {
    if (attribute->is_lost()) failLink(entity, *attribute);
  }
  if (const ENTITY* owner = entity.owner(); owner && owner->is_lost()) failLink(entity, *owner);
}

void assertNoneToLostNow() {
  // Cleared before the walk, so that a request noted during it is not wiped out.
  owed = false;
  // Held for the whole walk and not recursive, so nothing that `visit_links` reaches may record an
  // entity's making or end.
  const std::lock_guard lock(liveMutex);
  for (const ENTITY* entity : live()) {
    if (!entity->is_lost()) assertLinksOf(const_cast<ENTITY&>(*entity));
  }
}

}  // namespace

void live_links::note_made_checked(ENTITY& entity) {
  const std::lock_guard lock(liveMutex);
  live().insert(&entity);
}

void live_links::note_ended_checked(const ENTITY& entity) {
  const std::lock_guard lock(liveMutex);
  live().erase(&entity);
}

void live_links::assert_none_to_lost_checked() {
  if (passes > 0) {
    owed = true;
  } else {
    assertNoneToLostNow();
  }
}

bool live_links::check_owed_checked() { return owed; }

void live_links::pass_began_checked() { ++passes; }

void live_links::pass_ended_checked(bool outsideAnyBlock) {
  // The count drops even with a block open. Of two nested passes, the inner end takes it from 2 to
  // 1 and checks nothing, the outer one to 0.
  if (--passes == 0 && outsideAnyBlock && owed) assertNoneToLostNow();
}
