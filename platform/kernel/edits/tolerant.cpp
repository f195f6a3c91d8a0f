#include "kernel/edits/tolerant.h"

#include <algorithm>

#include "kernel/attributes/attrib.h"
#include "kernel/edits/surgery.h"
#include "kernel/edits/tolerant_geometry.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/pcurve.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/gap_limit.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/remembered_gaps.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"
#include "kernel/state/problems.h"
#include "spline/fit.h"

namespace {

/// Gaps are found by sampling, which may just miss the largest.
constexpr double kGapMargin = 1.05;
constexpr double kFinestPcurveFit = 10 * ZEQresabs;

/// A covered gap this small, as sources commonly declare, is not worth projecting pcurves afresh
/// for: it is covered as it is.
constexpr double kNotWorthRenewing = 10 * ZEQresabs;

/// A vertex moves to where the ends of its edges' curves meet only when they meet at least this
/// much more closely than they come to the vertex; otherwise it stays where its source placed it.
/// Half is what they always do when the vertex lies at one of them.
constexpr double kCloserMeeting = 0.25;

double toleranceFor(double gap) { return std::max(kGapMargin * gap, ZEQresabs); }

/// Whether a tolerance may cover the gap at the entity.
bool coverable(const ENTITY* entity, double gap) { return within_tolerable_gap(entity, gap); }

double farthestFrom(const ZEQposition& p, const std::vector<ZEQposition>& points) {
  double farthest = 0;
  for (const ZEQposition& q : points) farthest = std::max(farthest, distance(p, q));
  return farthest;
}

/// Of the points' centroid and the middle of their two farthest apart, the one nearer to all.
ZEQposition meetingPoint(const std::vector<ZEQposition>& points) {
  ZEQvector sum;
  std::pair<ZEQposition, ZEQposition> widest{points.front(), points.front()};
  for (const ZEQposition& p : points) {
    sum += p - points.front();
    for (const ZEQposition& q : points) {
      if (distance(p, q) > distance(widest.first, widest.second)) widest = {p, q};
    }
  }
  const ZEQposition centroid = points.front() + sum / static_cast<double>(points.size());
  const ZEQposition middle = widest.first + (widest.second - widest.first) / 2;
  return farthestFrom(middle, points) < farthestFrom(centroid, points) ? middle : centroid;
}

/// The ends of the vertex's edges' curves there; none when an edge there has no curve to end.
std::vector<ZEQposition> curveEndsAt(const VERTEX& vertex) {
  std::vector<ZEQposition> ends;
  for (const EDGE* edge : edgesOf(&vertex)) {
    if (!has_curve(edge) || !edge->param_range().finite()) return {};
    if (edge->start() == &vertex) ends.push_back(edge->start_pos());
    if (edge->end() == &vertex) ends.push_back(edge->end_pos());
  }
  return ends;
}

/// Moves the vertex to where the ends of its edges' curves meet, when they meet within what a
/// tolerance may cover there and much more closely than they come to the vertex. Returns whether
/// it moved.
bool moveToWhereCurvesMeet(VERTEX& vertex) {
  if (!vertex.geometry()) return false;
  const std::vector<ZEQposition> ends = curveEndsAt(vertex);
  if (ends.empty()) return false;
  const double gap = farthestFrom(vertex.position(), ends);
  if (!(gap > ZEQresabs)) return false;
  const ZEQposition meeting = meetingPoint(ends);
  const double spread = farthestFrom(meeting, ends);
  if (!(spread < kCloserMeeting * gap) || !coverable(&vertex, spread)) return false;
  vertex.set_geometry(new APOINT(meeting));
  return true;
}

/// The edges at the vertex, with `known` even where the vertex does not lead to it.
std::vector<EDGE*> edgesAt(const VERTEX& vertex, EDGE* known) {
  ENTITY_LIST edges(edgesOf(&vertex));
  if (known && !edges.contains(known)) edges.add_all(fanAt(vertex, *known));
  return edges.to_vector<EDGE>();
}

TVERTEX* makeTolerant(VERTEX& vertex, EDGE* known = nullptr) {
  if (auto* already = as<TVERTEX>(&vertex)) return already;
  auto* made = new TVERTEX(vertex.geometry());
  // The fans of a damaged body may miss an edge that ends here, which would keep the lost vertex.
  const std::vector<EDGE*> edges = edges_ending_near(vertex, edgesAt(vertex, known));
  move_ends(edges, vertex, *made);
  std::vector<EDGE*> listedFirst = vertex.edges();
  listedFirst.insert(listedFirst.end(), edges.begin(), edges.end());
  set_fans(*made, listedFirst);
  move_attribs(&vertex, made);
  vertex.lose();
  return made;
}

/// Measures the vertices of an edge whose tolerance has changed.
void updateEnds(const EDGE& edge) {
  update_vertex_tolerance(edge.start());
  if (!edge.closed()) update_vertex_tolerance(edge.end());
}

/// The parameters at which the B-spline has a distinct knot, its ends included, and whether it is
/// curvature-continuous at every inner one.
std::pair<std::vector<double>, bool> distinctKnots(bs2_curve_view bs) {
  const ZEQinterval range = bs2_curve_range(bs);
  const int degree = bs2_curve_degree(bs);
  std::vector<double> params{range.start_pt()};
  bool smooth = true;
  int multiplicity = 0;
  for (const double knot : bs2_curve_knots(bs)) {
    if (!(knot > range.start_pt() + ZEQresnor && knot < range.end_pt() - ZEQresnor)) continue;
    if (knot - params.back() > ZEQresnor) {
      params.push_back(knot);
      multiplicity = 0;
    }
    smooth = smooth && degree - ++multiplicity >= 2;
  }
  params.push_back(range.end_pt());
  return {params, smooth};
}

/// The C2 cubic through the points that the B-spline has at its distinct knots, with its end
/// derivatives; null unless its image on `on` keeps within `tol` of the old one's throughout.
bs2_curve curvatureContinuous(bs2_curve_view bs, const ZEQpar_vec& offset, const surface& on,
                              const std::vector<double>& params, double tol) {
  std::vector<bspline::Vec> points;
  for (const double t : params) {
    const ZEQpar_pos uv = bs2_curve_position(t, bs);
    points.push_back({uv.u, uv.v, 0});
  }
  const ZEQpar_vec start = bs2_curve_deriv(params.front(), bs, evaluate_curve_above),
                   end = bs2_curve_deriv(params.back(), bs, evaluate_curve_below);
  bs2_curve smooth = bs2_curve_new(bspline::interpolate(
      points, params, bspline::Vec{start.du, start.dv, 0}, bspline::Vec{end.du, end.dv, 0}));
  if (!smooth) return nullptr;
  // Between the knots, where the two may part.
  constexpr int kReadingsPerSpan = 8;
  for (size_t i = 0; i + 1 < params.size(); ++i) {
    for (int k = 1; k < kReadingsPerSpan; ++k) {
      const double t = params[i] + (params[i + 1] - params[i]) * k / kReadingsPerSpan;
      if (distance(on.eval_position(bs2_curve_position(t, bs) + offset),
                   on.eval_position(bs2_curve_position(t, smooth) + offset)) > tol) {
        bs2_curve_delete(smooth);
        return nullptr;
      }
    }
  }
  return smooth;
}

/// Gives the coedge of a new tolerant edge a curvature-continuous pcurve in place of one that is
/// only tangent-continuous, where one through the same points keeps within `tol` of it and within
/// the edge's tolerance of the edge. Where none does, the pcurve stays, and the replaced `edge`
/// gets a warning: curves that only meet tangentially, such as a polyline, have no such pcurve near
/// them.
void makePCurveCurvatureContinuous(COEDGE& coedge, double tol, EDGE& edge) {
  PCURVE* made = coedge.geometry();
  if (!made || made->equation().undefined()) return;
  const pcurve old = made->equation();
  const auto [params, smooth] = distinctKnots(old.cur());
  if (smooth) return;
  if (bs2_curve replacement =
          curvatureContinuous(old.cur(), old.offset(), old.surf(), params, tol)) {
    made->equation_for_update().set_cur(replacement);
    if (calculate_coedge_error(&coedge) <= coedge.edge()->get_tolerance()) return;
    made->set_def(old);
  }
  sys_warning(API_BAD_GEOMETRY, &edge,
              "a pcurve cannot be made curvature-continuous within its fit");
}

/// The lost edge keeps its old vertices, for callers that report what became of them.
TEDGE* makeTolerant(EDGE& edge, double error, const tolerize_options& options = {}) {
  const ZEQinterval range = edge.param_range();
  auto* made = new TEDGE(edge.start(), edge.end(), edge.geometry(), edge.sense());
  if (edge.geometry()) made->set_param_range(range);
  made->set_tolerance(toleranceFor(error));
  for (VERTEX* vertex : verticesOf(&edge)) {
    std::vector<EDGE*> listed = vertex->edges();
    std::ranges::replace(listed, &edge, static_cast<EDGE*>(made));
    vertex->set_edge(nullptr);
    for (EDGE* entry : listed) vertex->add_edge(entry);
  }
  adopt_coedges(*made, coedgesOf(edge).to_vector());
  move_attribs(&edge, made);
  edge.lose();

  for (VERTEX* vertex : verticesOf(made)) {
    moveToWhereCurvesMeet(*vertex);
    makeTolerant(*vertex, made);
  }
  const double pcurveTol = options.get_pcurve_req_tol();
  const double fit =
      std::min(pcurveTol > 0 ? pcurveTol : ZEQresfit, std::max(error, kFinestPcurveFit));
  for (COEDGE* coedge : coedgesOf(*made)) {
    ensure_pcurve(*coedge, fit);
    if (options.get_make_C2_pcurves()) makePCurveCurvatureContinuous(*coedge, fit, edge);
  }
  updateEnds(*made);
  return made;
}

double vertexGap(const VERTEX& vertex) {
  double gap = calculate_vertex_error(&vertex);
  for (const EDGE* edge : edgesOf(&vertex)) gap = std::max(gap, edge->get_tolerance() / kGapMargin);
  return gap;
}

void noteError(gap_report& report, ENTITY* entity, double error) {
  if (error <= report.worst_error) return;
  report.worst = entity;
  report.worst_error = error;
}

TVERTEX* makeCovering(VERTEX& vertex) {
  TVERTEX* tolerant = makeTolerant(vertex);
  update_vertex_tolerance(tolerant);
  return tolerant;
}

/// Answers the edge's gap after each pcurve that strays from it has been projected afresh, where
/// that brings the edge nearer its face.
double afterRenewingStrayPcurves(EDGE& edge, double error) {
  bool renewed = false;
  for (COEDGE* coedge : coedgesOf(edge)) renewed = renew_stray_pcurve(coedge) || renewed;
  return renewed ? remembered_edge_error(&edge) : error;
}

/// Reports the entity, and records its gap in the pass's account when it is new to the report.
void reportWithGap(gap_report& report, ENTITY* entity, ENTITY* replacement, double gap,
                   teo_data* pass) {
  const int before = report.found.count();
  report.add(entity, replacement);
  if (pass && report.found.count() > before) pass->record_next_entity_gap(gap);
}

void replaceAndReport(EDGE& edge, double error, gap_report& report, const edge_replacer& replace,
                      teo_data* pass) {
  VERTEX *const start = edge.start(), *const end = edge.end();
  teo_data* const vertexPass = pass && !pass->get_report_gaps() ? pass : nullptr;
  const double startGap = vertexPass ? calculate_vertex_error(start) : 0;
  const double endGap = vertexPass && end != start ? calculate_vertex_error(end) : startGap;
  TEDGE* made = nullptr;
  const outcome replaced = replace(edge, error, made);
  // A replacer that traps its own error has listed it already, and made nothing.
  if (!replaced.ok() && pass)
    add_problem_to_current_problems_list(prepare_ent_error_info(replaced, &edge));
  const bool isReplaced = replaced.ok() && made;
  reportWithGap(report, &edge, isReplaced ? made : &edge, error, pass);
  // A pass accounts for the vertices at both ends, those that stand for themselves included.
  VERTEX* const newStart = isReplaced ? made->start() : start;
  VERTEX* const newEnd = isReplaced ? made->end() : end;
  if (pass || newStart != start) reportWithGap(report, start, newStart, startGap, vertexPass);
  if (end != start && (pass || newEnd != end))
    reportWithGap(report, end, newEnd, endGap, vertexPass);
}

/// Whether the edge's tolerance claims more than its gap needs.
bool claimsMore(const EDGE& edge, double error) {
  return edge.get_tolerance() > kGapMargin * toleranceFor(error);
}

/// Sets a tolerant edge whose tolerance claims more than its gap needs to what the gap needs, with
/// its ends. It stays in its place, and no box holds less.
void tighten(EDGE& edge, double error) {
  auto* tolerant = as<TEDGE>(&edge);
  if (!tolerant || !claimsMore(edge, error)) return;
  tolerant->set_tolerance(toleranceFor(error));
  updateEnds(edge);
}

/// Lists an edge whose gap lies beyond both the limit and its tolerance; changes nothing.
void listEdgeGap(EDGE* edge, double error, double limit, bool covered, gap_report& report) {
  if (error <= limit || covered) return;
  noteError(report, edge, error);
  report.add(edge, edge);
}

/// A gap that the edge's own tolerance covers, and may cover, once its stray pcurves are renewed:
/// the tolerance is tightened to what the gap left needs.
void tightenAfterRenewal(EDGE& edge, double error, double renewed, gap_report& report,
                         teo_data* pass) {
  if (renewed < error) reportWithGap(report, &edge, &edge, renewed, pass);
  tighten(edge, renewed);
}

/// Covers a gap that the edge's tolerance does not, by a wider tolerance or a tolerant edge, where
/// the limit allows; a gap that no tolerance may cover stays, and is reported as too large.
void coverEdgeGap(EDGE& edge, double error, bool covered, double limit, const teo_data& data,
                  const edge_replacer& replace, gap_report& report, teo_data* pass) {
  if (!covered && error <= std::max(limit, edge.get_tolerance()))
    return reportWithGap(report, &edge, &edge, error, pass);
  if (covered || !data.covers(&edge, error)) {
    report.add_too_large(&edge, error);
    if (pass) add_problem_to_current_problems_list(gap_too_large_info(&edge));
    return;
  }
  auto* tolerant = as<TEDGE>(&edge);
  if (!tolerant) return replaceAndReport(edge, error, report, replace, pass);
  tolerant->set_tolerance(toleranceFor(error));
  updateEnds(edge);
  if (pass) reset_boxes(&edge);
  reportWithGap(report, &edge, &edge, error, pass);
}

/// What a source declares is a bound: a tolerance that claims more than the gap needs is
/// tightened to it, once a pcurve that alone makes the gap has been renewed. A gap still beyond
/// the limit stays, whatever the source declared.
void settleEdge(EDGE* edge, double error, gap_report& report, gap_action action, double limit,
                const teo_data& data, const edge_replacer& replace, teo_data* pass) {
  const bool covered = error <= required(edge).get_tolerance();
  if (action == gap_action::list) return listEdgeGap(edge, error, limit, covered, report);
  if (error <= limit) return tighten(*edge, error);
  if (covered && coverable(edge, error)) {
    // A tolerance that fits its gap was set by a measure after any renewal; a looser one is
    // tightened.
    if (!claimsMore(*edge, error)) return;
    if (error <= kNotWorthRenewing) return tighten(*edge, error);
  }
  const double renewed = afterRenewingStrayPcurves(*edge, error);
  if (covered && coverable(edge, renewed))
    return tightenAfterRenewal(*edge, error, renewed, report, pass);
  noteError(report, edge, error);
  coverEdgeGap(*edge, renewed, covered, limit, data, replace, report, pass);
}

/// A tolerant vertex whose tolerance covers its gap: what a source declared does not keep it from
/// where its curves meet, and is tightened to what the gap needs. Where that is beyond the limit,
/// the gap stays, as one that no tolerance may cover.
void settleCoveredVertex(VERTEX& vertex, double error, gap_report& report) {
  if (error > ZEQresabs) moveToWhereCurvesMeet(vertex);
  if (!coverable(&vertex, vertexGap(vertex))) {
    report.add_too_large(&vertex, calculate_vertex_error(&vertex));
    return;
  }
  update_vertex_tolerance(&vertex);
}

template <class T>
ENTITY_LIST allBelow(const ENTITY_LIST& entities, std::vector<T*> (*query)(const ENTITY*)) {
  ENTITY_LIST found;
  for (const ENTITY* entity : entities) found.add_all(query(entity));
  return found;
}

using gap_check = void (*)(const ENTITY_LIST&, gap_report&, gap_action, double, const teo_data&);

/// Runs `check` in an API block on what `query` finds below `entities`. `report` gains the
/// findings only when the block succeeds.
template <class T>
outcome checkAllBelow(const ENTITY_LIST& entities, std::vector<T*> (*query)(const ENTITY*),
                      gap_check check, gap_report& report, gap_action action, double limit,
                      const teo_data& data) {
  gap_report extended = report;
  const outcome result =
      apiBlock([&] { check(allBelow<T>(entities, query), extended, action, limit, data); });
  if (result.ok()) report = std::move(extended);
  return result;
}

}  // namespace

