#include "kernel/edits/tolerant.h"

#include <algorithm>

#include "kernel/attributes/attrib.h"
#include "kernel/edits/surgery.h"
#include "kernel/edits/tolerant_geometry.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/gap_limit.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/remembered_gaps.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"

namespace {

/// Gaps are found by sampling, which may just miss the largest.
constexpr double kGapMargin = 1.05;
constexpr double kFinestPcurveFit = 10 * ZEQresabs;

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

/// The lost edge keeps its old vertices, for callers that report what became of them.
TEDGE* makeTolerant(EDGE& edge, double error, double pcurveTol) {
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
  const double fit =
      std::min(pcurveTol > 0 ? pcurveTol : ZEQresfit, std::max(error, kFinestPcurveFit));
  for (COEDGE* coedge : coedgesOf(*made)) ensure_pcurve(*coedge, fit);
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

void replaceAndReport(EDGE& edge, double error, gap_report& report) {
  VERTEX *const start = edge.start(), *const end = edge.end();
  const option_header* fit = find_option("tqh_pcurve_fit_tol");
  TEDGE* made = nullptr;
  if (!apiBlock([&] { made = makeTolerant(edge, error, fit ? fit->value() : -1); }).ok()) {
    return report.add(&edge, &edge);
  }
  report.add(&edge, made);
  if (made->start() != start) report.add(start, made->start());
  if (made->end() != end) report.add(end, made->end());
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

/// Answers the edge's gap after each pcurve that strays from it has been projected afresh, where
/// that brings the edge nearer its face.
double afterRenewingStrayPcurves(EDGE& edge, double error) {
  bool renewed = false;
  for (COEDGE* coedge : coedgesOf(edge)) renewed = renew_stray_pcurve(coedge) || renewed;
  return renewed ? remembered_edge_error(&edge) : error;
}

}  // namespace

bool teo_data::covers(const ENTITY* entity, double gap) const {
  return !checkMaxGap_ || (gap <= maxGap_ && coverable(entity, gap));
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
    tedge = makeTolerant(*edge, error, options.pcurve_req_tol);
  });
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
    if (error > ZEQresabs && coverable(&edge, error)) result = makeTolerant(edge, error, -1);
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
  if (found.contains(entity) || replacements.contains(replacement)) return;
  found.add(entity);
  replacements.add(replacement);
}

void gap_report::add_too_large(ENTITY* entity, double gap) {
  if (std::ranges::count(too_large, entity, &uncovered_gap::entity) == 0)
    too_large.push_back({entity, gap});
}

void settle_edge_error(EDGE* edge, double error, gap_report& report, gap_action action,
                       double limit, const teo_data& data) {
  if (error <= limit) return;
  const bool covered = error <= required(edge).get_tolerance();
  // A gap that its tolerance covers stands, as the checker lets it; but where it is more than a
  // tolerance should have to cover, a pcurve that makes it is renewed.
  if (covered && coverable(edge, error)) return;
  if (action == gap_action::list) {
    if (!covered) {
      noteError(report, edge, error);
      report.add(edge, edge);
    }
    return;
  }
  const double renewed = afterRenewingStrayPcurves(*edge, error);
  if (covered) {
    if (renewed < error) report.add(edge, edge);
    return;
  }
  noteError(report, edge, error);
  error = renewed;
  if (error <= std::max(limit, edge->get_tolerance())) return report.add(edge, edge);
  if (!data.covers(edge, error)) return report.add_too_large(edge, error);
  auto* tolerant = as<TEDGE>(edge);
  if (!tolerant) return replaceAndReport(*edge, error, report);
  tolerant->set_tolerance(toleranceFor(error));
  updateEnds(*edge);
  report.add(edge, edge);
}

void check_edge_error(const ENTITY_LIST& edges, gap_report& report, gap_action action, double limit,
                      const teo_data& data) {
  for (ENTITY* entity : edges) {
    EDGE* edge = as<EDGE>(entity);
    if (!edge || edge->is_lost()) continue;
    settle_edge_error(edge, remembered_edge_error(edge), report, action, limit, data);
  }
}

void check_vertex_error(const ENTITY_LIST& vertices, gap_report& report, gap_action action,
                        double limit, const teo_data& data) {
  for (ENTITY* entity : vertices) {
    VERTEX* vertex = as<VERTEX>(entity);
    if (!vertex || vertex->is_lost()) continue;
    const double error = calculate_vertex_error(vertex);
    if (error <= std::max(limit, vertex->get_tolerance())) continue;
    noteError(report, vertex, error);
    if (action == gap_action::list) {
      report.add(vertex, vertex);
      continue;
    }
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
