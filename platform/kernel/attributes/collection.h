#pragma once

#include <map>

#include "kernel/attributes/attrib.h"
#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"

class ATTRIB_ZEQCOLLECTION;

/// An ordered set of entities, which it does not own. Collections nest, and several threads may
/// change the membership of one. A copied member sits in a copy of the collection, a piece split
/// off a member joins it, and an empty collection lives on.
class ZEQCOLLECTION : public entity_of<ZEQCOLLECTION> {
 public:
  static constexpr entity_class kClass{ZEQCOLLECTION_TYPE, "collection"};

  /// Harmless for a member or null.
  void add_ent(ENTITY* entity);
  void remove_ent(ENTITY* entity);
  bool has_ent(const ENTITY* entity) const;
  void clear();

  /// The members as they are now, in the order of their joining.
  ENTITY_LIST members() const;
  int count() const;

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
    rank_ = position;
  }

  ZEQCOLLECTION* collection() const { return collection_; }

  void lose() override;
  bool same_kind(const ATTRIB& other) const override;
  void copy_scan(ENTITY_LIST& list) const override;
  void visit_links(link_visitor& visit) override { visit(collection_); }
  void fix_common() override;

 private:
  void roll_notify() override;
  void enrol();
  void leave();

  ZEQCOLLECTION* collection_;
  std::uint64_t rank_;
};

inline bool is_ZEQCOLLECTION(const ENTITY* entity) { return isa<ZEQCOLLECTION>(entity); }
inline bool is_ZEQGROUP(const ENTITY* entity) { return isa<ZEQGROUP>(entity); }

/// The collections, groups included, of which `entity` is a direct member.
std::vector<ZEQCOLLECTION*> collectionsOf(const ENTITY* entity);

outcome api_add_to_collection(ENTITY* entity, ZEQCOLLECTION* collection);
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
