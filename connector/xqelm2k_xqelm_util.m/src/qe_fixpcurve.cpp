/*
 * Gives coedges on a parametric surface the pcurve they lack, and remaps a pcurve whose range
 * differs from its coedge's. The EDGE overload hands each coedge to the COEDGE one, which calls
 * addPCurve first when there is no pcurve. addPCurve lets the kernel try, then falls back on
 * projectOntoSpline if the surface is a spline.
 */
#include "qe_fixpcurve.h"

#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/projection.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "toolkit/base/error_manager.h"

namespace {

const SURFACE* surfaceOf(const COEDGE* coedge) {
  return coedge && coedge->face() ? coedge->face()->geometry() : nullptr;
}

/// Projects the B-spline form of the edge's whole curve onto that of the surface.
void projectOntoSpline(COEDGE& coedge, const spline& on) {
  const EDGE& edge = required(coedge.edge());
  const curve& along = required(edge.geometry()).equation();
  // A straight line has no range but the edge's.
  const ZEQinterval whole = along.param_range().finite() ? along.param_range() : edge.curve_range();
  const bs3_curve_ptr bs(bs3_curve_make_cur(along, whole.start_pt(), whole.end_pt(), 0));
  if (!bs || !on.sur()) return;

  const ZEQinterval range = bs3_curve_range(bs.get());
  bs2_curve projected =
      bs2_curve_for_curve_on_surf(bs.get(), range.start_pt(), range.end_pt(), on.sur(), ZEQresabs);
  if (!projected) return;

  pcurve made(projected, ZEQresfit, on);
  // The projection runs along the curve. The coedge runs the same way when the two senses are
  // equal, since two reversals cancel; with one forward and the other reversed, the pcurve has to
  // be turned round.
  if (coedge.sense() != edge.sense()) made.negate();
  coedge.set_geometry(new PCURVE(made));
}

}  // namespace

void Qe_FixPCurve::addPCurve(COEDGE* coedge) {
  const SURFACE* on = surfaceOf(coedge);
  if (!on || !on->equation().parametric()) return;
  if (apiBlock([&] { sg_add_pcurve_to_coedge(coedge); }).ok()) return;
  if (const SPLINE* net = as<SPLINE>(on))
    apiBlock([&] { projectOntoSpline(*coedge, net->equation()); });
}

void Qe_FixPCurve::FixPCurveOnParametricSurface(COEDGE* coedge) {
  if (!surfaceOf(coedge)) return;
  if (!coedge->geometry()) addPCurve(coedge);
  // addPCurve reports no result, so success shows only here: the pcurve is still null on a
  // non-parametric surface or when its attempts failed.
  PCURVE* geometry = coedge->geometry();
  if (!geometry || !coedge->edge()) return;

  Gk_ErrMgr::checkAbort();
  const ZEQinterval range = coedge->param_range();
  const pcurve& present = geometry->equation();
  if (present.undefined() || present.param_range() == range) return;

  bs2_curve remapped = present.make_bs2();
  bs2_curve_reparam(range.start_pt(), range.end_pt(), remapped);
  geometry->set_def(pcurve(remapped, present.fitol(), present.surf()));
}

void Qe_FixPCurve::FixPCurveOnParametricSurface(EDGE* edge) {
  if (!edge || !edge->geometry()) return;
  for (COEDGE* coedge : coedgesOf(*edge)) FixPCurveOnParametricSurface(coedge);
}
