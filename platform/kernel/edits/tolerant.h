#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "kernel/math/tolerances.h"
#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"
#include "kernel/state/problems.h"
#include "kernel/topology/edge.h"

// A tolerant entity takes the place of a plain one in all its users, with its attributes and its
// groups; the plain one is lost, and can still be read. Outputs are written only on success.
//
// No tolerance is set beyond `tolerable_gap` (kernel/queries/gap_limit.h): where only a larger one
// could cover a gap, the entity keeps its gap, and a replacement fails with TOL_GAP_TOO_LARGE.
// Before a vertex is made tolerant, it moves to where the ends of its edges' curves meet, when they
// meet much more closely than they come to the vertex.

class tolerize_options {
 public:
  /// Whether the pcurves made must be curvature-continuous (C2).
  void set_make_C2_pcurves(bool on) { makeC2PCurves_ = on; }
  bool get_make_C2_pcurves() const { return makeC2PCurves_; }
  /// How closely new pcurves follow the edge; unless positive, as closely as its gap calls for.
  void set_pcurve_req_tol(double tol) { pcurveReqTol_ = tol; }
  double get_pcurve_req_tol() const { return pcurveReqTol_; }

 private:
  bool makeC2PCurves_ = false;
  double pcurveReqTol_ = -1;
};

/// The options under which the kernel's own check replaces an edge with the gap `gap`: C2 pcurves
/// while "tqh_c2_pcurve" is on, fitted to "tqh_pcurve_fit_tol" (0 when that is not a real value)
/// or, when that is negative, to the gap.
tolerize_options tolerize_options_for_gap(double gap);

/// What a pass of tolerizing may cover. Every gap is held against `tolerable_gap` of its entity;
/// a maximum gap, when set, holds beside it.
class teo_data {
 public:
  bool get_check_max_gap() const { return checkMaxGap_; }
  /// Unbounded unless set.
  double get_max_gap() const { return maxGap_; }
  /// Whether the limits hold at all.
  void set_check_max_gap(bool check) { checkMaxGap_ = check; }
  void set_max_gap(double gap) { maxGap_ = gap; }

  /// Whether a tolerance at the entity may cover the gap.
  bool covers(const ENTITY* entity, double gap) const;

  /// Whether a check leaves tolerant edges as they are.
  bool get_ignore_Tentities() const { return ignoreTentities_; }
  void set_ignore_Tentities(bool ignore) { ignoreTentities_ = ignore; }
  /// Whether the gaps of vertices are left to the vertex check: then the edge check records only
  /// the gaps of edges.
  bool get_report_gaps() const { return reportGaps_; }
  void set_report_gaps(bool report) { reportGaps_ = report; }

  /// Records the gap of the next entity that a check has made tolerant or widened.
  void record_next_entity_gap(double gap) { gaps_.push_back(gap); }
  /// In the order in which the check reported the entities.
  const std::vector<double>& recorded_gaps() const { return gaps_; }

 private:
  bool checkMaxGap_ = true;
  double maxGap_ = std::numeric_limits<double>::infinity();
  bool ignoreTentities_ = false;
  bool reportGaps_ = false;
  std::vector<double> gaps_;
};

/// Replaces the edge, its coedges and its vertices by tolerant ones, gives the coedges of faces
/// pcurves, and measures the tolerances. A tolerant edge is only measured again, and stands for
/// itself. Fails with TOL_GAP_TOO_LARGE, changing nothing, for a plain edge whose gap is beyond
/// `tolerable_gap`.
outcome replace_edge_with_tedge(EDGE* edge, TEDGE*& tedge, const tolerize_options& options = {});
/// The replacement itself, for a caller that has measured the gap and runs it in an API block of
/// its own: raises the kernel error instead, leaving the undoing to that block.
void replace_edge_with_tedge_internal(EDGE* edge, double gap, TEDGE*& tedge,
                                      const tolerize_options& options = {});
inline outcome api_replace_edge_with_tedge(EDGE* edge, TEDGE*& tedge) {
  return replace_edge_with_tedge(edge, tedge);
}
/// Likewise for a vertex alone, which stays where it is.
outcome api_replace_vertex_with_tvertex(VERTEX* vertex, TVERTEX*& tvertex);

/// Sets a tolerant edge's tolerance to the largest gap between its curve and its faces,
/// and measures its tolerant vertices again. Nothing for a plain edge, and no change of the
/// tolerance when the gap is beyond `tolerable_gap`.
void update_edge_tolerance(EDGE* edge);
/// Sets a tolerant vertex's tolerance to its largest gap, and to no less than that of its edges.
/// Nothing for a plain vertex, and no change when that is beyond `tolerable_gap`.
void update_vertex_tolerance(VERTEX* vertex);
/// Both, for the edges and vertices of any entity.
void update_tolerance(ENTITY* entity);

