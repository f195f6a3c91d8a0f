/*
 * Completes the coedges of a new loop so that pcurves, edge curves and ranges agree. postProcess
 * first fits the existing pcurves to their coedges, then adds missing ones, rebuilds spline edges
 * over their own range and brings the closed or periodic form of each pcurve into line with its
 * edge curve.
 */
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_stitch_support.h"
#include "qe_trimfacecntl.h"

namespace {

bspline::Form formOf(const curve& path) {
  // Periodic is tested first, since a periodic curve is closed as well.
  return path.periodic() ? bspline::Form::Periodic
         : path.closed() ? bspline::Form::Closed
                         : bspline::Form::Open;
}

void fitPCurveToRange(COEDGE& coedge) {
  PCURVE* trace = coedge.geometry();
  if (!trace || !coedge.edge()->geometry()) return;
  const ZEQinterval range = coedge.param_range();
  if (range.length() > 0 && trace->equation().param_range() != range)
    trace->equation_for_update().reparam(range);
}

/// Cuts a spline edge's curve to the edge, and has it carry the face's surface and the pcurve.
void rebuildOverEdgeRange(COEDGE& coedge) {
  EDGE& edge = *coedge.edge();
  const auto* entity = as<INTCURVE>(edge.geometry());
  if (!entity || entity->equation().kind() == par_int_cur_id || !coedge.face()) return;
  const intcurve& old = entity->equation();
  // Both ranges are needed: the curve is cut in its own direction, while the edge gets its range
  // back in the edge's direction after the new geometry is set.
  const ZEQinterval edgeRange = edge.param_range(), range = edge.curve_range();
  if (range.length() < ZEQresabs || old.param_range().length() < ZEQresabs) return;

  bs3_curve_ptr path(bs3_curve_copy(old.cur()));
  if (old.reversed()) bs3_curve_reverse(path.get());
  if (bs3_curve_range(path.get()) != range) path.reset(bs3_curve_subset(path.get(), range));
  if (!path) return;

  bs2_curve_ptr trace(coedge.geometry()->equation().make_bs2());
  // The pcurve follows the coedge. Unequal senses mean that it runs against the curve, so it is
  // reversed before it takes over the curve's parameters.
  if (coedge.sense() != edge.sense()) bs2_curve_reverse(trace.get());
  bs2_curve_reparam(range.start_pt(), range.end_pt(), trace.get());
  trace->get_cur().setForm(path->get_cur().form());

  const surface& on = coedge.face()->geometry()->equation();
  edge.set_geometry(
      make_curve(intcurve(path.release(), 10 * ZEQresfit, &on, nullptr, trace.release())));
  edge.set_param_range(edgeRange);
}

}  // namespace

// Returns the same loop, changed in place. It has to be attached to its face by now, or the spline
// edges are not rebuilt.
LOOP* Qe_ContourCntl::postProcess(LOOP* loop) {
  // A projected pcurve continues those of its neighbours, so these must be in place first.
  for (COEDGE* coedge : coedgesOf(*loop)) fitPCurveToRange(*coedge);

  for (COEDGE* coedge : coedgesOf(*loop)) {
    EDGE& edge = *coedge->edge();
    // A failed projection is trapped, so the remaining coedges are still processed and this one
    // may stay without a pcurve.
    errorTrap([&] { sg_add_pcurve_to_coedge(coedge); });
    const bool hasBoth = coedge->geometry() && edge.geometry();
    if (hasBoth) rebuildOverEdgeRange(*coedge);
    limitClosedCurve(edge);
    // The form is read last, because the steps above can replace or limit the edge's curve.
    if (hasBoth)
      coedge->geometry()->equation().cur()->get_cur().setForm(formOf(edge.geometry()->equation()));
  }
  return loop;
}
