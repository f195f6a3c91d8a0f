/*
 * Recognises a face that is a long, narrow, four-sided strip and closes it by giving its place to
 * the neighbour across one long side. IsThinStripFace judges shape, area and the distance between
 * the long sides; CollapseThinStripFace chooses the side that goes and checks the neighbours, and
 * collapse kills the face and leads the neighbour's loop along the three remaining sides. Those
 * then become tolerant edges, because they can lie a strip's width away from the surface that they
 * now bound.
 */
#include <algorithm>
#include <array>

#include "kernel/attributes/attrib.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/measure.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_edgeutl.h"

namespace {

/// The limits of a strip: its area and width in tolerances, and its length in widths.
constexpr double kLargestArea = 10, kLargestWidth = 20, kLeastSlenderness = 1000;
constexpr double kAreaAccuracy = 0.999;

/// The edges of a four-sided face in order: a long one, a short one, a long one, a short one.
using Sides = std::array<EDGE*, 4>;

bool longSidesAreStraight(const Sides& sides) {
  return is_STRAIGHT(sides[0]->geometry()) && is_STRAIGHT(sides[2]->geometry());
}

std::optional<Sides> sidesOf(const FACE* face) {
  const std::vector<EDGE*> e = edgesOf(face);
  if (e.size() != 4) return {};
  // A face may list a short side first; turning the list by one puts the straight pair at 0 and 2,
  // where the other functions expect the long sides.
  const Sides listed{e[0], e[1], e[2], e[3]}, turned{e[1], e[2], e[3], e[0]};
  return !longSidesAreStraight(listed) && longSidesAreStraight(turned) ? turned : listed;
}

// With a tolerance of 0.001, a strip 2 long and 0.0005 wide passes: 2 exceeds 0.5, 0.0005 is below
// 0.02, and its area of 0.001 is below the limit of 0.01 in IsThinStripFace. One of 20 by 0.005 is
// slender too, yet its area of 0.1 is too large.
bool isSlender(const Sides& sides, double tolerance) {
  const double width = std::max(sides[1]->length(), sides[3]->length());
  return std::min(sides[0]->length(), sides[2]->length()) > kLeastSlenderness * width &&
         width < kLargestWidth * tolerance;
}

bool runTogether(const EDGE& a, const EDGE& c, double tolerance) {
  const ZEQposition middle = a.mid_pos();
  if (distance(middle, c.geometry()->equation().point_perp(middle).position) > tolerance)
    return false;
  const EDGE &shorter = a.length() > c.length() ? c : a, &longer = &shorter == &a ? c : a;
  return calculate_curve_tolerance(shorter.geometry()->equation(), shorter.curve_range(),
                                   longer.geometry()->equation(),
                                   longer.curve_range()) <= tolerance;
}

/// Starts the sides at the long one that is to go: the one that borders no other strip, or else the
/// longer.
void startAtDoomedSide(Sides& sides, const FACE* face, double tolerance) {
  const bool firstOnStrip = IsThinStripFace(OtherFaceOfEdge(sides[0], face), tolerance);
  const bool thirdOnStrip = IsThinStripFace(OtherFaceOfEdge(sides[2], face), tolerance);
  if (firstOnStrip != thirdOnStrip ? firstOnStrip : sides[2]->length() > sides[0]->length()) {
    std::ranges::rotate(sides, sides.begin() + 2);
  }
}

bool neighboursAllowCollapse(const Sides& sides, const FACE* face) {
  const FACE* heir = OtherFaceOfEdge(sides[0], face);
  // Exactly two coedges mean that the side joins the strip to the heir and to nothing else. The
  // heir may not lie across another side as well, or its loops would meet that edge twice.
  return heir && coedgesOf(*sides[0]).count() == 2 &&
         std::all_of(sides.begin() + 1, sides.end(), [&](const EDGE* side) {
           const FACE* neighbour = OtherFaceOfEdge(side, face);
           return neighbour && neighbour != heir;
         });
}

/// Replaces `old` in its loop by coedges along `path`, which leads from its start to its end.
std::vector<COEDGE*> reroute(COEDGE& old, const std::vector<EDGE*>& path) {
  std::vector<COEDGE*> route;
  const VERTEX* at = old.start();
  for (EDGE* edge : path) {
    // A closed edge starts and ends at the same vertex, so `at` cannot tell its direction; it is
    // taken opposite to the coedge that already uses it.
    const REVBIT sense =
        edge->closed() ? opposite(edge->coedge()->sense()) : sense_of(edge->start() == at);
    route.push_back(is_TEDGE(edge) ? new TCOEDGE(edge, sense) : new COEDGE(edge, sense));
    at = route.back()->end();
  }
  move_attribs(&old, route.front());

  LOOP& loop = *old.loop();
  std::vector<COEDGE*> ring = coedgesOf(loop).to_vector();
  // The erase returns the place after `old`, so the route goes in exactly where it was and the
  // order of the ring holds.
  ring.insert(ring.erase(std::ranges::find(ring, &old)), route.begin(), route.end());
  set_coedges(loop, ring);
  old.lose();
  return route;
}

void collapse(FACE& face, const Sides& sides) {
  EDGE& doomed = *sides[0];
  std::vector<EDGE*> path(sides.begin() + 1, sides.end());
  // Sides 1, 2, 3 lead from the end of the doomed side, as the strip runs it, back to its start. A
  // neighbour of opposite sense runs that way too; one of the same sense needs 3, 2, 1.
  if (doomed.coedge()->sense() == doomed.coedge()->partner()->sense()) std::ranges::reverse(path);
  std::vector<std::pair<VERTEX*, std::vector<EDGE*>>> corners;
  // Taken before kf and the reroute alter the links from which edges are found.
  for (VERTEX* vertex : verticesOf(&face)) corners.emplace_back(vertex, edgesOf(vertex));

  kf(&face);
  const std::vector<COEDGE*> route = reroute(*doomed.coedge(), path);
  doomed.lose();
  for (const auto& [vertex, around] : corners) set_fans(*vertex, around);

  for (COEDGE* coedge : route) sg_add_pcurves_to_entity(coedge);
  for (EDGE* edge : path) {
    TEDGE* tolerant = nullptr;
    check_outcome(replace_edge_with_tedge(edge, tolerant));
  }
}

}  // namespace

FACE* OtherFaceOfEdge(const EDGE* edge, const FACE* face) {
  const COEDGE* first = edge ? edge->coedge() : nullptr;
  if (!first) return nullptr;
  if (first->face() != face) return first->face();
  // Null on an open border, and on a seam where both coedges belong to `face`.
  return first->partner() && first->partner()->face() != face ? first->partner()->face() : nullptr;
}

bool IsThinStripFace(const FACE* face, double tolerance) {
  if (!face || !face->loop() || face->loop()->next()) return false;
  const std::optional<Sides> sides = sidesOf(face);
  if (!sides || !longSidesAreStraight(*sides) || !isSlender(*sides, tolerance)) return false;
  double area = -1;
  api_ent_area(face, kAreaAccuracy, area);
  return area < kLargestArea * tolerance && runTogether(*(*sides)[0], *(*sides)[2], tolerance);
}

// Does not test for thinness itself; a caller has to ask IsThinStripFace first.
bool CollapseThinStripFace(FACE* face, double tolerance) {
  std::optional<Sides> sides = sidesOf(face);
  if (!sides) return false;
  startAtDoomedSide(*sides, face, tolerance);
  return neighboursAllowCollapse(*sides, face) && apiBlock([&] { collapse(*face, *sides); }).ok();
}
