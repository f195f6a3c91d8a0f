#pragma once

#include "kernel/math/box.h"
#include "kernel/math/param.h"
#include "kernel/state/outcome.h"

class BODY;
class EDGE;
class ENTITY;
class ENTITY_LIST;
class FACE;
class LOOP;

// Boxes hold their entity, tolerances included, and may be larger. They are in the body's own
// space unless said otherwise, and empty for an entity without geometry.

ZEQbox get_edge_box(const EDGE* edge);
/// The box of the edge's curve over its range alone, without vertices or tolerance.
ZEQbox get_curve_box(const EDGE* edge);
ZEQbox get_loop_box(const LOOP* loop);
/// The face's stored bound when it has one. Otherwise it is worked out, and not stored; it holds a
/// cone's apex only when a loop is there.
ZEQbox get_face_box(const FACE* face);
/// Any topological entity, from its geometry alone.
ZEQbox get_entity_box(const ENTITY* entity);
/// Without the body's transform.
ZEQbox get_body_box(const BODY* body);
/// The box of the entity's curves and of what its faces reach beyond them, without its vertices and
/// tolerances: how large its geometry is, which neither a vertex off its edges nor a wide tolerance
/// makes larger.
ZEQbox get_geometry_box(const ENTITY* entity);
/// In model space: each entity is moved by the transform of its body.
outcome api_get_entity_box(const ENTITY_LIST& entities, ZEQbox& box);
/// Forgets the stored bounds of the entity's faces, and of those round an edge or a vertex, as
/// when a tolerance there has grown.
void reset_boxes(ENTITY* entity);
/// The same in an API block.
outcome api_reset_boxes(ENTITY* entity);

/// The box of the trimmed face in its surface's parameters. In a periodic direction it is at most a
/// period long, and may lie across the end of the range. A kernel error without a surface, or when
/// the loops cannot be traced on it.
ZEQpar_box sg_get_face_par_box(const FACE* face);
