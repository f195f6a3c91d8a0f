#pragma once

#include "kernel/state/outcome.h"

class ENTITY;
class FACE;

/// A relative accuracy for figures that are compared, and one that is enough to tell a sign.
inline constexpr double kFineAccuracy = 1e-7;
inline constexpr double kRoughAccuracy = 0.1;

/// The area of a face, or of the faces of a shell, lump or body, in the body's own space. A face
/// whose loops oppose its normal counts as negative; on a closed surface such loops are holes. A
/// kernel error for a face without a surface or without bounds.
double ent_area_prop(const ENTITY* entity, double accuracy = kFineAccuracy);
outcome api_ent_area(const ENTITY* entity, double accuracy, double& area);

/// The area that a face covers in the parameter plane of its surface, counted as `ent_area_prop`
/// counts its area.
double face_parameter_area(const FACE* face, double accuracy = kRoughAccuracy);

/// The volume that the single-sided faces of a shell, lump or body enclose, in the body's own
/// space; negative when they point inward.
double ent_volume(const ENTITY* entity, double accuracy = kFineAccuracy);

/// The size below which an edge of the body may count as short, and a face as a sliver.
double determine_sliver_tolerance(const ENTITY* body);
/// The smaller of `ceiling` and `determine_sliver_tolerance`, which is worked out only where the
/// spread of the body's vertices leaves room for it to be the smaller.
double sliver_tolerance_within(const ENTITY* body, double ceiling);
