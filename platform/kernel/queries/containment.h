#pragma once

#include "kernel/math/vector.h"
#include "kernel/state/outcome.h"

class BODY;
class COEDGE;
class FACE;
class LOOP;

enum point_containment {
  point_unknown = 0,
  point_inside = 1,
  point_boundary = 2,
  point_outside = 3,
};

/// Where the foot of `p` lies in the face. `face_domain` serves many points faster.
point_containment point_in_face(const ZEQposition& p, const FACE* face);
/// By the orientation of this loop alone: inside is its material side, so outside within a hole.
point_containment point_in_loop(const ZEQposition& p, const LOOP* loop);
/// `p` is in model space. A far point is inside an inverted solid; nothing is inside a sheet or a
/// wire.
outcome api_point_in_body(const ZEQposition& p, const BODY* body, point_containment& answer);

/// The normal of the face, minding its sense, at the foot of `p`.
ZEQunit_vector face_normal(const FACE* face, const ZEQposition& p);
/// The direction from the coedge into its face, at the point `p` of its edge.
ZEQunit_vector into_face(const COEDGE* coedge, const ZEQposition& p);
