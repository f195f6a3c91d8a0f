/*
 * Cuts edges where their curves are not smooth, rebuilds edge curves as plain B-splines, projects
 * pcurves anew and checks surfaces for errors. FixTolerantEdgeAtCoedge joins these steps: it
 * splits the edge, trims the curve of each piece to its own range and regenerates pcurves. The
 * edge curves are replaced through SetExactEdgeCurve, so a pointer from IntcurveOf must be fetched
 * again after any of these calls.
 */
#include "qe_bodytagUtils.h"

#include "kernel/checks/geometry_check.h"
#include "kernel/edits/split_edge.h"
#include "kernel/edits/tolerant.h"
#include "kernel/edits/trim.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/ranges.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Null unless the coedge has an edge, and lies on a face with a surface.
const surface* surfaceUnder(const COEDGE* coedge) {
  const FACE* face = coedge && coedge->edge() ? coedge->face() : nullptr;
  return face && face->geometry() ? &face->geometry()->equation() : nullptr;
}

// Only offset splines pay for the check; for any other surface the answer is false without it.
bool isFaultyOffset(const surface& s) {
  return is_spline(s) && static_cast<const spline&>(s).kind() == off_spl_sur_id &&
         RunSplineSurfaceCheck(s);
}

VERTEX* newVertexFor(const COEDGE& coedge, const ZEQposition& position) {
  auto* point = new APOINT(position);
  return is_TCOEDGE(&coedge) ? new TVERTEX(point) : new VERTEX(point);
}

COEDGE* firstOfOpenChain(COEDGE* coedge) {
  COEDGE* first = coedge;
  for (COEDGE* earlier : chain<COEDGE, &COEDGE::previous>(coedge)) first = earlier;
  return first;
}

/// Those of `breaks` that lie strictly inside the edge, in the edge's direction.
std::vector<double> cutsAlong(const EDGE& edge, const std::vector<double>& breaks) {
  // Shrinking the range drops breaks at or next to its ends, which would cut off a piece of almost
  // no length.
  const ZEQinterval inside = edge.curve_range().widened(-ZEQresabs);
  if (inside.empty()) return {};
  std::vector<double> cuts =
      strictly_within(breaks, edge.geometry()->equation().natural_period(), inside);
  // Cuts must come in the edge's direction: on a reversed edge 3 and 7 become 7 and 3, which
  // SplitEdgeAtNewVertex negates to the rising edge parameters -7 and -3.
  if (edge.sense() == REVERSED) std::ranges::reverse(cuts);
  return cuts;
}

void splitTolerantEdge(EDGE& edge, std::span<const double> cuts, ENTITY_LIST& newCoedges) {
  COEDGE* first = edge.coedge();
  COEDGE* following = SplitEdgeAtNewVertex(first, cuts, newCoedges);
  TrimEdgeIntcurveToRange(following->edge());
  TrimEdgeIntcurveToRange(first->edge());
  RegenerateCoedgePCurve(first->partner(), true);
  RegenerateCoedgePCurve(following, true);
}

}  // namespace

bool CheckSurfaceErrorsOrTrim(FACE* face) {
  if (!face || !face->geometry()) return false;
  const surface& checked = face->geometry()->equation();
  // A surface with errors is reported and left untrimmed. A false answer may come with a trimmed
  // face.
  if (any_surface_errors(checked)) return true;
  if (Qe_OptionDoc::TrimSurfsWithoutErr.IsOn() && !checked.periodic_u() && !checked.periodic_v())
    trim_face(face);
  return false;
}

bool RunSplineSurfaceCheck(const surface& checked) {
  constexpr std::string_view kName = "SplineSurfaceCheck";
  bool fails = false;
  ZEQCStartTaskEvent::Fire(kName, kName);
  const outcome ran =
      errorTrap([&] { fails = d3_sf_check(checked, {check_irregular}).contains(check_irregular); });
  KVOREndTaskEvent::Fire(kName, kName);
  // A check that ends in API_BAD_GEOMETRY counts as failed; after another kernel error `fails`
  // decides.
  return fails || ran.error_number() == API_BAD_GEOMETRY;
}

const intcurve* IntcurveOf(const EDGE* edge) {
  const INTCURVE* entity = edge ? as<INTCURVE>(edge->geometry()) : nullptr;
  return entity ? &entity->equation() : nullptr;
}

// The edge must still have its old intcurve here. `bs` runs as that curve's B-spline does before
// any reversal, so the new curve is negated where the old one was. The parameter range is read
// first and put back on the new curve.
void SetExactEdgeCurve(EDGE& edge, bs3_curve bs, double fitol) {
  intcurve exact(bs, fitol);
  if (IntcurveOf(&edge)->reversed()) exact.negate();
  const ZEQinterval range = edge.param_range();
  edge.set_geometry(make_curve(exact));
  edge.set_param_range(range);
}

