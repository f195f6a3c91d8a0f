/*
 * Keeps the membership of ordered collections in two places: an attribute on each member, and the
 * collection's roll, a map from rank to attribute that fixes the order. Making the attribute
 * enrols it and losing it takes it off the roll, so members come and go by way of their
 * attributes. One mutex guards the rolls; enrol() and leave() take it themselves, so a caller must
 * have released it.
 */
#include "kernel/attributes/collection.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "kernel/state/api_block.h"

namespace {

/// Guards the rolls of all collections.
std::mutex rollMutex;

std::atomic<std::uint64_t> ranksGiven = 0;

ATTRIB_ZEQCOLLECTION* membership(const ENTITY* entity, const ZEQCOLLECTION* collection) {
  for (auto* a : attribsOf<ATTRIB_ZEQCOLLECTION>(entity)) {
    if (a->collection() == collection) return a;
  }
  return nullptr;
}

}  // namespace

void ZEQCOLLECTION::add_ent(ENTITY* entity) {
  if (is_lost()) sys_error(API_LOST_ENTITY);
  if (entity && !has_ent(entity)) new ATTRIB_ZEQCOLLECTION(entity, this);
}

void ZEQCOLLECTION::add_ent_after(ENTITY* entity, const ENTITY* member) {
  if (is_lost()) sys_error(API_LOST_ENTITY);
  if (!entity || has_ent(entity)) return;
  const ATTRIB_ZEQCOLLECTION* place = membership(member, this);
  if (!place) return add_ent(entity);
  // With a stride of 65536, a member at 131072 has the places 131073 to 196607 behind it. The next
  // free one is taken, so putting B and then C after A gives A, B, C.
  std::uint64_t rank = place->rank_ + 1;
  {
    const std::lock_guard lock(rollMutex);
    while (rank % ATTRIB_ZEQCOLLECTION::kRankStride != 0 && roll_.byRank.contains(rank)) ++rank;
  }
  if (rank % ATTRIB_ZEQCOLLECTION::kRankStride == 0) return add_ent(entity);
  // Another thread may have taken the rank since the lock was released; enrol() then gives a new
  // one at the end.
  new ATTRIB_ZEQCOLLECTION(entity, this, rank);
}

void ZEQCOLLECTION::remove_ent(ENTITY* entity) {
  if (auto* a = membership(entity, this)) a->lose();
}

bool ZEQCOLLECTION::has_ent(const ENTITY* entity) const { return membership(entity, this); }

void ZEQCOLLECTION::clear() {
  dropMembers();
  // Even one that was empty already.
  if (emptyBehavior_ == CollectionLostEmpty) lose();
}

void ZEQCOLLECTION::dropMembers() {
  std::unique_lock lock(rollMutex);
  // A copy, since each lose() below takes the lock and erases its entry from the roll.
  const auto roll = roll_.byRank;
  lock.unlock();
  for (const auto& [rank, a] : roll) a->lose();
}

ENTITY_LIST ZEQCOLLECTION::members() const {
  const std::lock_guard lock(rollMutex);
  ENTITY_LIST members;
  for (const auto& [rank, a] : roll_.byRank) members.add(a->owner());
  return members;
}

int ZEQCOLLECTION::count() const { return members().count(); }

std::uint64_t ZEQCOLLECTION::rank_mark() {
  // The rank that nextRank() gives next: after 5 ranks, 6 * 65536.
  return (ranksGiven + 1) * ATTRIB_ZEQCOLLECTION::kRankStride;
}

void ZEQCOLLECTION::rerank_joined_since(std::uint64_t mark,
                                        const std::function<long(const ENTITY*)>& key) {
  std::vector<ATTRIB_ZEQCOLLECTION*> joined;
  {
    const std::lock_guard lock(rollMutex);
    const auto& roll = roll_.byRank;
    // The bound is inclusive because the first to join can have a rank equal to mark. One placed
    // by add_ent_after behind an older member ranks below mark and keeps its place.
    for (auto entry = roll.lower_bound(mark); entry != roll.end(); ++entry)
      joined.push_back(entry->second);
  }
  std::ranges::stable_sort(joined, {},
                           [&](const ATTRIB_ZEQCOLLECTION* a) { return key(a->owner()); });
  // Each gets a rank above those given before, so the sorted order becomes the order of the roll.
  for (ATTRIB_ZEQCOLLECTION* a : joined) a->rerank();
}

// Losing the last member can call this again from within dropMembers(). The roll is empty by then,
// which ends the recursion.
void ZEQCOLLECTION::lose() {
  if (is_lost()) return;
  // The last member to go may lose it first.
  dropMembers();
  ENTITY::lose();
}

ATTRIB_ZEQCOLLECTION::ATTRIB_ZEQCOLLECTION(ENTITY* owner, ZEQCOLLECTION* collection)
    : ATTRIB_ZEQCOLLECTION(owner, collection, nextRank()) {}

ATTRIB_ZEQCOLLECTION::ATTRIB_ZEQCOLLECTION(ENTITY* owner, ZEQCOLLECTION* collection,
                                           std::uint64_t rank)
    : entity_of(owner, {.split = SplitCopy, .merge = MergeKeepOne}),
      collection_(collection),
      rank_(rank) {
  enrol();
}

