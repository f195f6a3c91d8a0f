#pragma once

#include <functional>
#include <optional>

#include "kernel/math/tolerances.h"
#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"
#include "kernel/topology/edge.h"

// A tolerant entity takes the place of a plain one in all its users, with its attributes and its
// groups; the plain one is lost, and can still be read. Outputs are written only on success.

struct tolerize_options {
  /// How closely new pcurves follow the edge; unless positive, as closely as its gap calls for.
  double pcurve_req_tol = -1;
};

/// Replaces the edge, its coedges and its vertices by tolerant ones, gives the coedges of faces
/// pcurves, and measures the tolerances. A tolerant edge is only measured again, and stands for
/// itself.
outcome replace_edge_with_tedge(EDGE* edge, TEDGE*& tedge, const tolerize_options& options = {});
inline outcome api_replace_edge_with_tedge(EDGE* edge, TEDGE*& tedge) {
  return replace_edge_with_tedge(edge, tedge);
}
/// Likewise for a vertex alone.
outcome api_replace_vertex_with_tvertex(VERTEX* vertex, TVERTEX*& tvertex);

/// Sets a tolerant edge's tolerance to the largest gap between its curve and its faces,
/// and measures its tolerant vertices again. Nothing for a plain edge.
void update_edge_tolerance(EDGE* edge);
/// Sets a tolerant vertex's tolerance to its largest gap, and to no less than that of its edges.
/// Nothing for a plain vertex.
void update_vertex_tolerance(VERTEX* vertex);
/// Both, for the edges and vertices of any entity.
void update_tolerance(ENTITY* entity);
/// Likewise, taking each tolerant edge's gap from `gapOf`, for a caller that has measured it.
void update_tolerance(ENTITY* entity, const std::function<double(const EDGE*)>& gapOf);

/// Leaves the edge or the vertex able to stand for its gaps: replaced when it is plain and has any,
/// measured again when it is tolerant. Returns what is then in its place.
EDGE* cover_gaps(EDGE& edge);
VERTEX* cover_gaps(VERTEX& vertex);

/// What a check of gaps found. Entry i of `replacements` stands for entry i of `found`: it is the
/// entity itself when that was only widened or could not be replaced.
struct gap_report {
  ENTITY_LIST found, replacements;
  ENTITY* worst = nullptr;
  double worst_error = 0;

  /// Does nothing when either is there already.
  void add(ENTITY* entity, ENTITY* replacement);
};

/// Whether a check of gaps only lists, or mends too.
enum class gap_action { list, tolerize };

/// One step of `check_edge_error`, for an edge whose `calculate_edge_error` is known.
void settle_edge_error(EDGE* edge, double error, gap_report& report,
                       gap_action action = gap_action::tolerize, double limit = ZEQresabs);
/// Finds the edges that lie further from their faces than both `limit` and their own tolerance. To
/// tolerize, a plain one is replaced, and reported with its replaced vertices after it; a tolerant
/// one is widened. Adds to `report`.
void check_edge_error(const ENTITY_LIST& edges, gap_report& report,
                      gap_action action = gap_action::tolerize, double limit = ZEQresabs);
/// Likewise for vertices and the ends of their edges.
void check_vertex_error(const ENTITY_LIST& vertices, gap_report& report,
                        gap_action action = gap_action::tolerize, double limit = ZEQresabs);
/// The same in an API block, for the edges or the vertices of any entities.
outcome api_check_edge_errors(const ENTITY_LIST& entities, gap_report& report,
                              gap_action action = gap_action::tolerize, double limit = ZEQresabs);
outcome api_check_vertex_errors(const ENTITY_LIST& entities, gap_report& report,
                                gap_action action = gap_action::tolerize, double limit = ZEQresabs);