void MakeEdgeCurveExact(EDGE& edge, double fitol) {
  const intcurve* old = IntcurveOf(&edge);
  if (old && old->cur()) SetExactEdgeCurve(edge, bs3_curve_copy(old->cur()), fitol);
}

void DropEdgeCurveSupports(EDGE& edge, double fitol) {
  const intcurve* old = IntcurveOf(&edge);
  if (old && (old->pcur_present(1) || old->pcur_present(2)))
    errorTrap([&] { MakeEdgeCurveExact(edge, fitol); });
}

void ProjectCoedgeAfresh(COEDGE& coedge, bool replaceProcedural) {
  transaction changes;
  EDGE& edge = *coedge.edge();
  sg_rm_pcurves_from_entity(&coedge);
  // This must come before the projection, so that the new pcurve is made from the final edge
  // curve; the vertex tolerances follow last, as they depend on both.
  if (replaceProcedural) DropEdgeCurveSupports(edge, ZEQresabs);
  sg_add_pcurve_to_coedge(&coedge);
  for (VERTEX* vertex : {edge.start(), edge.end()}) update_vertex_tolerance(vertex);
  changes.commit();
}

void RegenerateCoedgePCurve(COEDGE* coedge, bool replaceProcedural) {
  const surface* under = surfaceUnder(coedge);
  if (under && !isFaultyOffset(*under)) ProjectCoedgeAfresh(*coedge, replaceProcedural);
}

void TrimEdgeIntcurveToRange(EDGE* edge) {
  const intcurve* old = IntcurveOf(edge);
  if (!old || !old->cur()) return;
  // The B-spline ignores the intcurve's reversal: for a reversed one, the curve range [2, 5] is
  // [-5, -2] on it.
  bs3_curve piece =
      bs3_curve_subset(old->cur(), old->reversed() ? -edge->curve_range() : edge->curve_range());
  if (!piece) return;
  bs3_curve_determine_form(piece);
  SetExactEdgeCurve(*edge, piece, ZEQresabs);
}

// The parameters are those of the curve, inside the edge and in its direction, because each cut is
// made on the edge that the one before it returned. Without a cut or a curve the coedge comes back
// unchanged.
COEDGE* SplitEdgeAtNewVertex(COEDGE* coedge, std::span<const double> parameters,
                             ENTITY_LIST& newCoedges) {
  if (!coedge || parameters.empty() || !coedge->edge() || !coedge->edge()->geometry())
    return coedge;
  COEDGE* before = coedge->previous();
  EDGE* rest = coedge->edge();
  for (double onCurve : parameters) {
    const double t = sign_of(rest->sense()) * onCurve;
    VERTEX* vertex = newVertexFor(*coedge, rest->position_at(t));
    rest = sg_split_edge_at_vertex(rest, vertex, t, &newCoedges);
    update_vertex_tolerance(vertex);
  }
  // Gives the coedge of the first piece, found from its neighbour because `coedge` may now lie on
  // another piece.
  return before ? before->next() : firstOfOpenChain(coedge);
}

bool FixTolerantEdgeAtCoedge(COEDGE* coedge, ENTITY_LIST* changedEdges) {
  if (!surfaceUnder(coedge) || !coedge->edge()->geometry()) return false;
  EDGE& edge = *coedge->edge();
  std::vector<double> breaks = edge.geometry()->equation().all_discontinuities(2);
  // Third-order breaks count only where there are none of a lower order.
  if (breaks.empty()) breaks = edge.geometry()->equation().all_discontinuities(3);
  if (breaks.empty()) {
    RegenerateCoedgePCurve(coedge, true);
    return false;
  }

  ENTITY_LIST newCoedges, pieces;
  if (is_TEDGE(&edge)) {
    splitTolerantEdge(edge, cutsAlong(edge, breaks), newCoedges);
  } else {
    SplitEdgeAtNewVertex(coedge, cutsAlong(edge, breaks), newCoedges);
    RegenerateCoedgePCurve(coedge, true);
  }
  for (COEDGE* made : newCoedges.to_vector<COEDGE>()) {
    // Two new coedges can share an edge; add_new lets it be trimmed only once.
    if (pieces.add_new(made->edge())) TrimEdgeIntcurveToRange(made->edge());
  }
  pieces.remove(&edge);
  if (changedEdges && !pieces.empty()) {
    changedEdges->add(pieces);
    changedEdges->add(&edge);
  }
  return true;
}
