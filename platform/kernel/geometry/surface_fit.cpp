/*
 * Approximates a surface by a bicubic spline over a finite parameter box and reports the error
 * reached. Given a region of model space instead, the code first works out which parameters cover
 * it, fits over those, then reverses v where the surface's sense is turned. A spline backed by a
 * net_spl_sur skips the fit: a piece of its own bs3_surface is cut out.
 */
#include <algorithm>

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/ranges.h"
#include "kernel/geometry/spl_sur.h"

namespace {

bs3_surface fitBicubic(const surface& s, const ZEQpar_box& box, double tol, double& achieved) {
  const auto source = [&](const ZEQpar_pos& uv, int order, evaluate_surface_quadrant quadrant) {
    return s.evaluate(uv, order, quadrant);
  };
  bs3_surface fitted = bs3_surface_proc(source, s.spans(0, box.u_range()),
                                        s.spans(1, box.v_range()), tol, &achieved);
  for (int d : {0, 1}) {
    if (fitted && period_within(box.range(d), s.natural_period(d)) > 0)
      fitted->get_sur().setForm(d, bspline::Form::Periodic);
  }
  return fitted;
}

/// The parameters of the part of the surface in `region`: all of them in a bounded direction.
ZEQpar_box parametersCovering(const surface& s, const ZEQbox& region) {
  ZEQpar_box box = s.param_range();
  if (box.finite()) return box;
  if (region.empty() || !region.finite()) return {};
  ZEQpar_box feet;
  for (int corner = 0; corner < 8; ++corner) feet |= s.param(region.corner(corner));
  feet |= s.param(region.mid());
  for (int d : {0, 1}) {
    if (box.range(d).finite()) continue;
    // The feet on a cone do not move linearly with the point.
    const double speed = s.evaluate(feet.mid(), 1).d(d).len();
    // The margin is a model-space length, which the speed turns into parameters: a curved surface
    // moving 2 per unit, in a region of diagonal 10, gets about 2.5 more at each end.
    const double margin = (is_plane(s) ? 0 : region.diagonal().len() / 2) + ZEQresfit;
    // Intersecting keeps an end that the surface itself bounds; the floor on `speed` prevents
    // division by zero.
    box.range(d) &= feet.range(d).widened(margin / std::max(speed, ZEQresmch));
  }
  return box;
}

}  // namespace

bs3_surface bs3_surface_fit_sur(const surface& s, const ZEQpar_box& box, double tol,
                                double* achieved) {
  double unwanted = 0;
  double& error = achieved ? *achieved : unwanted;
  // Set before the early returns, so a null or subset result reports zero.
  error = 0;
  if (s.undefined() || !box.finite() || box.u_range().length() <= 0 || box.v_range().length() <= 0)
    return nullptr;
  if (const auto* sp = dynamic_cast<const spline*>(&s);
      sp && dynamic_cast<const net_spl_sur*>(&sp->get_spl_sur())) {
    return bs3_surface_subset(sp->sur(), box);
  }
  return fitBicubic(s, box, std::clamp(tol, ZEQresabs / 10, ZEQresfit), error);
}

bs3_surface bs3_surface_make_sur(const surface& s, const ZEQbox& region, double tol,
                                 double* achieved) {
  if (s.undefined()) return nullptr;
  bs3_surface made = bs3_surface_fit_sur(s, parametersCovering(s, region), tol, achieved);
  const bool turned = is_spline(s) ? static_cast<const spline&>(s).reversed() : s.left_handed_uv();
  if (made && turned) bs3_surface_reverse(made, 1);
  return made;
}
