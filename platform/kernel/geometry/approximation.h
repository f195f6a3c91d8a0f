#pragma once

#include <vector>

#include "kernel/geometry/analytic_curves.h"
#include "kernel/geometry/bs_fwd.h"
#include "kernel/geometry/surface.h"

// B-spline forms of curves and surfaces. The caller owns each result, which is null when the range
// is empty or unbounded or the fit fails. `achieved` receives the deviation at equal parameters.

bs3_curve bs3_curve_make_str(const straight& line, double start, double end);
/// A rational curve of the exact shape, with so many spans that it also keeps within `tol` of the
/// ellipse at equal parameters. It has at most 4096 spans: when those fall short of `tol` it keeps
/// within the error they reach, given in `achieved`, and when that is above ZEQresfit too (a whole
/// turn of a radius beyond some 60 km) there is no curve.
bs3_curve bs3_curve_make_ell(const ellipse& arc, double start, double end, double tol,
                             double* achieved = nullptr);
/// Any curve from `start` to `end`, in its own direction; of the exact shape where there is one.
bs3_curve bs3_curve_make_cur(const curve& cu, double start, double end, double tol,
                             double* achieved = nullptr);

/// A polynomial B-spline over `box` at the surface's own parameters, within `tol` (and within
/// ZEQresfit); an exact spline gives its own B-spline, cut down. The surface's sense is ignored.
bs3_surface bs3_surface_fit_sur(const surface& s, const ZEQpar_box& box, double tol,
                                double* achieved = nullptr);

/// A B-spline of the part of the surface that lies in `region`, or more; of a spline with a finite
/// range, all of it. It keeps the surface's parameters, except that v is negated for a left-handed
/// analytic surface and for a reversed spline, so that du x dv follows their normal.
bs3_surface bs3_surface_make_sur(const surface& s, const ZEQbox& region, double tol,
                                 double* achieved = nullptr);

/// A point of a curve that is being fitted.
struct fit_point {
  double param = 0;
  ZEQposition position;
  /// The first derivative.
  ZEQvector direction;
};

/// Fits a cubic B-spline to a curve that a derived class knows by `true_point`.
class curve_interp {
 public:
  explicit curve_interp(double fitol) : fitol_(fitol) {}
  curve_interp(const curve_interp&) = delete;
  curve_interp& operator=(const curve_interp&) = delete;
  virtual ~curve_interp();

  /// Moves a point of the fit so far onto the true curve, and sets its direction there. The length
  /// of the direction does not matter: the fit keeps its own speed.
  virtual void true_point(fit_point& point) const = 0;

  /// Adds points between the starting ones until the tolerance is met; a kernel error if it cannot.
  void fit();
  /// Hands over the fitted B-spline; null before `fit`.
  bs3_curve obj_bs();

 protected:
  /// The starting points, two or more, by ascending parameter.
  std::vector<fit_point> points;
  /// Whether the last of them is the first again.
  bool periodic = false;

 private:
  double fitol_;
  bs3_curve fitted_ = nullptr;
};
