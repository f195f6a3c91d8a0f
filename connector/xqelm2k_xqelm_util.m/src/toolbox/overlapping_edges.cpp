/*
 * Finds pairs of edges in a loop that run out and back along the same curve, and merges each pair
 * into one edge with two partner coedges. runOutAndBack first wants the vertices to meet
 * crosswise; curvesOverlap then compares the ends and the curves, by a separate test for lines,
 * arcs and splines. FixOverlappingEdges walks the pairs and runs mergeOverlapping in an apiBlock
 * for each match, after which neither edge is paired again.
 */
#include <algorithm>

#include "edge_surgery.h"
#include "kernel/edits/surgery.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_vertexutil.h"

namespace {

enum class Match { None, Same, Opposite };

struct Ends {
  ZEQposition start, end;
};

/// Ends that match both ways round, as those of closed curves do, do not match.
Match matchEnds(const Ends& a, const Ends& b, double tolerance) {
  const bool same = distance(a.start, b.start) < tolerance && distance(a.end, b.end) < tolerance;
  const bool opposite =
      distance(a.start, b.end) < tolerance && distance(a.end, b.start) < tolerance;
  // Edges from (0, 0, 0) to (5, 0, 0) and from (5, 0, 0) to (0, 0, 0) match only the other way
  // round, which gives Opposite.
  return same == opposite ? Match::None : same ? Match::Same : Match::Opposite;
}

Ends endsOf(bs3_curve_view bs) {
  const ZEQinterval range = bs3_curve_range(bs);
  return {bs3_curve_position(range.start_pt(), bs), bs3_curve_position(range.end_pt(), bs)};
}

// Compares the infinite lines only: equal or opposite directions, and no offset between them. How
// far the edges extend is settled by the end match in curvesOverlap.
bool linesOverlap(const straight& a, const straight& b) {
  return cross(a.direction, b.direction).len() <= ZEQresnor &&
         cross(a.root_point - b.root_point, a.direction).len() < ZEQresabs;
}

bool splinesOverlap(bs3_curve_view a, bs3_curve_view b, double tolerance) {
  const Match match = matchEnds(endsOf(a), endsOf(b), tolerance);
  if (match == Match::None) return false;
  // Reversing and bs3_curve_compat change the curves they are given, so both work on copies.
  const bs3_curve_ptr first(bs3_curve_copy(a)), second(bs3_curve_copy(b));
  if (match == Match::Opposite) bs3_curve_reverse(second.get());
  // Must come before the comparison: std::ranges::equal is false for lists of different length,
  // and points can be paired only once both splines are built alike.
  bs3_curve_compat(first.get(), second.get());
  return std::ranges::equal(
      bs3_curve_control_points(first.get()), bs3_curve_control_points(second.get()),
      [&](const ZEQposition& p, const ZEQposition& q) { return distance(p, q) < tolerance; });
}

bool arcsOverlap(const EDGE& first, const ellipse& a, const EDGE& second, const ellipse& b) {
  const bool sameShape = distance(a.centre, b.centre) < ZEQresabs &&
                         std::abs(a.major_axis.len() - b.major_axis.len()) < ZEQresabs &&
                         std::abs(a.radius_ratio - b.radius_ratio) < ZEQresabs;
  // Equal centre and radii still allow another plane, so the middle of the first arc must also lie
  // on the second curve.
  if (!sameShape || !b.test_point(first.mid_pos())) return false;

  // End tangents tell an arc from the rest of its ellipse. A quarter circle from (1, 0) to (0, 1)
  // has tangents (0, 1) and (-1, 0). The same quarter run back has (1, 0) and (0, -1), which are
  // -to1 and -from1. The other three quarters start at (0, 1) with (-1, 0), and so fail.
  const ZEQvector from1 = first.direction_at(first.start_param()),
                  to1 = first.direction_at(first.end_param());
  const ZEQvector from2 = second.direction_at(second.start_param()),
                  to2 = second.direction_at(second.end_param());
  const auto secondRuns = [&](const ZEQvector& from, const ZEQvector& to) {
    return parallel(from, from2, ZEQresabs) && parallel(to, to2, ZEQresabs);
  };
  return secondRuns(from1, to1) ? !secondRuns(to1, from1) : secondRuns(-to1, -from1);
}

double toleranceOf(const EDGE& edge) {
  return is_TEDGE(&edge) ? edge.get_tolerance() : 100 * ZEQresabs;
}
double toleranceOf(const VERTEX& vertex) {
  return is_TVERTEX(&vertex) ? vertex.get_tolerance() : ZEQresabs;
}

bool curvesOverlap(const EDGE& a, const EDGE& b) {
  const CURVE *first = a.geometry(), *second = b.geometry();
  // Equal identities mean curves of the same kind, which is why the casts of `second` below are
  // not tested for null.
  if (!first || !second || first->identity(2) != second->identity(2)) return false;
  // Two plain edges allow 200 * ZEQresabs, while two plain vertices in meet() allow only 2 *
  // ZEQresabs.
  const double tolerance = toleranceOf(a) + toleranceOf(b);
  if (matchEnds({a.start_pos(), a.end_pos()}, {b.start_pos(), b.end_pos()}, tolerance) ==
      Match::None)
    return false;
  if (const auto* line = as<STRAIGHT>(first))
    return linesOverlap(line->equation(), as<STRAIGHT>(second)->equation());
  if (const auto* arc = as<ELLIPSE>(first))
    return arcsOverlap(a, arc->equation(), b, as<ELLIPSE>(second)->equation());
  const auto* spline = as<INTCURVE>(first);
  return spline && splinesOverlap(spline->equation().cur(), as<INTCURVE>(second)->equation().cur(),
                                  tolerance);
}

bool meet(const VERTEX* a, const VERTEX* b) {
  return a && b && a->geometry() && b->geometry() &&
         distance(a->position(), b->position()) <= toleranceOf(*a) + toleranceOf(*b);
}

bool runOutAndBack(const COEDGE& out, const COEDGE& back) {
  return meet(out.start(), back.end()) && meet(out.end(), back.start()) &&
         curvesOverlap(*out.edge(), *back.edge());
}

}  // namespace

