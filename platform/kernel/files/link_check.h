#pragma once

#include "kernel/state/entity_list.h"

/// A kernel error when the links of a restored entity contradict those of its children or its
/// neighbours. Links may be missing, as in a half-built model; but no walk can follow wrong ones.
void require_consistent_links(const ENTITY& entity);

/// The wholes that the roots are part of, or that they touch or share a collection with, and all
/// that hangs below those.
ENTITY_LIST all_held_with(const ENTITY_LIST& roots);
