// Kinks and gaps of curves and surfaces, and the cuts that put vertices and edges there.

#include <algorithm>

#include "KVORStepQelmHealer.h"
#include "kernel/checks/geometry_check.h"
#include "kernel/edits/split_edge.h"
#include "kernel/edits/split_face.h"
#include "kernel/edits/tolerant.h"
#include "kernel/edits/tolerant_geometry.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/gap_limit.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytagUtils.h"
#include "qe_edgetag.h"
#include "qe_edgeutl.h"
#include "qe_replacement_events.h"
#include "qe_vertexutil.h"
#include "toolkit/base/gk_def.h"

namespace {

using Healer = KVORStepQelmHealer;

/// A knot of the intcurve's B-spline as a parameter of the curve.
double parameterOfKnot(const intcurve& cu, double knot) { return cu.reversed() ? -knot : knot; }

std::vector<bspline::Break> innerBreaks(const intcurve& cu) {
  const std::vector<bspline::Break> all = cu.cur()->get_cur().knots().breaks();
  // The curve simply begins and ends at the outermost knots, so their multiplicity says nothing
  // about a break.
  return {all.begin() + 1, all.end() - 1};
}

/// `t` of the edge's curve, moved by whole periods to where the edge runs.
double inEdgePeriod(const EDGE& edge, double t) {
  // With a period of 10 and an edge that starts at 8, a `t` of 3 becomes 13.
  return wrap_period(t, edge.curve_range().start_pt(),
                     edge.geometry()->equation().natural_period());
}

void regenPCurves(const EDGE& edge) {
  for (COEDGE* coedge : coedgesOf(edge)) Healer::regenPCurve(coedge);
}

/// Gives the edge its B-spline without the knots that repeat needlessly. False when it has none.
bool dropExtraKnots(EDGE& edge) {
  // The knots are mended on a copy, so the edge keeps its own curve if nothing could be dropped.
  // After a success the edge has a new curve, and pointers to the old one must be fetched again.
  bs3_curve_ptr bs(bs3_curve_copy(IntcurveOf(&edge)->cur()));
  if (!bs3_curve_fix_extra_knots(bs.get())) return false;
  SetExactEdgeCurve(edge, bs.release(), ZEQresabs);
  regenPCurves(edge);
  return true;
}

void makeTolerant(VERTEX* vertex) {
  TVERTEX* made = nullptr;
  api_replace_vertex_with_tvertex(vertex, made);
  // The vertex has been replaced by another entity, so the swap is announced, and callers have to
  // read the vertex from the edge again.
  FireVertexReplacedEvent(vertex, made);
}

void tolerizeIfOffCurve(VERTEX* vertex, const EDGE& edge, double edgeParameter) {
  if (!vertex || !vertex->geometry() || is_TVERTEX(vertex) || !edge.geometry()) return;
  // Edge parameters run against the curve on a reversed edge: edge parameter 3 is curve parameter
  // -3.
  if (!edge.geometry()->equation().test_point(vertex->position(),
                                              sign_of(edge.sense()) * edgeParameter))
    makeTolerant(vertex);
}

bool hasCoincidentVertices(const EDGE& edge) {
  return edge.start() && edge.end() && !edge.closed() &&
         distance(edge.start()->position(), edge.end()->position()) < ZEQresabs;
}

/// Cuts at those parameters of the curve that lie clear of the edge's vertices. Returns the pieces
/// in the edge's direction, the edge itself first.
std::vector<EDGE*> cutAt(EDGE& edge, const Healer::Parameters& onCurve) {
  // Breaks are curve parameters while the splits want edge parameters, so on a reversed edge a
  // break at 2 is cut at -2.
  std::vector<double> cuts;
  for (double t : onCurve) cuts.push_back(sign_of(edge.sense()) * inEdgePeriod(edge, t));
  // A cut within reach of an end vertex would only make a sliver edge.
  std::erase_if(cuts, [&](double t) {
    return Healer::isCloseInTolerance(edge.position_at(t), edge.start(), edge.end());
  });
  // Each cut is made on the last piece, which holds just what lies beyond the previous cut. On an
  // edge from 0 to 10, cuts at 2 and 5 give 0-2, 2-5 and 5-10; with 5 taken first, 2 would no
  // longer lie on the last piece.
  std::ranges::sort(cuts);

  std::vector<EDGE*> pieces{&edge};
  for (double t : cuts) {
    EDGE* rest = pieces.back();
    // Each cut has its own block, so one that fails adds no piece and the next is tried on the
    // same remainder.
    apiBlock([&] {
      pieces.push_back(
          sg_split_edge_at_vertex(rest, new VERTEX(new APOINT(rest->position_at(t))), t));
    });
  }
  return pieces;
}

/// Returns what then stands for the edge.
EDGE* retolerize(EDGE* edge) {
  EDGE* made = nullptr;
  if (is_TEDGE(edge)) {
    update_edge_tolerance(edge);
  } else {
    // Making the edge tolerant may put another entity in its place, which comes back through
    // `made`; the old pointer must not be used after that.
    tagOf(edge)->setTolerance(&made, true);
  }
  return made ? made : edge;
}

void collapseIfTiny(EDGE* edge) {
  constexpr double kTiny = 0.0001;
  // Removing an earlier piece may have taken this one along.
  if (edge->is_lost() || edge->length() >= kTiny) return;
  VERTEX* kept = entityOf(Qe_EdgeProcessor::removeEdge(tagOf(edge), false));
  // The vertex that remains now closes curves that ended elsewhere, so its tolerance has to bridge
  // the distance.
  if (kept && !kept->is_lost())
    is_TVERTEX(kept) ? update_vertex_tolerance(kept) : makeTolerant(kept);
}

// Needs at least one piece, the first being the original edge. Curves are trimmed first because
// the pcurves are projected from them, and tiny pieces go last because that deletes edges the
// earlier loops still use.
void mendPieces(std::vector<EDGE*> pieces, bool hadGaps) {
  for (EDGE* piece : pieces) TrimEdgeIntcurveToRange(piece);
  for (const EDGE* piece : pieces) {
    for (COEDGE* coedge : coedgesOf(*piece)) {
      if (hadGaps || is_TEDGE(piece) || Healer::hasPCurveErrors(coedge, coedge->face()))
        Healer::regenPCurve(coedge);
    }
  }
  // Every piece but the first starts at a vertex made by a cut; the start of the first is the
  // edge's old vertex.
  for (const EDGE* piece : std::span(pieces).subspan(1)) makeTolerant(piece->start());
  // Taken by reference, so that a replaced edge also replaces its entry in the list for the steps
  // below.
  for (EDGE*& piece : pieces) {
    piece = retolerize(piece);
    regenPCurves(*piece);
  }
  for (EDGE* piece : pieces) collapseIfTiny(piece);
}

/// `fraction` of the way along the coedge, or at `fallback` where that is a pole.
bool disagreesWithCurve(const COEDGE& coedge, const surface& on, double fraction, double fallback) {
  const pcurve& pc = coedge.geometry()->equation();
  double t = coedge.param_range().interpolate(fraction);
  // At a pole the surface derivatives can vanish and the direction test would mean nothing, so the
  // sample moves a little inward, from 0 to 0.01 for instance.
  if (const ZEQpar_pos uv = pc.eval_position(t); on.singular_u(uv.u) || on.singular_v(uv.v)) {
    t = coedge.param_range().interpolate(fallback);
  }
  // A parameter outside a pcurve that is not periodic is not counted as a disagreement.
  if (!pc.periodic() && !pc.param_range().contains(t, Gk_Def::FuzzKnot)) return false;
  // The last sample is evaluated from below and the others from above, which keeps the evaluation
  // inside the range at both ends.
  const pcurve_point at = pc.eval(t, fraction < 1 ? evaluate_curve_above : evaluate_curve_below);
  surface_point image = on.evaluate(at.position, 1);
  // Chain rule from parameter space to space: du = (2,0,0), dv = (0,1,0) and a pcurve derivative
  // of (1,3) give the tangent (2,3,0).
  const auto tangentOf = [&](const surface_point& p) { return p.du * at.d1.du + p.dv * at.d1.dv; };
  ZEQvector tangent = tangentOf(image);
  // Where the surface itself gives no tangent, as at a pole, its B-spline form may still give one.
  if (tangent.len() < ZEQresmch && is_spline(on)) {
    if (const bs3_surface bs = static_cast<const spline&>(on).sur()) {
      image = bs3_surface_eval(at.position, bs, 1);
      tangent = tangentOf(image);
    }
  }
  // A zero product passes, so where no tangent can be had the distance alone decides.
  return dot(tangent, coedge.direction_at(t)) < 0 ||
         distance(image.position, coedge.position_at(t)) > ZEQresabs;
}

bool hasCrease(const FACE& face, bool skipExact) {
  const SPLINE* entity = as<SPLINE>(face.geometry());
  if (!entity || (skipExact && entity->equation().exact())) return false;
  // Brings the surface's own record of its discontinuities up to date before it is read.
  entity->equation().change_event();
  return !entity->equation().discontinuities_u(1).empty() ||
         !entity->equation().discontinuities_v(1).empty();
}

}  // namespace

