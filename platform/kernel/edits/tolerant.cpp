#include "kernel/edits/tolerant.h"

#include <algorithm>

#include "kernel/attributes/attrib.h"
#include "kernel/edits/surgery.h"
#include "kernel/queries/gaps.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"

namespace {

/// Gaps are found by sampling, which may just miss the largest.
constexpr double kGapMargin = 1.05;
constexpr double kFinestPcurveFit = 10 * ZEQresabs;

double toleranceFor(double gap) { return std::max(kGapMargin * gap, ZEQresabs); }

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
  const std::vector<EDGE*> edges = edges_ending_at(vertex, edgesAt(vertex, known));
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

  for (VERTEX* vertex : verticesOf(made)) makeTolerant(*vertex, made);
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

using gap_check = void (*)(const ENTITY_LIST&, gap_report&, gap_action, double);

/// Runs `check` in an API block on what `query` finds below `entities`. `report` gains the
/// findings only when the block succeeds.
template <class T>
outcome checkAllBelow(const ENTITY_LIST& entities, std::vector<T*> (*query)(const ENTITY*),
                      gap_check check, gap_report& report, gap_action action, double limit) {
  gap_report extended = report;
  const outcome result =
      apiBlock([&] { check(allBelow<T>(entities, query), extended, action, limit); });
  if (result.ok()) report = std::move(extended);
  return result;
}

}  // namespace

outcome replace_edge_with_tedge(EDGE* edge, TEDGE*& tedge, const tolerize_options& options) {
  return apiBlock([&] {
    if (required(edge).is_lost()) sys_error(API_LOST_ENTITY);
    update_edge_tolerance(edge);
    tedge = is_TEDGE(edge)
                ? as<TEDGE>(edge)
                : makeTolerant(*edge, calculate_edge_error(edge), options.pcurve_req_tol);
  });
}

outcome api_replace_vertex_with_tvertex(VERTEX* vertex, TVERTEX*& tvertex) {
  return apiBlock([&] {
    if (required(vertex).is_lost()) sys_error(API_LOST_ENTITY);
    TVERTEX* made = makeTolerant(*vertex);
    update_vertex_tolerance(made);
    tvertex = made;
  });
}

void update_edge_tolerance(EDGE* edge) {
  auto* tolerant = as<TEDGE>(edge);
  if (!tolerant) return;
  tolerant->set_tolerance(toleranceFor(calculate_edge_error(edge)));
  updateEnds(*edge);
}

void update_vertex_tolerance(VERTEX* vertex) {
  if (auto* tolerant = as<TVERTEX>(vertex)) {
    double tolerance = toleranceFor(calculate_vertex_error(vertex));
    for (const EDGE* edge : edgesOf(vertex)) tolerance = std::max(tolerance, edge->get_tolerance());
    tolerant->set_tolerance(tolerance);
  }
}

void update_tolerance(ENTITY* entity) {
  if (!is_VERTEX(entity)) {
    for (EDGE* edge : edgesOf(entity)) {
      if (auto* tolerant = as<TEDGE>(edge)) {
        tolerant->set_tolerance(toleranceFor(calculate_edge_error(edge)));
      }
    }
  }
  for (VERTEX* vertex : verticesOf(entity)) update_vertex_tolerance(vertex);
}

EDGE* cover_gaps(EDGE& edge) {
  update_edge_tolerance(&edge);
  EDGE* result = &edge;
  if (!is_TEDGE(&edge)) {
    const double error = calculate_edge_error(&edge);
    if (error > ZEQresabs) result = makeTolerant(edge, error, -1);
  }
  for (VERTEX* vertex : verticesOf(result)) cover_gaps(*vertex);
  return result;
}

VERTEX* cover_gaps(VERTEX& vertex) {
  if (!is_TVERTEX(&vertex) && vertexGap(vertex) <= ZEQresabs) return &vertex;
  TVERTEX* tolerant = makeTolerant(vertex);
  update_vertex_tolerance(tolerant);
  return tolerant;
}

void gap_report::add(ENTITY* entity, ENTITY* replacement) {
  if (found.contains(entity) || replacements.contains(replacement)) return;
  found.add(entity);
  replacements.add(replacement);
}

void settle_edge_error(EDGE* edge, double error, gap_report& report, gap_action action,
                       double limit) {
  if (error <= std::max(limit, required(edge).get_tolerance())) return;
  noteError(report, edge, error);
  if (action == gap_action::list) return report.add(edge, edge);
  auto* tolerant = as<TEDGE>(edge);
  if (!tolerant) return replaceAndReport(*edge, error, report);
  tolerant->set_tolerance(toleranceFor(error));
  updateEnds(*edge);
  report.add(edge, edge);
}

void check_edge_error(const ENTITY_LIST& edges, gap_report& report, gap_action action,
                      double limit) {
  for (ENTITY* entity : edges) {
    EDGE* edge = as<EDGE>(entity);
    if (!edge || edge->is_lost()) continue;
    settle_edge_error(edge, calculate_edge_error(edge), report, action, limit);
  }
}

void check_vertex_error(const ENTITY_LIST& vertices, gap_report& report, gap_action action,
                        double limit) {
  for (ENTITY* entity : vertices) {
    VERTEX* vertex = as<VERTEX>(entity);
    if (!vertex || vertex->is_lost()) continue;
    const double error = calculate_vertex_error(vertex);
    if (error <= std::max(limit, vertex->get_tolerance())) continue;
    noteError(report, vertex, error);
    VERTEX* replacement = vertex;
    if (action == gap_action::tolerize) {
      replacement = makeTolerant(*vertex);
      update_vertex_tolerance(replacement);
    }
    report.add(vertex, replacement);
  }
}

outcome api_check_edge_errors(const ENTITY_LIST& entities, gap_report& report, gap_action action,
                              double limit) {
  return checkAllBelow<EDGE>(entities, edgesOf, check_edge_error, report, action, limit);
}

outcome api_check_vertex_errors(const ENTITY_LIST& entities, gap_report& report, gap_action action,
                                double limit) {
  return checkAllBelow<VERTEX>(entities, verticesOf, check_vertex_error, report, action, limit);
}