// Expects each edge to have a coedge without partner, with `out` running against `back`: the start
// of `out` is merged into the end of `back`, and the other way round.
void Qe_VertexUtil::mergeOverlapping(EDGE& absorbed, EDGE& kept) {
  COEDGE &out = *absorbed.coedge(), &back = *kept.coedge();
  // The edges around all four ends are gathered before anything moves, since the fans are rebuilt
  // from this list at the end.
  std::vector<EDGE*> around = edgesAtEither(out.start(), back.end());
  for (EDGE* edge : edgesAtEither(out.end(), back.start())) around.push_back(edge);
  const auto absorb = [&](VERTEX* from, VERTEX* to) {
    if (from == to) return;
    // The fans of a damaged body may miss an edge that ends at `from`.
    const std::vector<EDGE*> ending = edges_ending_at(*from, around);
    moveEdgeEnds(ending, *from, *to);
    around.insert(around.end(), ending.begin(), ending.end());
    lose_vertex(*from, around);
  };
  absorb(out.start(), back.end());
  absorb(out.end(), back.start());

  // The old pcurve goes before the coedge changes edge and sense; sg_add_pcurves_to_entity
  // supplies a new one once partners and fans are in place.
  out.set_geometry(nullptr);
  out.set_edge(&kept);
  out.set_sense(opposite(back.sense()));
  set_partner_ring(kept, {&back, &out});
  absorbed.lose();
  for (VERTEX* vertex : verticesOf(&kept)) set_fans(*vertex, around);
  sg_add_pcurves_to_entity(&out);

  // UpdateTolerance may put a tolerant vertex in place of a plain one, so the ends are asked of
  // `back` afresh instead of being kept in variables.
  UpdateTolerance(back.start());
  UpdateTolerance(back.end());
  update_edge_tolerance(&kept);
}

bool Qe_VertexUtil::FixOverlappingEdges(LOOP* loop) {
  std::vector<EDGE*> edges = edgesOf(loop);
  if (edges.size() < 3) return false;
  bool merged = false;
  for (auto first = edges.begin(); first != edges.end(); ++first) {
    // A merge nulls both entries. Testing *first in every round ends the inner loop once its edge
    // has been absorbed.
    for (auto second = first + 1; *first && second != edges.end(); ++second) {
      if (!*second || is_TEDGE(*first) != is_TEDGE(*second)) continue;
      const COEDGE &out = *(*first)->coedge(), &back = *(*second)->coedge();
      if (out.partner() || back.partner()) return false;
      bool overlap = false;
      errorTrap([&] { overlap = runOutAndBack(out, back); });
      // A merge that fails only skips this pair, and both edges remain open to later pairings.
      if (!overlap || !apiBlock([&] { mergeOverlapping(**first, **second); }).ok()) continue;
      *first = *second = nullptr;
      merged = true;
    }
  }
  return merged;
}