bool teo_data::covers(const ENTITY* entity, double gap) const {
  return !checkMaxGap_ || (gap <= maxGap_ && coverable(entity, gap));
}

tolerize_options tolerize_options_for_gap(double gap) {
  tolerize_options options;
  options.set_make_C2_pcurves(option_is_on("tqh_c2_pcurve"));
  double fit = -1.0;
  if (const option_header* header = find_option("tqh_pcurve_fit_tol"))
    fit = header->type() == double_option ? header->value() : 0.0;
  options.set_pcurve_req_tol(fit < -ZEQresmch ? gap : fit);
  return options;
}

outcome replace_edge_with_tedge(EDGE* edge, TEDGE*& tedge, const tolerize_options& options) {
  return apiBlock([&] {
    if (required(edge).is_lost()) sys_error(API_LOST_ENTITY);
    update_edge_tolerance(edge);
    if (auto* tolerant = as<TEDGE>(edge)) {
      tedge = tolerant;
      return;
    }
    const double error = remembered_edge_error(edge);
    if (!coverable(edge, error)) sys_error(TOL_GAP_TOO_LARGE);
    replace_edge_with_tedge_internal(edge, error, tedge, options);
  });
}

void replace_edge_with_tedge_internal(EDGE* edge, double gap, TEDGE*& tedge,
                                      const tolerize_options& options) {
  if (required(edge).is_lost()) sys_error(API_LOST_ENTITY);
  if (auto* tolerant = as<TEDGE>(edge)) {
    tedge = tolerant;
    return;
  }
  tedge = makeTolerant(*edge, gap, options);
}

