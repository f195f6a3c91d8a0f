#pragma once

#include "qe_tags.h"

/// The tag of the entity at `index` along a chain of links; null outside it.
template <class Chain>
auto tagAlong(const Chain& entities, int index) -> decltype(tagOf(*entities.begin())) {
  for (auto* entity : entities) {
    if (index-- == 0) return tagOf(entity);
  }
  return nullptr;
}