std::uint64_t ATTRIB_ZEQCOLLECTION::nextRank() { return ++ranksGiven * kRankStride; }

void ATTRIB_ZEQCOLLECTION::lose() {
  if (is_lost()) return;
  ATTRIB::lose();
  // leave() is true just for the attribute whose going empties the roll, so the collection is lost
  // once. One that is not on the roll, such as a duplicate copy, gets false.
  if (leave() && collection_->emptyBehavior_ == CollectionLostEmpty) collection_->lose();
}

bool ATTRIB_ZEQCOLLECTION::same_kind(const ATTRIB& other) const {
  const auto* a = as<ATTRIB_ZEQCOLLECTION>(&other);
  return a && a->collection_ == collection_;
}

collection_copy_behavior ATTRIB_ZEQCOLLECTION::copy_behavior() const {
  return collection_ ? collection_->get_collection_copy_behavior() : CollectionCopied;
}

bool ATTRIB_ZEQCOLLECTION::copyable() const {
  return ATTRIB::copyable() && copy_behavior() != CollectionLeft;
}

void ATTRIB_ZEQCOLLECTION::copy_scan(ENTITY_LIST& list) const {
  ATTRIB::copy_scan(list);
  if (copy_behavior() == CollectionCopied) list.add(collection_);
}

ENTITY* ATTRIB_ZEQCOLLECTION::copy_data() const {
  auto* copy = static_cast<ATTRIB_ZEQCOLLECTION*>(ATTRIB::copy_data());
  copy->joining_ = copy_behavior() == CollectionJoined ? collection_ : nullptr;
  return copy;
}

void ATTRIB_ZEQCOLLECTION::fix_common() {
  if (ZEQCOLLECTION* joining = std::exchange(joining_, nullptr)) collection_ = joining;
  // Drops a copy that has no collection, or whose owner is a member already: membership() finds
  // the older attribute first, as a copy is attached last.
  if (!collection_ || membership(owner(), collection_) != this) return lose();
  enrol();
}

/// A roll back puts the collection back as it was too, and so never loses it.
void ATTRIB_ZEQCOLLECTION::roll_notify() {
  if (is_lost()) {
    leave();
  } else {
    // Harmless for one still on the roll: enrol() finds its own entry under rank_ and stops.
    enrol();
  }
}

void ATTRIB_ZEQCOLLECTION::enrol() {
  if (!collection_) return;
  const std::lock_guard lock(rollMutex);
  auto& roll = collection_->roll_.byRank;
  // A copy keeps its rank in a copy of the collection, and joins the original at the end.
  while (roll.try_emplace(rank_, this).first->second != this) rank_ = nextRank();
}

void ATTRIB_ZEQCOLLECTION::rerank() {
  // Comes before rank_ changes, as the entry is found by it. The result is ignored, so that a sole
  // member moving to the end does not lose its collection.
  leave();
  rank_ = nextRank();
  enrol();
}

bool ATTRIB_ZEQCOLLECTION::leave() {
  if (!collection_) return false;
  const std::lock_guard lock(rollMutex);
  auto& roll = collection_->roll_.byRank;
  const auto entry = roll.find(rank_);
  // The rank may be held by another attribute, as when a copy was never enrolled; that entry must
  // stay.
  if (entry == roll.end() || entry->second != this) return false;
  roll.erase(entry);
  return roll.empty();
}

std::vector<ZEQCOLLECTION*> collectionsOf(const ENTITY* entity) {
  std::vector<ZEQCOLLECTION*> collections;
  for (auto* a : attribsOf<ATTRIB_ZEQCOLLECTION>(entity)) collections.push_back(a->collection());
  return collections;
}

outcome api_add_to_collection(ENTITY* entity, ZEQCOLLECTION* collection) {
  return apiBlock([&] { required(collection).add_ent(&required(entity)); });
}

outcome api_add_to_collection_after(ENTITY* entity, ZEQCOLLECTION* collection,
                                    const ENTITY* member) {
  // member may be null, unlike the other two, and entity then joins at the end.
  return apiBlock([&] { required(collection).add_ent_after(&required(entity), member); });
}

outcome api_remove_from_collection(ENTITY* entity, ZEQCOLLECTION* collection) {
  return apiBlock([&] { required(collection).remove_ent(&required(entity)); });
}

outcome api_return_collections(const ENTITY* entity, ENTITY_LIST& found) {
  return errorTrap([&] { found.add_all(collectionsOf(&required(entity))); });
}

outcome api_return_collection_ents(const ZEQCOLLECTION* collection, ENTITY_LIST& found) {
  return errorTrap([&] { found.add(required(collection).members()); });
}

outcome api_ct_return_groups(const ENTITY* entity, ENTITY_LIST& found) {
  return errorTrap([&] {
    // Looks at direct memberships: for an entity in group A, which is itself in group B, only A is
    // found.
    for (ZEQCOLLECTION* collection : collectionsOf(&required(entity))) {
      if (is_ZEQGROUP(collection)) found.add(collection);
    }
  });
}
