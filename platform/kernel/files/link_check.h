#pragma once

#include <unordered_map>

#include "kernel/state/entity_list.h"

class VERTEX;

/// Checks the links of restored entities against one another, each both ways: a kernel error when
/// those of an entity contradict those of its owner, its children or its neighbours. Links may be
/// missing, as in a half-built model; but no walk can follow wrong ones, and none can miss an
/// entity that links to what it walks. What is worked out for one entity is kept for the next.
class link_checker {
 public:
  void require_consistent(const ENTITY& entity);

 private:
  /// What the owner lists as its own.
  const ENTITY_LIST& childrenOf(const ENTITY& owner);
  /// The edges of all fans at the vertex.
  const ENTITY_LIST& reachedFrom(const VERTEX& vertex);

  std::unordered_map<const ENTITY*, ENTITY_LIST> children_, reached_;
};

/// The wholes that the roots are part of, or that they touch or share a collection with, and all
/// that hangs below those.
ENTITY_LIST all_held_with(const ENTITY_LIST& roots);