outcome replace_measured_edge(EDGE& edge, double gap, TEDGE*& tedge) {
  return apiBlock(
      [&] { replace_edge_with_tedge_internal(&edge, gap, tedge, tolerize_options_for_gap(gap)); });
}

outcome api_replace_vertex_with_tvertex(VERTEX* vertex, TVERTEX*& tvertex) {
  return apiBlock([&] {
    if (required(vertex).is_lost()) sys_error(API_LOST_ENTITY);
    if (!coverable(vertex, vertexGap(*vertex))) sys_error(TOL_GAP_TOO_LARGE);
    TVERTEX* made = makeTolerant(*vertex);
    update_vertex_tolerance(made);
    tvertex = made;
  });
}

void update_edge_tolerance(EDGE* edge) {
  auto* tolerant = as<TEDGE>(edge);
  if (!tolerant) return;
  const double error = remembered_edge_error(edge);
  if (coverable(edge, error)) tolerant->set_tolerance(toleranceFor(error));
  updateEnds(*edge);
}

void update_vertex_tolerance(VERTEX* vertex) {
  auto* tolerant = as<TVERTEX>(vertex);
  if (!tolerant) return;
  double tolerance = toleranceFor(calculate_vertex_error(vertex));
  for (const EDGE* edge : edgesOf(vertex)) tolerance = std::max(tolerance, edge->get_tolerance());
  if (coverable(vertex, tolerance / kGapMargin)) tolerant->set_tolerance(tolerance);
}

