#pragma once

#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"

/// Whether a search only lists what it finds, or removes what it safely can and lists the rest.
enum detect_mode { detect_only = 0, detect_and_remove = 1 };

/// Finds the entity's edges that have a curve and are shorter than `tol`. One that is removed
/// leaves a tolerant vertex at its middle; one stays when a loop or a wire would collapse without
/// it.
outcome api_detect_short_edges(ENTITY* entity, ENTITY_LIST& found, double tol, detect_mode mode);

/// Finds the entity's faces of one loop that are nowhere wider than `tol`. One that is removed
/// leaves tolerant edges between its neighbours.
outcome api_detect_sliver_faces(ENTITY* entity, ENTITY_LIST& found, double tol, detect_mode mode);