// Adds the curve parameters of kinks to `params`, which is not cleared. A kink counts only if the
// knot's multiplicity equals the degree and the kernel also names a discontinuity there. On a
// cubic, multiplicity 2 is passed over, 3 is a candidate, and 4 only sets `higher`.
void KVORStepQelmHealer::getG1Discont(EDGE* edge, Parameters& params, bool& higher) {
  constexpr double kSameParameter = 1e-6;
  higher = false;
  const intcurve* cu = IntcurveOf(edge);
  if (!cu || !cu->cur()) return;
  cu->change_event();
  const std::vector<double> kinks = cu->discontinuities(1);
  // Leaves `higher` false even if the curve has knots of too high a multiplicity.
  if (kinks.empty()) return;

  const int degree = bs3_curve_degree(cu->cur());
  const ZEQinterval inside =
      edge->start() && edge->end() ? edge->curve_range() : ZEQinterval::unbounded();
  for (const bspline::Break& knot : innerBreaks(*cu)) {
    higher |= knot.multiplicity > degree;
    const double t = parameterOfKnot(*cu, knot.value);
    const auto isHere = [&](double kink) {
      // The kernel may name the kink a period away: with a period of 10, a kink at 0.5 matches a
      // knot at 10.5.
      return std::abs(nearest_period(kink, t, cu->natural_period()) - t) <= kSameParameter;
    };
    // The negative tolerance shrinks the range, so a kink right at an end of the edge, where a
    // vertex already sits, is not noted.
    if (knot.multiplicity == degree && inside.contains(inEdgePeriod(*edge, t), -Gk_Def::FuzzKnot) &&
        std::ranges::any_of(kinks, isHere) && std::ranges::count(params, t) == 0) {
      params.push_back(t);
    }
  }
}

