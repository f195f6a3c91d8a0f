/*
 * Replaces an exact, closed B-spline by one rebuilt over the wanted stretch, once a test shared by
 * curves and surfaces finds that the stretch passes the seam.
 */
#include "kernel/geometry/seam.h"

#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/spline.h"

namespace {

// With an own range of 0 to 1 the slack is 0.0001, so 0.5 to 1.5 passes, while 0 to 1.00005 counts
// as contained and 0.5 to 1.6 is too long.
bool runsOverSeam(bspline::Form form, const ZEQinterval& own, const ZEQinterval& wanted) {
  // A source's ranges overshoot a little without meaning to pass the seam.
  const double slack = 1e-4 * own.length();
  return form == bspline::Form::Closed && wanted.finite() && wanted.length() > 0 &&
         wanted.length() <= own.length() + slack && !own.contains(wanted, slack);
}

}  // namespace

void recut_over_seam(curve& cu, const ZEQinterval& wanted) {
  auto* closed = is_intcurve(cu) ? static_cast<intcurve*>(&cu) : nullptr;
  if (!closed || closed->undefined() || !closed->exact() ||
      !runsOverSeam(closed->cur()->get_cur().form(), cu.natural_range(), wanted)) {
    return;
  }
  // When no curve can be made, the old one stays.
  if (bs3_curve part = bs3_curve_make_cur(cu, wanted.start_pt(), wanted.end_pt(), ZEQresabs)) {
    *closed = intcurve(part, closed->fitol());
  }
}

void recut_over_seam(surface& s, const ZEQpar_box& wanted) {
  if (s.undefined() || !SUR_is_exact_spline(s)) return;
  auto& closed = static_cast<spline&>(s);
  const ZEQpar_box own = bs3_surface_range(closed.sur());
  ZEQpar_box kept = own;
  // Each direction is judged alone; one that does not pass its seam keeps its full range.
  for (int d : {0, 1}) {
    if (runsOverSeam(closed.sur()->get_sur().form(d), own.range(d), wanted.range(d)))
      kept.range(d) = wanted.range(d);
  }
  if (kept == own) return;
  if (bs3_surface part = bs3_surface_subset(closed.sur(), kept)) closed.set_sur(part);
}
