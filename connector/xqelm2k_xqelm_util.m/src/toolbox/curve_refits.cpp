/*
 * Rebuilds the spline curves of edges that are irregular or cross themselves. The fixfree methods
 * treat wire edges by fresh interpolation or by trimming the curve to the edge's range. The
 * fixLeftOver methods refit on a grid through gridRefit, and the Trim variant covers the other
 * edges too and renews their pcurves. New splines reach an edge through installSpline, except
 * where TrimEdgeIntcurveToRange does the work.
 */
#include "kernel/checks/geometry_check.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_bodytagUtils.h"
#include "qe_crvapproxutil.h"
#include "qe_postprocessutil.h"

namespace {

constexpr int kFineGrid = 20, kCoarseGrid = 10;

/// Gives the edge an exact curve on `bs`, which it takes over, in the direction of its old one.
void installSpline(EDGE& edge, bs3_curve bs, double fitol) {
  intcurve rebuilt(bs, fitol);
  // `bs` follows the underlying spline, so the replacement of a reversed intcurve must be negated
  // too, or the edge would run backwards. The old curve has to be asked before set_geometry
  // replaces it.
  if (IntcurveOf(&edge)->reversed()) rebuilt.negate();
  edge.set_geometry(make_curve(rebuilt));
}

bool isIrregular(const intcurve& curve) {
  bool irregular = false;
  // An error inside the check leaves `irregular` false, and the curve is then not rebuilt.
  apiBlock([&] { irregular = d3_cu_check(curve).starts_with(check_irregular); });
  return irregular;
}

bs3_curve interpolateAfresh(bs3_curve_view bs) {
  std::vector<ZEQposition> points;
  // The upper bound is included, so 20 intervals give 21 points: i = 0 is the start of the range,
  // i = 10 its middle and i = 20 its end.
  for (int i = 0; i <= kFineGrid; ++i) {
    points.push_back(
        bs3_curve_position(bs3_curve_range(bs).interpolate(double(i) / kFineGrid), bs));
  }
  bs3_curve fresh = nullptr;
  apiBlock([&] {
    // Passing the old end tangents keeps the direction in which the curve leaves its ends. If the
    // interpolation fails, `fresh` stays null.
    fresh = bs3_curve_interp(points, bs3_curve_start_tangent(bs), bs3_curve_end_tangent(bs));
  });
  return fresh;
}

/// The refit of an edge's intcurve that has the fault; null for any other edge, and on failure.
bs3_curve_ptr gridRefit(const EDGE& edge, check_status fault) {
  const intcurve* old = IntcurveOf(&edge);
  if (!old || !Qe_CrvApproxUtil::CheckCurve(old, fault)) return nullptr;
  // The coarse grid is tried only when the fine one yields no curve.
  for (const int intervals : {kFineGrid, kCoarseGrid}) {
    if (const auto refit = Qe_CrvApproxUtil::makeUsingGrid(old->cur(), intervals)) {
      // The spline belongs to the intcurve in `refit`, so the caller gets a copy of its own.
      return bs3_curve_ptr(bs3_curve_copy(static_cast<const intcurve&>(*refit).cur()));
    }
  }
  return nullptr;
}

void refitWireEdges(const Qe_BodyTag& body, check_status fault) {
  for (Qe_EdgeTag* edge : body.getWireEdges()) {
    if (bs3_curve_ptr refit = gridRefit(*entityOf(edge), fault))
      installSpline(*entityOf(edge), refit.release(), ZEQresfit);
  }
}

/// The old pcurve stays when it is on no spline, or the projection fails.
void projectAfresh(COEDGE& coedge) {
  const pcurve& old = coedge.geometry()->equation();
  if (old.undefined() || !is_spline(old.surf())) return;
  apiBlock([&] {
    const pcurve fresh = project_coedge(&coedge, ZEQresabs);
    if (!fresh.undefined()) coedge.set_geometry(new PCURVE(fresh));
  });
}

}  // namespace

bool Qe_PostProcessUtil::fixfreeCurveIrregularity() {
  if (!hasBody()) return false;
  for (Qe_EdgeTag* edge : body_->getWireEdges()) {
    const intcurve* curve = IntcurveOf(entityOf(edge));
    if (!curve || !isIrregular(*curve)) continue;
    const bs3_curve fresh = interpolateAfresh(curve->cur());
    // The first failure ends the walk: edges before it keep their new curves, and later ones are
    // not visited.
    if (!fresh) return false;
    installSpline(*entityOf(edge), fresh, ZEQresabs);
  }
  return true;
}

bool Qe_PostProcessUtil::fixfreeCurveSelfInterxn() {
  if (!hasBody()) return false;
  for (Qe_EdgeTag* edge : body_->getWireEdges()) {
    const intcurve* curve = IntcurveOf(entityOf(edge));
    bool crosses = false;
    // When the intersection raises an error, `crosses` stays false and the edge is not trimmed.
    if (curve) errorTrap([&] { crosses = !bs3_curve_self_int(curve->cur()).empty(); });
    if (crosses) TrimEdgeIntcurveToRange(entityOf(edge));
  }
  return true;
}

bool Qe_PostProcessUtil::fixLeftOverCurveIrreg() {
  if (!hasBody()) return false;
  refitWireEdges(*body_, check_irregular);
  return true;
}

bool Qe_PostProcessUtil::fixLeftOverCurveSelfInt() {
  if (!hasBody()) return false;
  refitWireEdges(*body_, check_self_intersects);
  return true;
}

bool Qe_PostProcessUtil::fixLeftOverCurveSelfIntTrim() {
  if (!hasBody()) return false;
  bool changed = false;
  for (Qe_EdgeTag* tag : body_->getEdges()) {
    EDGE& edge = *entityOf(tag);
    COEDGE& coedge = *edge.coedge();
    if (coedge.partner()) return false;
    bs3_curve_ptr refit = gridRefit(edge, check_self_intersects);
    if (!refit) continue;
    changed = true;
    if (!coedge.geometry()) continue;
    installSpline(edge, refit.release(), ZEQresfit);
    // The projection must follow installSpline, so that the new pcurve matches the new curve and
    // not the old one.
    projectAfresh(coedge);
  }
  if (changed) body_->doStandardRepair();
  return true;
}