// Above the degree, a knot lets the curve jump, so the positions just below and at it are compared
// and only a distance over ZEQresabs counts as a gap. The answer is also true if `params` held
// something on entry.
bool KVORStepQelmHealer::getG0Discont(EDGE* edge, Parameters& params) {
  const intcurve* cu = IntcurveOf(edge);
  if (!cu || !cu->cur()) return false;
  // A kernel error ends the search; the gaps found until then stay.
  apiBlock([&] {
    const bspline::Curve& bs = cu->cur()->get_cur();
    const auto noteGap = [&](double below, double above) {
      if (distance(bs.position(below, bspline::Side::Below), bs.position(above)) > ZEQresabs)
        params.push_back(parameterOfKnot(*cu, above));
    };
    // On a periodic curve the end has to meet the start; a gap there is noted at the start knot.
    if (bs3_curve_periodic(cu->cur())) noteGap(bs.end(), bs.start());
    for (const bspline::Break& knot : innerBreaks(*cu)) {
      if (knot.multiplicity > bs.degree()) noteGap(knot.value, knot.value);
    }
  });
  return !params.empty();
}

// The result holds kinks or gaps, not both, since gaps are sought only when no kink was found. May
// give the edge a new curve on the way.
bool KVORStepQelmHealer::getG0G1DiscCont(EDGE* edge, Parameters& params) {
  bool higher = false;
  getG1Discont(edge, params, higher);
  if (higher && dropExtraKnots(*edge)) {
    // The kinks were found on the old curve, so they are sought afresh on the new one.
    params.clear();
    getG1Discont(edge, params, higher);
  }
  return !params.empty() || getG0Discont(edge, params);
}

void KVORStepQelmHealer::splitG1DiscFaces(Qe_BodyTag* body, bool skipExact) {
  // A split that fails undoes itself alone.
  ENTITY_LIST split;
  for (FACE* face : facesOf(entityOf(body))) {
    errorTrap([&] {
      if (!hasCrease(*face, skipExact)) return;
      // The split also touches the intersection curves at the border, so the surfaces these rest
      // on are refreshed before it.
      updateFaceDisContInfo(face);
      ENTITY_LIST pieces;
      if (api_split_face_at_disc(face, pieces).ok()) split.add(pieces);
    });
  }

  ENTITY_LIST edges;
  // Vertices come before edges, and the tolerant edges are checked last, when both have their
  // tolerances. False keeps the edges from being cut here.
  for (ENTITY* face : split) makeVertTolIfReqd(face, false);
  for (ENTITY* face : split) edges.add_all(edgesOf(face));
  for (EDGE* edge : edges.to_vector<EDGE>()) tagOf(edge)->setTolerance(nullptr, true);
  for (ENTITY* face : split) errorTrap([&] { stch_check_and_fix_tedges_in_entity(face); });
}

void KVORStepQelmHealer::updateFaceDisContInfo(FACE* face) {
  for (const EDGE* edge : edgesOf(face)) {
    const intcurve* cu = IntcurveOf(edge);
    // An intersection curve can rest on two surfaces, and either may be a spline other than the
    // face's own.
    for (int index : {1, 2}) {
      const surface* support = cu ? cu->surf(index) : nullptr;
      if (support && is_spline(*support)) static_cast<const spline*>(support)->change_event();
    }
  }
}

