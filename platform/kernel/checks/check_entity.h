#pragma once

#include "kernel/checks/insanity.h"
#include "kernel/state/outcome.h"

class FACE;

/// Lists the problems of a topological entity and all below it: links, rings, partner senses, lost
/// entities, vertices on edges, edges on faces and pcurves on edges within their tolerances, loop
/// orientation, and crossing wire edges. Faces are not intersected with one another. The outcome is
/// good whatever is found.
outcome api_check_entity(const ENTITY* entity, insanity_list& problems);
/// The same for a face, with a closer look at a spline surface.
outcome api_check_face(const FACE* face, insanity_list& problems);

/// Reports NULL_EDGE_AT_APEX for a degenerate loop of a conical face that is not at the apex, or is
/// at an apex which the other loops do not lead to.
insanity_list sg_check_conical_face(const FACE* face);
