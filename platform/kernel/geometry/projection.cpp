/*
 * Carries a model-space curve into the parameter plane of a surface. fit_pcurve_bs2 first tries an
 * exact image on planes, and otherwise lets a uv_tracer follow the curve and builds a B-spline
 * from its nodes. project_curve wraps that result as a pcurve, and bs2_curve_for_curve_on_surf
 * does the same for bare B-splines. initialize_fit_arrays works apart from these and finds feet
 * one sample at a time.
 */
#include "kernel/geometry/projection.h"

#include <algorithm>

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/ranges.h"
#include "kernel/geometry/spline.h"
#include "kernel/geometry/uv_tracer.h"

namespace {

/// Projection onto a plane is linear, so that of a B-spline is that of its control points.
bs2_curve flattened(const curve& cu, const ZEQinterval& range, const plane& on) {
  if (is_straight(cu)) {
    return make_uv_line(on.param(cu.eval_position(range.start_pt())),
                        on.param(cu.eval_position(range.end_pt())), range);
  }
  if (!is_intcurve(cu) || static_cast<const intcurve&>(cu).kind() == par_int_cur_id) return nullptr;
  const std::unique_ptr<bs3_curve_def> bs(
      bs3_curve_make_cur(cu, range.start_pt(), range.end_pt(), ZEQresabs));
  // A B-spline that misses part of the range is refused; the null result sends fit_pcurve_bs2 on
  // to the tracer.
  if (!bs || !bs3_curve_range(bs.get()).contains(range, kParamNoise)) return nullptr;
  std::vector<ZEQpar_pos> points;
  for (const ZEQposition& point : bs3_curve_control_points(bs.get()))
    points.push_back(on.param(point));
  // Weights and knots carry over unchanged, so the flat curve keeps the parameters of the B-spline
  // it came from.
  return bs2_curve_from_ctrlpts(bs3_curve_degree(bs.get()), points, bs3_curve_weights(bs.get()),
                                bs3_curve_knots(bs.get()));
}

/// The whole periods that bring the middle of the nodes' box into the surface's range.
ZEQpar_vec offsetIntoRange(const std::vector<uv_node>& nodes, const surface& on) {
  ZEQpar_box box;
  for (const uv_node& node : nodes) box |= node.at;
  ZEQpar_vec offset;
  for (int d : {0, 1}) {
    // One shift serves the whole curve, so it stays in one piece across a seam. With a period of
    // 6, a range of 0 to 6 and a middle at 7, the offset is -6.
    const double middle = box.mid()[d], period = on.natural_period(d);
    if (period > 0)
      offset[d] =
          placed_in_period(middle, {}, on.param_range(d).widened(1e-7 * period), period) - middle;
  }
  return offset;
}

}  // namespace

pcurve_fit fit_pcurve_bs2(const curve& cu, const ZEQinterval& range, const surface& on, double tol,
                          std::optional<ZEQpar_pos> near) {
  if (!range.finite() || range.length() <= 0 || cu.undefined() || on.undefined()) return {};
  if (is_plane(on)) {
    if (bs2_curve exact = flattened(cu, range, static_cast<const plane&>(on)))
      return {exact, {}, 0};
  }
  uv_tracer tracer(cu, range, on, std::max(tol, ZEQresabs / 10));
  if (!tracer.trace(near)) return {};
  const std::vector<uv_node>& nodes = tracer.nodes();
  return {tracer.linear() ? make_uv_line(nodes.front().at, nodes.back().at, range)
                          : make_hermite_bs2(nodes),
          near ? ZEQpar_vec() : offsetIntoRange(nodes, on), tracer.achieved()};
}

pcurve project_curve(const curve& cu, const ZEQinterval& range, const surface& on, double tol,
                     std::optional<ZEQpar_pos> near) {
  const pcurve_fit fit = fit_pcurve_bs2(cu, range, on, tol, near);
  if (!fit.bs) return {};
  // The pcurve takes over the B-spline and records the requested tolerance, not the achieved one.
  pcurve projected(fit.bs, tol, on);
  return projected += fit.offset;
}

bs2_curve bs2_curve_for_curve_on_surf(bs3_curve cu, double start, double end, bs3_surface on,
                                      double tol) {
  if (!cu || !on) return nullptr;
  return project_curve(intcurve(bs3_curve_copy(cu)), {start, end}, spline(bs3_surface_copy(on)),
                       tol)
      .make_bs2();
}

std::vector<fit_sample> initialize_fit_arrays(const curve& cu, const surface& on, int count) {
  const ZEQinterval range = cu.param_range();
  std::vector<fit_sample> samples;
  if (!range.finite() || range.empty() || count < 2) return samples;
  std::optional<ZEQpar_pos> previous;
  for (int i = 0; i < count; ++i) {
    const ZEQposition p = cu.eval_position(range.interpolate(i / (count - 1.0)));
    ZEQpar_pos uv = on.param(p, previous);
    // Saved before the clamping below, so the next search starts from the foot as found and can
    // run on over a seam.
    previous = uv;
    for (int d : {0, 1}) {
      // A surface may cover only part of a natural period. The value is then moved by whole
      // periods before it is clamped, and the foot is evaluated from the result so that it matches
      // uv.
      if (!on.periodic(d))
        uv[d] = on.param_range(d).clamp(
            placed_in_period(uv[d], {}, on.param_range(d), on.natural_period(d)));
    }
    samples.push_back({p, on.eval_position(uv), uv, on.singular_u(uv.u) || on.singular_v(uv.v)});
  }
  return samples;
}
