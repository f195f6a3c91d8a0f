#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

#include "kernel/attributes/attrib.h"
#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"

class ATTRIB_ZEQCOLLECTION;

/// Where the copy of a member goes. Only copies are concerned: a piece split off a member always
/// joins the collection.
enum collection_copy_behavior : std::int32_t {
  /// Into a copy of the collection, made with it, which holds what was copied together.
  CollectionCopied = 0,
  /// Into the collection itself, at its end.
  CollectionJoined = 1,
  /// Into no collection.
  CollectionLeft = 2,
};

/// What becomes of a collection once it is emptied, by `clear` or by its last member leaving.
enum collection_empty_behavior : std::int32_t {
  /// It lives on, empty.
  CollectionKeptEmpty = 0,
  /// It is lost. Only an emptying loses it: one made, or set so, while empty waits for one.
  CollectionLostEmpty = 1,
};

/// An ordered set of entities, which it does not own. Collections nest, and several threads may
/// change the membership of one. A piece split off a member joins it, a copy goes where the
/// collection's copy behaviour says, and an emptied one lives on or is lost as its empty behaviour
/// says.
class ZEQCOLLECTION : public entity_of<ZEQCOLLECTION> {
 public:
  static constexpr entity_class kClass{ZEQCOLLECTION_TYPE, "collection"};

  /// The behaviour is not saved: a collection read from a file has `CollectionCopied`.
  collection_copy_behavior get_collection_copy_behavior() const { return copyBehavior_; }
  /// Not while another thread copies a member.
  void set_collection_copy_behavior(collection_copy_behavior behavior) {
    set(copyBehavior_, behavior);
  }
  /// Not saved either: a collection read from a file has `CollectionKeptEmpty`.
  collection_empty_behavior get_collection_empty_behavior() const { return emptyBehavior_; }
  /// With `CollectionLostEmpty`, the thread that takes the last member loses the collection: not
  /// for a collection whose members other threads change at the same time.
  void set_collection_empty_behavior(collection_empty_behavior behavior) {
    set(emptyBehavior_, behavior);
  }

  /// Harmless for a member or null.
  void add_ent(ENTITY* entity);
  /// Joins `entity` right after `member`, or at the end when `member` is none; harmless for a
  /// member or null. For an entity that takes another's place.
  void add_ent_after(ENTITY* entity, const ENTITY* member);
  void remove_ent(ENTITY* entity);
  bool has_ent(const ENTITY* entity) const;
  void clear();

  /// The members as they are now, in the order of their joining.
  ENTITY_LIST members() const;
  int count() const;

  /// Every membership made from now on, of any collection, ranks after those that exist.
  static std::uint64_t rank_mark();
  /// Moves the members that joined since `mark` to the end, ordered by `key` of the member; those
  /// of one key keep the order of their joining. For work done on several threads, so that the
  /// order of the members does not depend on which thread came first.
  void rerank_joined_since(std::uint64_t mark, const std::function<long(const ENTITY*)>& key);

  void lose() override;

 private:
  friend ATTRIB_ZEQCOLLECTION;

  /// Kept by the members' attributes, and so no part of the state that is saved or copied: one
  /// thread's roll-back must not undo what another has added.
  struct Roll {
    Roll() = default;
    Roll(const Roll&) {}
    Roll& operator=(const Roll&) { return *this; }
    std::map<std::uint64_t, ATTRIB_ZEQCOLLECTION*> byRank;
  } roll_;
  /// Lets every member go.
  void dropMembers();

  collection_copy_behavior copyBehavior_ = CollectionCopied;
  collection_empty_behavior emptyBehavior_ = CollectionKeptEmpty;
};

/// A collection with a type of its own, used for layers and selection sets.
struct ZEQGROUP final : entity_of<ZEQGROUP, ZEQCOLLECTION> {
  static constexpr entity_class kClass{ZEQGROUP_TYPE, "group", &ZEQCOLLECTION::kClass};
};

struct ATTRIB_CT : ATTRIB {
  static constexpr entity_class kClass{ATTRIB_CT_TYPE, "ct", &ATTRIB::kClass};
  using ATTRIB::ATTRIB;
};

/// Makes its owner a member of a collection.
class ATTRIB_ZEQCOLLECTION final : public entity_of<ATTRIB_ZEQCOLLECTION, ATTRIB_CT> {
 public:
  static constexpr entity_class kClass{ATTRIB_ZEQCOLLECTION_TYPE, "collection_attrib",
                                       &ATTRIB_CT::kClass};

  ATTRIB_ZEQCOLLECTION(ENTITY* owner, ZEQCOLLECTION* collection);

  /// For a reader: the member at `position` of the collection that it has yet to be linked to.
  explicit ATTRIB_ZEQCOLLECTION(int position) : ATTRIB_ZEQCOLLECTION(nullptr, nullptr) {
    rank_ = position * kRankStride;
  }

  ZEQCOLLECTION* collection() const { return collection_; }

  void lose() override;
  bool same_kind(const ATTRIB& other) const override;
  bool copyable() const override;
  void copy_scan(ENTITY_LIST& list) const override;
  ENTITY* copy_data() const override;
  void visit_links(link_visitor& visit) override { visit(collection_); }
  void fix_common() override;

 private:
  friend ZEQCOLLECTION;

  /// Ranks that come one after another lie this far apart, so that as many less one can join
  /// right after a member; beyond that they join at the end.
  static constexpr std::uint64_t kRankStride = 1 << 16;

  ATTRIB_ZEQCOLLECTION(ENTITY* owner, ZEQCOLLECTION* collection, std::uint64_t rank);
  static std::uint64_t nextRank();
  void roll_notify() override;
  void enrol();
  /// True when it was the last member.
  bool leave();
  /// Joins again, last.
  void rerank();

  collection_copy_behavior copy_behavior() const;

  ZEQCOLLECTION* collection_;
  std::uint64_t rank_;
  /// From its making until its links are in place, the collection that a copy joins: a copy's
  /// links lead only to what was copied with it.
  ZEQCOLLECTION* joining_ = nullptr;
};

inline bool is_ZEQCOLLECTION(const ENTITY* entity) { return isa<ZEQCOLLECTION>(entity); }
inline bool is_ZEQGROUP(const ENTITY* entity) { return isa<ZEQGROUP>(entity); }
/// Whether `entity` is the attribute that makes its owner a member of a collection.
inline bool is_ATTRIB_ZEQCOLLECTION(const ENTITY* entity) {
  return isa<ATTRIB_ZEQCOLLECTION>(entity);
}

/// The collections, groups included, of which `entity` is a direct member.
std::vector<ZEQCOLLECTION*> collectionsOf(const ENTITY* entity);

outcome api_add_to_collection(ENTITY* entity, ZEQCOLLECTION* collection);
outcome api_add_to_collection_after(ENTITY* entity, ZEQCOLLECTION* collection,
                                    const ENTITY* member);
outcome api_remove_from_collection(ENTITY* entity, ZEQCOLLECTION* collection);
/// These add to `found`. Collections include groups.
outcome api_return_collections(const ENTITY* entity, ENTITY_LIST& found);
outcome api_return_collection_ents(const ZEQCOLLECTION* collection, ENTITY_LIST& found);
outcome api_ct_return_groups(const ENTITY* entity, ENTITY_LIST& found);
inline outcome api_ct_add_to_group(ENTITY* entity, ZEQGROUP* group) {
  return api_add_to_collection(entity, group);
}
inline outcome api_ct_remove_from_group(ENTITY* entity, ZEQGROUP* group) {
  return api_remove_from_collection(entity, group);
}