void update_tolerance(ENTITY* entity) {
  if (!is_VERTEX(entity)) {
    for (EDGE* edge : edgesOf(entity)) {
      auto* tolerant = as<TEDGE>(edge);
      const double error = tolerant ? remembered_edge_error(edge) : 0;
      if (tolerant && coverable(edge, error)) tolerant->set_tolerance(toleranceFor(error));
    }
  }
  for (VERTEX* vertex : verticesOf(entity)) update_vertex_tolerance(vertex);
}

EDGE* cover_gaps(EDGE& edge) {
  update_edge_tolerance(&edge);
  EDGE* result = &edge;
  if (!is_TEDGE(&edge)) {
    const double error = remembered_edge_error(&edge);
    if (error > ZEQresabs && coverable(&edge, error)) result = makeTolerant(edge, error);
  }
  for (VERTEX* vertex : verticesOf(result)) cover_gaps(*vertex);
  return result;
}

VERTEX* cover_gaps(VERTEX& vertex) {
  const double gap = vertexGap(vertex);
  if ((!is_TVERTEX(&vertex) && gap <= ZEQresabs) || !coverable(&vertex, gap)) return &vertex;
  return makeCovering(vertex);
}

void gap_report::add(ENTITY* entity, ENTITY* replacement) {
  if (replacements.contains(replacement)) return;
  const int at = found.lookup(entity);
  if (at < 0) {
    found.add(entity);
    replacements.add(replacement);
  } else if (replacements[at] == entity) {
    // It stood for itself until now: its replacement takes its place.
    ENTITY_LIST renewed;
    for (int i = 0; i < replacements.count(); ++i)
      renewed.add(i == at ? replacement : replacements[i]);
    replacements = std::move(renewed);
  }
}

