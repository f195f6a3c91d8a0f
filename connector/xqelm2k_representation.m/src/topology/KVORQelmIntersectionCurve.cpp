/*
 * Fits a B-spline to an edge's curve and ties it to the surfaces and pcurves of the two faces that
 * meet there. The spline is made first, since its range sets the parameters of both sides. Each
 * side then brings its pcurve into step with the spline, writes a copy back to its coedge, and
 * lends its surface and path to the importer. The edge itself gets its new curve last.
 */
#include "KVORQelmIntersectionCurve.h"

#include "KVORQelmCurveImporter.h"
#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "toolkit/base/gk_def.h"

namespace {

/// One of the edge's two faces. The surface and the pcurve may each be absent.
struct Side {
  COEDGE& coedge;
  const surface* on = nullptr;
  /// Runs with the edge's curve.
  bs2_curve_ptr path;

  Side(COEDGE& use, const ZEQinterval& range) : coedge(use) {
    if (const SURFACE* geometry = coedge.face()->geometry()) on = &geometry->equation();
    if (!on || !coedge.geometry() || coedge.geometry()->equation().undefined()) return;
    path.reset(coedge.geometry()->equation().make_bs2());
    if (opposesCurve()) bs2_curve_reverse(path.get());
    // Stretches the pcurve to the spline's parameters: one over 0 to 1 beside a spline over 2 to 5
    // ends up over 2 to 5. The reversal comes first, so that the range set here is the one the
    // path keeps.
    bs2_curve_reparam(range.start_pt(), range.end_pt(), path.get());
  }

  // True when exactly one of the two senses is reversed: a forward coedge on a reversed edge runs
  // against the curve, a reversed coedge on a reversed edge runs with it.
  bool opposesCurve() const { return coedge.sense() != coedge.edge()->sense(); }

  void renewPCurve() const {
    if (!path) return;
    bs2_curve copy = bs2_curve_copy(path.get());
    if (opposesCurve()) bs2_curve_reverse(copy);
    coedge.set_geometry(new PCURVE(pcurve(copy, ZEQresfit, *on)));
  }
};

void snapVertexOfClosedEdge(const EDGE& edge) {
  if (!edge.closed() || !edge.start() || !edge.start()->geometry()) return;
  const ZEQposition onCurve = edge.start_pos();
  const double gap = (onCurve - edge.start()->position()).len();
  // A vertex that admits the gap stays where the source put it, for its other edges.
  if (gap <= edge.start()->get_tolerance()) return;
  if (gap > ZEQresabs && gap < Gk_Def::FuzzSnap) edge.start()->geometry()->set_coords(onCurve);
}

}  // namespace

void rebuildIntersectionCurve(EDGE& edge) {
  COEDGE* first = edge.coedge();
  COEDGE* second = first ? first->partner() : nullptr;
  if (!second || second->sense() == first->sense() || !first->face() || !second->face()) return;

  const ZEQinterval range = edge.param_range();
  const ZEQinterval used = edge.curve_range();
  const bs3_curve_ptr bs(
      bs3_curve_make_cur(edge.geometry()->equation(), used.start_pt(), used.end_pt(), ZEQresabs));
  if (!bs) return;
  snapVertexOfClosedEdge(edge);

  const Side one(*first, bs3_curve_range(bs.get()));
  const Side other(*second, bs3_curve_range(bs.get()));
  one.renewPCurve();
  other.renewPCurve();

  // Holds the plain spline until the importer reports Made, so any other result still leaves a
  // curve to set.
  intcurve rebuilt(bs3_curve_copy(bs.get()), ZEQresabs);
  apiBlock([&] {
    intcurve made;
    const auto result = KVORQelmCurveImporter::MakeIntCurve(bs.get(), ZEQresfit, one.on, other.on,
                                                            one.path.get(), other.path.get(), made);
    if (result == KVORQelmCurveImporter::IntCurveResult::Made) rebuilt = made;
  });
  edge.set_geometry(make_curve(rebuilt));
  edge.set_param_range(range);
}
