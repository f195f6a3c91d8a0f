#pragma once

#include <vector>

#include "kernel/state/outcome.h"

class BODY;

/// Gives each set of faces and wires that edges or vertices connect a shell of its own, in the same
/// lump.
void separate_body_shells(BODY* body);
/// Gives each shell that is no void a lump of its own, and each void to the smallest solid round
/// it.
void separate_body_lumps(BODY* body);
/// Does both, and then gives each set of lumps that edges or vertices join a body with the same
/// transform. `body` comes first, with the set of its first lump.
outcome api_separate_body(BODY* body, std::vector<BODY*>& bodies);

/// Drops the shells and lumps that hold nothing, so that the body's hierarchy is as flat as it can
/// be.
outcome api_flatten_body(BODY* body);

/// The manifold pieces of a body, by kind; null where there are none.
struct unstitched_bodies {
  BODY* solids = nullptr;
  BODY* sheets = nullptr;
  BODY* wires = nullptr;
};
/// Takes the body apart at its non-manifold edges and vertices. The first kind that there is stays
/// in `body`; the others are new bodies with the same transform.
outcome api_unstitch_nonmani(BODY* body, unstitched_bodies& pieces);
