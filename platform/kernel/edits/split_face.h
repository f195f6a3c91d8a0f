#pragma once

#include <vector>

#include "kernel/math/interval.h"
#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"

class FACE;

/// The parameter that is fixed along a cut.
enum split_direction { split_at_v = 0, split_at_u = 1 };

/// The stretches, ascending in the other parameter, over which the line at `value` runs inside the
/// face. Stretches along its boundary are not among them.
std::vector<ZEQinterval> sg_trim_curves_to_face(const FACE* face, split_direction direction,
                                                double value);

/// Cuts the face along the parameter line at `value`, and returns the new faces, which follow it in
/// its shell. Where the face runs right round its surface, the cut is a seam and makes no new face.
/// Nothing changes when the line misses the face or only follows its boundary. A kernel error when
/// the pieces do not close up.
std::vector<FACE*> sg_split_face_at_parameter(FACE* face, split_direction direction, double value);
/// The same in an API block.
outcome api_split_face(FACE* face, split_direction direction, double value);
/// The same at `fraction` of the way across the face's parameter box.
outcome api_split_face_at_fraction(FACE* face, split_direction direction, double fraction);

/// Halves every face of the entity that runs right round its surface, so that none has a seam.
/// Faces on splines are left alone unless the option "split_periodic_splines" is on. A face that
/// cannot be split stays as it is, and gives the outcome.
outcome api_split_periodic_faces(ENTITY* entity);

/// Cuts the face where its surface has a break of up to `order`. `pieces` receives all the faces
/// that result, `face` among them, when there was a cut.
outcome api_split_face_at_disc(FACE* face, ENTITY_LIST& pieces, int order = 1);
/// Cuts the face along the creases across which its normal turns by more than `angle`.
outcome api_repair_nonG1_face(FACE* face, double angle);