/// Leaves the edge or the vertex able to stand for its gaps: replaced when it is plain and has any,
/// measured again when it is tolerant. Neither moves, and a gap beyond `tolerable_gap` stays
/// uncovered. Returns what is then in its place.
EDGE* cover_gaps(EDGE& edge);
VERTEX* cover_gaps(VERTEX& vertex);

/// An entity that keeps a gap that no tolerance within the limit can cover.
struct uncovered_gap {
  ENTITY* entity = nullptr;
  double gap = 0;
};

/// What a check of gaps found. Entry i of `replacements` stands for entry i of `found`: it is the
/// entity itself when that was only widened, moved or could not be replaced. The entities in
/// `too_large` are in neither list.
struct gap_report {
  ENTITY_LIST found, replacements;
  ENTITY* worst = nullptr;
  double worst_error = 0;
  std::vector<uncovered_gap> too_large;

  /// Does nothing when either is there already, but for an entity that stood for itself: its
  /// replacement then takes its place.
  void add(ENTITY* entity, ENTITY* replacement);
  /// Does nothing when the entity is there already.
  void add_too_large(ENTITY* entity, double gap);
};

/// Whether a check of gaps only lists, or mends too.
enum class gap_action { list, tolerize };

/// Makes a tolerant edge in place of a plain one whose gap is known, in an API block of its own.
/// Fails, changing nothing, where the kernel's own replacement would raise an error.
using edge_replacer = std::function<outcome(EDGE& edge, double gap, TEDGE*& tedge)>;
/// The kernel's own: in a nested API block, with `tolerize_options_for_gap`.
outcome replace_measured_edge(EDGE& edge, double gap, TEDGE*& tedge);

/// One step of `check_edge_error`, for an edge whose `calculate_edge_error` is known.
void settle_edge_error(EDGE* edge, double error, gap_report& report,
                       gap_action action = gap_action::tolerize, double limit = ZEQresabs,
                       const teo_data& data = {});
/// Finds the edges that lie further from their faces than both `limit` and their own tolerance. To
/// tolerize, a plain one is replaced, and reported with its replaced vertices after it; a tolerant
/// one is widened; one whose gap is beyond `data`'s limit is left as it is, in `too_large`, even
/// where its own tolerance covers it. A tolerant edge whose tolerance claims more than its gap
/// needs is tightened to it, and reported. Adds to `report`.
void check_edge_error(const ENTITY_LIST& edges, gap_report& report,
                      gap_action action = gap_action::tolerize, double limit = ZEQresabs,
                      const teo_data& data = {});

/// `settle_edge_error` and `check_edge_error` as they tolerize, for a pass that also keeps account
/// in `data` and in the current API block's problems list. Tolerant edges are left as they are when
/// `data` ignores them; a widened edge's faces forget their boxes. A replaced edge is reported with
/// the vertices at both of its ends, each with its replacement or as itself. The gap of each entity
/// reported is recorded in `data`, that of a vertex as it was before, and only while `data` does
/// not leave vertices to their own check. An edge whose gap cannot be measured, is too large, or
/// whose replacement fails is a problem; the check goes on with the next, and a failed replacement
/// stands for itself. A replacer may trap its own error: it then lists the problem itself and makes
/// nothing.
void tolerize_edge_error(EDGE* edge, double error, gap_report& report, double limit, teo_data& data,
                         const edge_replacer& replace = replace_measured_edge);
void tolerize_edge_errors(const ENTITY_LIST& edges, gap_report& report, double limit,
                          teo_data& data);
/// The problem that an edge is whose gap no tolerance may cover.
error_info gap_too_large_info(EDGE* edge);

/// Likewise for vertices and the ends of their edges. To tolerize, a vertex first moves to where
/// those ends meet, when that is enough or much closer, whatever tolerance it has.
void check_vertex_error(const ENTITY_LIST& vertices, gap_report& report,
                        gap_action action = gap_action::tolerize, double limit = ZEQresabs,
                        const teo_data& data = {});
/// The same in an API block, for the edges or the vertices of any entities.
outcome api_check_edge_errors(const ENTITY_LIST& entities, gap_report& report,
                              gap_action action = gap_action::tolerize, double limit = ZEQresabs,
                              const teo_data& data = {});
outcome api_check_vertex_errors(const ENTITY_LIST& entities, gap_report& report,
                                gap_action action = gap_action::tolerize, double limit = ZEQresabs,
                                const teo_data& data = {});
