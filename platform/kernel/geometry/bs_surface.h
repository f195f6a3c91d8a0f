#pragma once

// The kernel's B-spline surfaces. A function that returns a surface gives a new one, which the
// caller owns; null means that none could be made. Whatever is not offered here is on the
// `bspline::Surface` inside: `get_sur()`.

#include <functional>

#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/surface.h"
#include "spline/surface.h"

class bs3_surf_def final {
 public:
  /// Finds the poles, within ZEQresabs.
  explicit bs3_surf_def(bspline::Surface surface);
  const bspline::Surface& get_sur() const { return surface_; }
  bspline::Surface& get_sur() { return surface_; }
  /// Which ends of a direction, 0 for u and 1 for v, collapse to a point.
  bspline::Poles poles(int direction) const { return poles_[direction]; }
  void set_poles(bspline::Poles u, bspline::Poles v) { poles_ = {u, v}; }

 private:
  bspline::Surface surface_;
  std::array<bspline::Poles, 2> poles_;
};

using bs3_surface_ptr = std::unique_ptr<bs3_surf_def>;
using bs3_surface_view = const bs3_surf_def*;

/// Null for nothing.
bs3_surface bs3_surface_new(std::optional<bspline::Surface> surface);

constexpr double bs3_surface_knottol() { return bs3_curve_knottol(); }

/// One direction of a net.
struct bs3_direction {
  int degree = 0, count = 0;
  /// The full knot vector, clamped or not.
  std::span<const double> knots;
  /// One that is not open holds only when the end rows meet within the point tolerance.
  bspline::Form form = bspline::Form::Open;
  /// End rows known to be poles; those that collapse within ZEQresabs are found in any case.
  bspline::Poles poles = bspline::kNoPole;
};

/// Point (i, j) is at i * v.count + j; `weights` is empty for a polynomial surface. Null on
/// inconsistent data.
bs3_surface bs3_surface_from_ctrlpts(const bs3_direction& u, const bs3_direction& v,
                                     std::span<const ZEQposition> points,
                                     std::span<const double> weights, double pointTol = ZEQresabs,
                                     double knotTol = bs3_surface_knottol());
/// The poles in u and in v of a net of `uCount` rows of `vCount` points.
std::array<bspline::Poles, 2> set_poles(std::span<const ZEQposition> points, int uCount, int vCount,
                                        double tol);

/// Both accept null; deleting clears the pointer.
bs3_surface bs3_surface_copy(bs3_surface_view bs);
void bs3_surface_delete(bs3_surface& bs);

ZEQinterval bs3_surface_range(bs3_surface_view bs, int direction);
inline ZEQinterval bs3_surface_range_u(bs3_surface_view bs) { return bs3_surface_range(bs, 0); }
inline ZEQinterval bs3_surface_range_v(bs3_surface_view bs) { return bs3_surface_range(bs, 1); }
inline ZEQpar_box bs3_surface_range(bs3_surface_view bs) {
  return {bs3_surface_range_u(bs), bs3_surface_range_v(bs)};
}
inline int bs3_surface_degree_u(bs3_surface_view bs) { return bs->get_sur().degree(0); }
inline int bs3_surface_degree_v(bs3_surface_view bs) { return bs->get_sur().degree(1); }
inline int bs3_surface_ncu(bs3_surface_view bs) { return bs->get_sur().count(0); }
inline int bs3_surface_ncv(bs3_surface_view bs) { return bs->get_sur().count(1); }
inline const std::vector<double>& bs3_surface_knots_u(bs3_surface_view bs) {
  return bs->get_sur().knots(0).values();
}
inline const std::vector<double>& bs3_surface_knots_v(bs3_surface_view bs) {
  return bs->get_sur().knots(1).values();
}
/// Point (i, j) is at i * ncv + j.
std::vector<ZEQposition> bs3_surface_control_points(bs3_surface_view bs);
/// The box of the control points.
ZEQbox bs3_surface_box(bs3_surface_view bs);
inline bspline::Poles bs3_surface_poles_u(bs3_surface_view bs) { return bs->poles(0); }
inline bspline::Poles bs3_surface_poles_v(bs3_surface_view bs) { return bs->poles(1); }