void KVORStepQelmHealer::makeVertTolIfReqd(ENTITY* owner, bool fixG0) {
  for (EDGE* edge : edgesOf(owner)) {
    // Mending an earlier edge can remove later ones from the body, by collapsing tiny pieces or
    // merging vertices.
    if (edge->is_lost()) continue;
    // An error costs only the rest of this edge's steps; the next edge is still treated.
    errorTrap([&] {
      tolerizeIfOffCurve(edge->end(), *edge, edge->end_param());
      tolerizeIfOffCurve(edge->start(), *edge, edge->start_param());
      // Follows the two vertex steps because it acts only on vertices that are tolerant by then.
      // Cutting comes last, as it shortens or replaces the edge.
      for (COEDGE* coedge : coedgesOf(*edge)) fixCoedgeStartEndTolErrors(coedge);
      if (fixG0) fixCurveG0Errors(edge, owner);
    });
  }
}

void KVORStepQelmHealer::fixCoedgeStartEndTolErrors(COEDGE* coedge) {
  if (!is_TCOEDGE(coedge) || !coedge->face()) return;
  const bool atStart = coedge->start() && coedge->start()->geometry();
  TVERTEX* vertex = as<TVERTEX>(atStart ? coedge->start() : coedge->end());
  if (!vertex || !vertex->geometry()) return;
  const double gap =
      distance(atStart ? coedge->start_pos() : coedge->end_pos(), vertex->position());
  // With a tolerance of 0.001 and a gap of 0.003 the excess is 0.002; if that is over ZEQresabs
  // and the gap is tolerable, the tolerance grows to 0.003. It is not lowered here.
  if (gap - vertex->get_tolerance() > ZEQresabs && within_tolerable_gap(vertex, gap))
    vertex->set_tolerance(gap);
}

void KVORStepQelmHealer::fixCurveG0Errors(EDGE* edge, ENTITY* owner) {
  Parameters breaks, gaps;
  // An edge with more than two coedges is left whole.
  if (!edge || isEdgeNonMani(edge) || !getG0G1DiscCont(edge, breaks)) return;
  // Asked separately because `breaks` may hold kinks alone; a gap makes mendPieces project all
  // pcurves anew, whatever their check says.
  const bool hadGaps = getG0Discont(edge, gaps);
  if (!bs3_curve_check(IntcurveOf(edge)->cur(), {check_coincident_vertices}).empty()) return;
  if (hasCoincidentVertices(*edge)) {
    if (!owner) return;
    Qe_VertexUtil(bodyOf(owner)).remEntityDuplVerticesByReplaceVert(edge);
  }
  // Merging the vertices may have removed the edge.
  if (edge->is_lost()) return;
  const std::vector<EDGE*> pieces = cutAt(*edge, breaks);
  // A single piece means that no cut was made, so there is nothing to mend.
  if (pieces.size() > 1) mendPieces(pieces, hadGaps);
}

bool KVORStepQelmHealer::hasPCurveErrors(const COEDGE* coedge, const FACE* face) {
  if (!coedge || !coedge->geometry() || !face || !face->geometry()) return false;
  const surface& on = face->geometry()->equation();
  bool wrong = false;
  // Samples both ends and the two thirds. A kernel error on the way leaves `wrong` false, so such
  // a pcurve counts as good.
  apiBlock([&] {
    wrong = disagreesWithCurve(*coedge, on, 0, 0.01) ||
            disagreesWithCurve(*coedge, on, 1.0 / 3, 1.0 / 3) ||
            disagreesWithCurve(*coedge, on, 2.0 / 3, 2.0 / 3) ||
            disagreesWithCurve(*coedge, on, 1, 0.99);
  });
  return wrong;
}

void KVORStepQelmHealer::regenPCurve(COEDGE* coedge) {
  if (coedge && coedge->edge()) apiBlock([&] { ProjectCoedgeAfresh(*coedge, true); });
}

bool KVORStepQelmHealer::isCloseInTolerance(const ZEQposition& p, const VERTEX* first,
                                            const VERTEX* second) {
  const auto holds = [&](const VERTEX* vertex) {
    // ZEQresabs is the least reach, so a vertex with tolerance 0 still catches points that
    // coincide with it.
    return distance(p, vertex->position()) < std::max(ZEQresabs, vertex->get_tolerance());
  };
  // Without both vertices the answer is false, and cutAt then drops no cut.
  return first && second && (holds(first) || holds(second));
}

bool KVORStepQelmHealer::isEdgeNonMani(const EDGE* edge) {
  return edge && coedgesOf(*edge).count() > 2;
}

void KVORStepQelmHealer::setEdgeParams(EDGE* edge) {
  if (edge) edge->set_param_range({});
}

bool KVORStepQelmHealer::arePositionsEqual(const ZEQposition& a, const ZEQposition& b) {
  return ZEQbox(a).contains(b, ZEQresabs);
}
