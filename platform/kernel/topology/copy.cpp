#include "kernel/topology/copy.h"

#include <algorithm>

#include "kernel/attributes/attrib.h"
#include "kernel/topology/walk.h"

namespace {

/// Leads the links of copies from originals to copies.
class pointer_map final : public link_visitor {
 public:
  pointer_map(const ENTITY_LIST& originals, const std::vector<ENTITY*>& copies)
      : originals_(originals), copies_(copies) {}

  template <class T>
  T* copy_of(const T* original) const {
    const int index = originals_.lookup(original);
    return index < 0 ? nullptr : static_cast<T*>(copies_[index]);
  }

 private:
  ENTITY* visit(ENTITY* target, int, bool counted) override {
    ENTITY* copy = copy_of(target);
    if (copy && counted) copy->add();
    return copy;
  }

  const ENTITY_LIST& originals_;
  const std::vector<ENTITY*>& copies_;
};

void attachAttributes(const ENTITY& original, ENTITY& copy, const pointer_map& map) {
  for (ATTRIB* a = original.attrib(); a; a = a->next()) {
    if (ATTRIB* copied = map.copy_of(a)) copied->move(&copy);
  }
}

/// Where only some coedges of an edge have been copied, closes their ring.
void closePartnerRing(const EDGE& original, const pointer_map& map) {
  const auto copied = [&](const COEDGE* coedge) { return map.copy_of(coedge) != nullptr; };
  if (std::ranges::all_of(coedgesOf(original), copied)) return;
  std::vector<COEDGE*> ring;
  for (COEDGE* coedge : coedgesOf(original)) ring.push_back(map.copy_of(coedge));
  if (std::erase(ring, nullptr) > 0) set_partner_ring(*map.copy_of(&original), ring);
}

/// Where only some edges at a vertex have been copied, lists their fans afresh.
void relistFans(const VERTEX& original, const pointer_map& map) {
  std::vector<EDGE*> around;
  for (EDGE* edge : edgesOf(&original)) around.push_back(map.copy_of(edge));
  if (std::erase(around, nullptr) > 0) set_fans(*map.copy_of(&original), around);
}

/// How many entries ahead a walk of a list asks for the memory of the entity that it will reach.
constexpr int kLookAhead = 8;

void prefetch(const ENTITY_LIST& entities, int index) {
  if (const ENTITY* ahead = entities[index + kLookAhead]) __builtin_prefetch(ahead);
}

}  // namespace

void copy_scan(ENTITY_LIST& entities) {
  // Entities are far apart in memory, and reached one from another: each waits for its memory,
  // unless it was asked for while the entities before it were scanned.
  for (int i = 0; i < entities.count(); ++i) {
    prefetch(entities, i);
    if (const ENTITY* entity = entities[i]) entity->copy_scan(entities);
  }
}

std::vector<ENTITY*> copy_scanned(const ENTITY_LIST& entities) {
  std::vector<ENTITY*> copies(entities.count());
  for (int i = 0; i < entities.count(); ++i) {
    prefetch(entities, i);
    if (entities[i] && entities[i]->is_lost()) sys_error(API_LOST_ENTITY);
    if (entities[i]) copies[i] = entities[i]->copy_data();
  }

  pointer_map map(entities, copies);
  for (ENTITY* original : entities) {
    ENTITY& copy = *map.copy_of(original);
    copy.visit_links(map);
    attachAttributes(*original, copy, map);
  }
  for (ENTITY* original : entities) {
    if (const EDGE* edge = as<EDGE>(original)) closePartnerRing(*edge, map);
  }
  const bool isWholeBody = is_BODY(entities.first());
  for (ENTITY* original : entities) {
    if (!isWholeBody && is_VERTEX(original)) relistFans(*static_cast<VERTEX*>(original), map);
    map.copy_of(original)->fix_common();
  }
  return copies;
}

outcome api_copy_entity_list(const ENTITY_LIST& entities, ENTITY_LIST& copies) {
  return apiBlock([&] {
    ENTITY_LIST all(entities.to_vector());
    copy_scan(all);
    const std::vector<ENTITY*> made = copy_scanned(all);
    for (ENTITY* original : all) {
      for (ATTRIB* a : attribsOf(original)) a->copy_owner(made[all.lookup(original)]);
    }
    for (int i = 0; i < entities.iteration_count(); ++i) copies.add(made[i]);
  });
}