/// The position and the derivatives up to `order`, at most 3.
surface_point bs3_surface_eval(const ZEQpar_pos& uv, bs3_surface_view bs, int order = 2,
                               evaluate_surface_quadrant quadrant = evaluate_surface_above_above);
inline ZEQposition bs3_surface_position(const ZEQpar_pos& uv, bs3_surface_view bs) {
  return to_position(bs->get_sur().position(uv.u, uv.v));
}
/// The same at each u of `us` and v of `vs`, by rows of equal u.
std::vector<ZEQposition> bs3_surface_positions(std::span<const double> us,
                                               std::span<const double> vs, bs3_surface_view bs);

/// Periodic counts as closed too.
inline bool bs3_surface_closed(bs3_surface_view bs, int direction) {
  return bs->get_sur().form(direction) != bspline::Form::Open;
}
inline bool bs3_surface_periodic(bs3_surface_view bs, int direction) {
  return bs->get_sur().form(direction) == bspline::Form::Periodic;
}
inline bool bs3_surface_closed_u(bs3_surface_view bs) { return bs3_surface_closed(bs, 0); }
inline bool bs3_surface_closed_v(bs3_surface_view bs) { return bs3_surface_closed(bs, 1); }
inline bool bs3_surface_periodic_u(bs3_surface_view bs) { return bs3_surface_periodic(bs, 0); }
inline bool bs3_surface_periodic_v(bs3_surface_view bs) { return bs3_surface_periodic(bs, 1); }
inline void bs3_surface_set_open_u(bs3_surface bs) {
  bs->get_sur().setForm(0, bspline::Form::Open);
}
inline void bs3_surface_set_open_v(bs3_surface bs) {
  bs->get_sur().setForm(1, bspline::Form::Open);
}
inline void bs3_surface_set_closed_u(bs3_surface bs) {
  bs->get_sur().setForm(0, bspline::Form::Closed);
}
inline void bs3_surface_set_closed_v(bs3_surface bs) {
  bs->get_sur().setForm(1, bspline::Form::Closed);
}
inline void bs3_surface_set_periodic_u(bs3_surface bs) {
  bs->get_sur().setForm(0, bspline::Form::Periodic);
}
inline void bs3_surface_set_periodic_v(bs3_surface bs) {
  bs->get_sur().setForm(1, bspline::Form::Periodic);
}
/// Each finds the form from the end rows, and stores it.
inline bspline::Form bs3_surface_determine_form_u(bs3_surface bs) {
  return bs->get_sur().determineForm(0, ZEQresabs);
}
inline bspline::Form bs3_surface_determine_form_v(bs3_surface bs) {
  return bs->get_sur().determineForm(1, ZEQresabs);
}

/// The part over `box`, each direction as in `bs3_curve_subset`. Null when nothing is left.
bs3_surface bs3_surface_subset(bs3_surface_view bs, const ZEQpar_box& box);
/// The curve along `direction` at the value `at` of the other parameter.
bs3_curve bs3_surface_param_line(bs3_surface_view bs, int direction, double at);
/// What was at t in that direction is then at -t.
void bs3_surface_reverse(bs3_surface bs, int direction);
void bs3_surface_trans(bs3_surface bs, const ZEQtransf& transf);

/// Lowers inner multiplicities above the degree where there is no gap. True when it did.
bool bs3_surface_remove_extra_knots(bs3_surface bs);
/// Moves apart control points that lie within `tol`, barely changing the shape; a pole stays. True
/// when it did.
bool bs3_surface_fix_degeneracy(bs3_surface bs, double tol = ZEQresabs);

/// Gives the position and, when `order` is 2, both first derivatives and the mixed second one. The
/// position is the same at either order.
using bs3_surface_source = std::function<surface_point(const ZEQpar_pos& uv, int order,
                                                       evaluate_surface_quadrant quadrant)>;
/// A bicubic within `tol` of the source at equal parameters. The seeds ascend from one end of each
/// range to the other, and include the creases. Null when the tolerance cannot be met.
bs3_surface bs3_surface_proc(const bs3_surface_source& source, std::span<const double> uSeeds,
                             std::span<const double> vSeeds, double tol,
                             double* achieved = nullptr);
