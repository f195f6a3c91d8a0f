#pragma once

#include "kernel/state/outcome.h"

class ENTITY;
class FACE;

// These exchange the geometry of an entity's faces and edges in place. Pcurves are made afresh, and
// edges and vertices become tolerant where the new geometry leaves a gap.

struct convert_to_spline_options {
  bool do_edges = true;
  bool do_faces = true;
};

/// Analytic geometry becomes B-splines of exactly its shape, rational where it is round. A face
/// that runs right round its surface gets a periodic one, and is not split.
void convert_to_spline(ENTITY* entity, const convert_to_spline_options& options = {});
/// The same in an API block.
outcome api_convert_to_spline(ENTITY* entity, const convert_to_spline_options& options = {});

/// All geometry becomes polynomial B-splines of degree 5, within `tol`.
void sg_convert_to_spline_quintic_nub(ENTITY* entity, double tol);

struct simplify_options {
  double simplification_tol = 1e-4;
  bool do_curve_simplification = true;
};

/// Splines that lie within the tolerance of a plane, a circular cylinder or cone, a sphere or a
/// torus become one; likewise intcurves become lines and circles.
outcome api_simplify_entity(ENTITY* entity, const simplify_options& options = {});

/// Gives a spline face an exact B-spline that is fitted to its surface over the face alone. Fails,
/// with nothing changed, when that still has errors, as when the fold lies inside the face.
outcome api_spline_resurface(FACE* face);