void gap_report::add_too_large(ENTITY* entity, double gap) {
  if (std::ranges::count(too_large, entity, &uncovered_gap::entity) == 0)
    too_large.push_back({entity, gap});
}

void settle_edge_error(EDGE* edge, double error, gap_report& report, gap_action action,
                       double limit, const teo_data& data) {
  settleEdge(edge, error, report, action, limit, data, replace_measured_edge, nullptr);
}

void check_edge_error(const ENTITY_LIST& edges, gap_report& report, gap_action action, double limit,
                      const teo_data& data) {
  for (ENTITY* entity : edges) {
    EDGE* edge = as<EDGE>(entity);
    if (!edge || edge->is_lost()) continue;
    settle_edge_error(edge, remembered_edge_error(edge), report, action, limit, data);
  }
}

void tolerize_edge_error(EDGE* edge, double error, gap_report& report, double limit, teo_data& data,
                         const edge_replacer& replace) {
  if (is_TEDGE(edge) && data.get_ignore_Tentities()) return;
  settleEdge(edge, error, report, gap_action::tolerize, limit, data, replace, &data);
}

void tolerize_edge_errors(const ENTITY_LIST& edges, gap_report& report, double limit,
                          teo_data& data) {
  for (ENTITY* entity : edges) {
    EDGE* edge = as<EDGE>(entity);
    if (!edge || edge->is_lost() || (is_TEDGE(edge) && data.get_ignore_Tentities())) continue;
    double error = 0;
    const outcome measured = errorTrap([&] { error = remembered_edge_error(edge); });
    if (!measured.ok()) {
      add_problem_to_current_problems_list(prepare_ent_error_info(measured, edge));
      continue;
    }
    tolerize_edge_error(edge, error, report, limit, data);
  }
}

