/*
 * Finds where two edges meet and states the results in the edges' own parameters. Both entry
 * points start from `intersectEdges`, which intersects the curves, converts the parameters and
 * sorts. `edge_entity_rel` then replaces the records near each vertex of the other edge with a
 * single one.
 */
#include "kernel/queries/edge_intersection.h"

#include <algorithm>

#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/edge.h"

namespace {

double edgeParam(const EDGE& edge, double curveParam) {
  return edge.sense() == FORWARD ? curveParam : -curveParam;
}

double toleranceOf(const EDGE& a, const EDGE& b) {
  return std::max({ZEQresabs, a.get_tolerance(), b.get_tolerance()});
}

std::vector<curve_curve_int> intersectEdges(const EDGE& first, const EDGE& second) {
  if (!first.geometry() || !second.geometry()) return {};
  std::vector<curve_curve_int> found =
      int_cur_cur(first.geometry()->equation(), first.curve_range(), second.geometry()->equation(),
                  second.curve_range(), toleranceOf(first, second));
  for (curve_curve_int& point : found) {
    point.param1 = edgeParam(first, point.param1);
    point.param2 = edgeParam(second, point.param2);
  }
  // Negating the parameters of a reversed edge turns their order round: 2 and 5 become -2 and -5.
  std::ranges::sort(found, {}, &curve_curve_int::param1);
  return found;
}

/// Where `edge` passes the vertex, puts one record in place of those that lie within it.
void snapToVertex(const EDGE& edge, const VERTEX* vertex, double vertexParam, double edgeTol,
                  std::vector<curve_curve_int>& records) {
  if (!vertex || !vertex->geometry()) return;
  const ZEQposition& at = vertex->position();
  const double tol = std::max(edgeTol, vertex->get_tolerance());
  const curve_foot foot = edge.geometry()->equation().closest_point(at, edge.curve_range());
  if (!same_point(foot.position, at, tol)) return;
  // A record within `tol` of the foot can be up to twice that from the vertex, as the foot itself
  // may be `tol` away.
  std::erase_if(records,
                [&](const curve_curve_int& r) { return same_point(r.int_point, at, 2 * tol); });
  records.push_back({foot.position, edgeParam(edge, foot.param), vertexParam, cur_cur_at_vertex});
}

}  // namespace

outcome api_intersect_curves(const EDGE* first, const EDGE* second,
                             std::vector<curve_curve_int>& found) {
  return errorTrap([&] { found = intersectEdges(required(first), required(second)); });
}

edge_entity_rel::edge_entity_rel(const EDGE& edge, const EDGE& other)
    : records(intersectEdges(edge, other)) {
  if (!edge.geometry() || !other.geometry()) return;
  // Read before the snapping, which may erase a coincident record.
  overlapping = std::ranges::count(records, cur_cur_coincident, &curve_curve_int::kind) > 0;
  const double tol = toleranceOf(edge, other);
  snapToVertex(edge, other.end(), other.end_param(), tol, records);
  // When both ends are one vertex, this call erases the record that the call before it added, so
  // one remains, with the start parameter.
  snapToVertex(edge, other.start(), other.start_param(), tol, records);
  // The vertex records were appended at the back, out of order.
  std::ranges::sort(records, {}, &curve_curve_int::param1);
}
