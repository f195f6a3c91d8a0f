#pragma once

#include "kernel/math/interval.h"
#include "kernel/math/tolerances.h"
#include "kernel/state/outcome.h"

class COEDGE;
class EDGE;
class ENTITY_LIST;
class VERTEX;
class curve;

// Measured gaps, whatever tolerance the entities claim; 0 where geometry is missing. All of these
// only read the model, and are safe from several threads.

/// The largest distance from the edge's curve to the surface of the coedge's face within its range:
/// to the foot near the point that the pcurve names, and without a pcurve to the nearest foot that
/// continues along the edge. Where the pcurve names a point further off than its fit allows, the
/// edge is not where the face's boundary is, and the gap says so. The peaks between samples are
/// found; a kernel error for a curve of more pieces than the measure takes on.
double calculate_coedge_error(const COEDGE* coedge);
/// The same as though the coedge had no pcurve: how far from the face lies the curve from which one
/// would be projected.
double calculate_curve_surface_error(const COEDGE* coedge);
/// The same for a caller that only asks whether the gap reaches `enough`: the measure may stop at
/// the first gap that does, and give that.
double calculate_curve_surface_error(const COEDGE* coedge, double enough);
/// The largest distance from the edge's curve to the surfaces of its faces.
double calculate_edge_error(const EDGE* edge);
/// The largest distance from the image of the coedge's pcurve to the edge's curve near the same
/// parameter; at an end, to the end of the edge, unless the vertex's tolerance covers that. The
/// peaks between samples are found, as for the coedge.
double calculate_pcurve_error(const COEDGE* coedge);
/// The largest distance from the vertex to the ends of its edges' curves; for a curveless edge, to
/// the surfaces of its faces.
double calculate_vertex_error(const VERTEX* vertex);
/// The same for the ends of one edge.
double calculate_end_error(const EDGE* edge, const VERTEX* vertex);
/// The largest distance from a point of the first stretch to the second, peaks between samples
/// included.
double calculate_curve_tolerance(const curve& a, const ZEQinterval& aRange, const curve& b,
                                 const ZEQinterval& bRange);

/// Adds to `needing` the edges of `entities` that lie further from their faces than both `tol` and
/// their own tolerance.
outcome api_get_edges_needing_tolerization(const ENTITY_LIST& entities, ENTITY_LIST& needing,
                                           double tol = ZEQresabs);
