/*
 * Finds the edges of a wire that meet away from a shared vertex. The check boxes the edges that
 * have a curve, sorts them along one axis and sends pairs with overlapping boxes to `edgesCross`.
 * That walks the first edge piece by piece, starts `meetingNear` in the middle of each piece near
 * the second edge, and discards meetings that `atSharedVertex` accounts for.
 */
#include "kernel/checks/check_wire.h"

#include <algorithm>

#include "kernel/queries/boxes.h"
#include "kernel/queries/coedge_curve.h"

namespace {

struct BoxedEdge {
  const EDGE* edge;
  ZEQbox box;
};

bool atSharedVertex(const ZEQposition& p, const EDGE& a, const EDGE& b) {
  // Edges that leave a vertex tangentially stay together for a while.
  const double together = 0.05 * std::min(a.length(), b.length());
  for (const VERTEX* vertex : {a.start(), a.end()}) {
    if (vertex != b.start() && vertex != b.end()) continue;
    // For edges 10 and 40 long, a meeting within 0.5 of the shared vertex is ignored, or within
    // twice the vertex's tolerance if that is larger.
    if (same_point(p, vertex->position(), std::max(together, 2 * vertex->get_tolerance())))
      return true;
  }
  return false;
}

/// Slides along `a` from `t` towards where it comes closest to `b`; gives the point if they meet.
std::optional<ZEQposition> meetingNear(const coedge_curve& a, const coedge_curve& b, double t) {
  for (int i = 0; i < 12; ++i) {
    ZEQvector derivative;
    const ZEQposition p = a.position(t, derivative);
    const ZEQvector apart = p - b.closest_point(p).position;
    if (apart.is_zero()) return p;
    // Newton's step on the distance: where it is 3 and shrinks by 2 per unit of t, the dot product
    // is -6 and t grows by 9 / 6 = 1.5.
    const double next = a.range().clamp(t - apart.len_sq() / dot(apart, derivative));
    if (!std::isfinite(next) || next == t) break;
    t = next;
  }
  return {};
}

bool edgesCross(const EDGE& first, const BoxedEdge& second) {
  const coedge_curve a(*first.coedge()), b(*second.edge->coedge());
  const std::vector<double> params = subdivided(a.spans(a.range()), 2, 4);
  for (size_t i = 0; i + 1 < params.size(); ++i) {
    const ZEQposition from = a.position(params[i]), to = a.position(params[i + 1]);
    // The box holds just the two ends of the piece, so the chord's length is added as a margin for
    // the curve's bulge.
    if (!second.box.overlaps(ZEQbox(from, to), distance(from, to))) continue;
    const auto meeting = meetingNear(a, b, (params[i] + params[i + 1]) / 2);
    if (meeting && !atSharedVertex(*meeting, first, *second.edge)) return true;
  }
  return false;
}

}  // namespace

void check_wire_crossings(const WIRE& wire, insanity_list& problems) {
  std::vector<BoxedEdge> edges;
  ZEQbox all;
  for (const EDGE* edge : edgesOf(&wire)) {
    if (!has_curve(edge)) continue;
    edges.push_back({edge, get_edge_box(edge).widened(ZEQresabs)});
    all |= edges.back().box;
  }
  // A sweep along the wire's longest extent keeps far edges from being compared.
  const int axis = std::ranges::max({0, 1, 2}, {}, [&](int i) { return all.diagonal()[i]; });
  std::ranges::stable_sort(edges, {}, [&](const BoxedEdge& e) { return e.box.low()[axis]; });
  for (auto a = edges.begin(); a != edges.end(); ++a) {
    // The edges are sorted by the low ends of their boxes, so the first that starts beyond the
    // high end of `a` rules out the rest.
    for (auto b = a + 1; b != edges.end() && b->box.low()[axis] <= a->box.high()[axis]; ++b) {
      if (!a->box.overlaps(b->box) || !edgesCross(*a->edge, *b)) continue;
      problems.add(a->edge, WIRE_EDGES_CROSS);
      problems.add(b->edge, WIRE_EDGES_CROSS);
    }
  }
}
