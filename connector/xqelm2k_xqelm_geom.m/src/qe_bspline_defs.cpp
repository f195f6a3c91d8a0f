/*
 * Converts the kernel's spline curves and surfaces into definitions that hold their own knots,
 * weighted poles and closure flags. The three converters share one pattern: a null view gives a
 * default definition, otherwise the poles are copied in index order beside the knots.
 */
#include "qe_bspline_defs.h"

#include "qe_value_types.h"

namespace {

/// The kernel has merged its knots already; merging more could make the definition inconsistent.
Gk_Partition partitionOf(const bspline::Knots& knots) {
  return {knots.degree(), knots.values(), 0.0};
}

}  // namespace

KVORBSplineDef3D ToBSplineDef3D(bs3_curve_view bs) {
  if (!bs) return {};
  const bspline::Curve& spline = bs->get_cur();
  KVORPolygonWeight3D polygon(spline.count());
  for (int i = 0; i < spline.count(); ++i) {
    polygon[i] = {Qe_Pt3(to_position(spline.point(i))), spline.weight(i)};
  }
  return {partitionOf(spline.knots()), std::move(polygon), bs3_curve_periodic(bs)};
}

KVORBSplineDef2D ToBSplineDef2D(bs2_curve_view bs, const ZEQpar_vec& offset) {
  if (!bs) return {};
  const bspline::Curve& spline = bs->get_cur();
  KVORPolygonWeight2D polygon(spline.count());
  for (int i = 0; i < spline.count(); ++i) {
    // The offset moves the poles and leaves weights and knots alone: with an offset of (10, 0), a
    // pole at (0.5, 1) becomes (10.5, 1).
    polygon[i] = {Qe_Pt2(to_par_pos(spline.point(i)) + offset), spline.weight(i)};
  }
  return {partitionOf(spline.knots()), std::move(polygon), bs2_curve_closed(bs)};
}

KVORBSplineNetDef3D ToBSplineNetDef3D(bs3_surface_view bs) {
  if (!bs) return {};
  const bspline::Surface& spline = bs->get_sur();
  // The first index runs along u and the second along v, so counts of 4 and 3 give 12 poles.
  KVORPolygonNetWeight3D net(spline.count(0), spline.count(1));
  for (int i = 0; i < net.uSize(); ++i) {
    for (int j = 0; j < net.vSize(); ++j) {
      net.at(i, j) = {Qe_Pt3(to_position(spline.point(i, j))), spline.weight(i, j)};
    }
  }
  return {partitionOf(spline.knots(0)), partitionOf(spline.knots(1)), std::move(net),
          bs3_surface_closed_u(bs), bs3_surface_closed_v(bs)};
}
