#pragma once

#include "kernel/math/transf.h"
#include "kernel/state/outcome.h"

class BODY;
class TRANSFORM;

/// Moves an entity. A body only notes the transform, after the one it has; a coordinate system, a
/// lone curve, surface, vertex, edge or face is moved at once.
outcome api_apply_transf(ENTITY* entity, const ZEQtransf& transf);

/// Gives the body another transform, or none for null, and moves its geometry so that it stays
/// where it is in the world. A mirrored solid stays outward, and tolerances are scaled.
outcome api_change_body_trans(BODY* body, TRANSFORM* transform = nullptr);