error_info gap_too_large_info(EDGE* edge) {
  return prepare_ent_error_info(outcome(TOL_GAP_TOO_LARGE), edge);
}

void check_vertex_error(const ENTITY_LIST& vertices, gap_report& report, gap_action action,
                        double limit, const teo_data& data) {
  for (ENTITY* entity : vertices) {
    VERTEX* vertex = as<VERTEX>(entity);
    if (!vertex || vertex->is_lost()) continue;
    const double error = calculate_vertex_error(vertex);
    const bool covered = error <= std::max(limit, vertex->get_tolerance());
    if (action == gap_action::list) {
      if (covered) continue;
      noteError(report, vertex, error);
      report.add(vertex, vertex);
      continue;
    }
    if (covered && !is_TVERTEX(vertex)) continue;
    if (covered) {
      settleCoveredVertex(*vertex, error, report);
      continue;
    }
    noteError(report, vertex, error);
    if (moveToWhereCurvesMeet(*vertex) &&
        calculate_vertex_error(vertex) <= std::max(limit, vertex->get_tolerance())) {
      report.add(vertex, vertex);
      continue;
    }
    if (!data.covers(vertex, vertexGap(*vertex))) {
      report.add_too_large(vertex, calculate_vertex_error(vertex));
      continue;
    }
    report.add(vertex, makeCovering(*vertex));
  }
}

outcome api_check_edge_errors(const ENTITY_LIST& entities, gap_report& report, gap_action action,
                              double limit, const teo_data& data) {
  return checkAllBelow<EDGE>(entities, edgesOf, check_edge_error, report, action, limit, data);
}

outcome api_check_vertex_errors(const ENTITY_LIST& entities, gap_report& report, gap_action action,
                                double limit, const teo_data& data) {
  return checkAllBelow<VERTEX>(entities, verticesOf, check_vertex_error, report, action, limit,
                               data);
}
