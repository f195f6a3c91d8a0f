#pragma once

// The kernel's B-spline curves, in model space (bs3) and in a parameter plane (bs2). A function
// that returns a curve gives a new one, which the caller owns; null means that none could be made.
// Whatever is not offered here is on the `bspline::Curve` inside: `get_cur()`.

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "kernel/geometry/bs_fwd.h"
#include "kernel/geometry/curve.h"
#include "kernel/math/param.h"
#include "spline/curve.h"

inline bspline::Vec to_vec(const ZEQvector& v) { return {v.x, v.y, v.z}; }
inline bspline::Vec to_vec(const ZEQposition& p) { return {p.x, p.y, p.z}; }
inline bspline::Vec to_vec(const ZEQpar_pos& p) { return {p.u, p.v, 0}; }
inline bspline::Vec to_vec(const ZEQpar_vec& d) { return {d.du, d.dv, 0}; }
inline ZEQvector to_vector(const bspline::Vec& v) { return {v.x, v.y, v.z}; }
inline ZEQposition to_position(const bspline::Vec& v) { return {v.x, v.y, v.z}; }
inline ZEQpar_pos to_par_pos(const bspline::Vec& v) { return {v.x, v.y}; }
inline ZEQpar_vec to_par_vec(const bspline::Vec& v) { return {v.x, v.y}; }
inline bspline::Side to_side(evaluate_curve_side side) {
  return side == evaluate_curve_below ? bspline::Side::Below : bspline::Side::Above;
}

/// What the two kinds of curve share.
class bs_curve_def {
 public:
  explicit bs_curve_def(bspline::Curve curve) : curve_(std::move(curve)) {}
  const bspline::Curve& get_cur() const { return curve_; }
  bspline::Curve& get_cur() { return curve_; }

 private:
  bspline::Curve curve_;
};

class bs3_curve_def final : public bs_curve_def {
 public:
  using bs_curve_def::bs_curve_def;
};

/// Its points have z = 0. A periodic one need not be closed: it may run once round a cylinder.
class bs2_curve_def final : public bs_curve_def {
 public:
  using bs_curve_def::bs_curve_def;
};

using bs3_curve_ptr = std::unique_ptr<bs3_curve_def>;
using bs2_curve_ptr = std::unique_ptr<bs2_curve_def>;
using bs3_curve_view = const bs3_curve_def*;
using bs2_curve_view = const bs2_curve_def*;

/// Null for nothing.
bs3_curve bs3_curve_new(std::optional<bspline::Curve> curve);
bs2_curve bs2_curve_new(std::optional<bspline::Curve> curve);

/// Knots closer than this are one knot.
constexpr double bs3_curve_knottol() { return ZEQresnor; }

/// From a full knot vector, clamped or not; `weights` is empty for a polynomial curve. A form that
/// is not open holds only when the ends meet within `pointTol`. Null on inconsistent data.
bs3_curve bs3_curve_from_ctrlpts(int degree, std::span<const ZEQposition> points,
                                 std::span<const double> weights, std::span<const double> knots,
                                 bspline::Form form = bspline::Form::Open,
                                 double pointTol = ZEQresabs, double knotTol = bs3_curve_knottol());
bs2_curve bs2_curve_from_ctrlpts(int degree, std::span<const ZEQpar_pos> points,
                                 std::span<const double> weights, std::span<const double> knots,
                                 bspline::Form form = bspline::Form::Open,
                                 double pointTol = ZEQresabs, double knotTol = bs3_curve_knottol());
/// (u, v) becomes (u, v, 0).
bs3_curve bs3_curve_from_bs2(bs2_curve_view bs);

/// Copying and deleting accept null; deleting clears the pointer.
bs3_curve bs3_curve_copy(bs3_curve_view bs);
bs2_curve bs2_curve_copy(bs2_curve_view bs);
void bs3_curve_delete(bs3_curve& bs);
void bs2_curve_delete(bs2_curve& bs);

/// Empty for null.
ZEQinterval bs3_curve_range(bs3_curve_view bs);
ZEQinterval bs2_curve_range(bs2_curve_view bs);
inline int bs3_curve_degree(bs3_curve_view bs) { return bs->get_cur().degree(); }
inline int bs2_curve_degree(bs2_curve_view bs) { return bs->get_cur().degree(); }
inline int bs3_curve_num_ctlpts(bs3_curve_view bs) { return bs->get_cur().count(); }
/// The full, clamped knot vector.
inline const std::vector<double>& bs3_curve_knots(bs3_curve_view bs) {
  return bs->get_cur().knots().values();
}
inline const std::vector<double>& bs2_curve_knots(bs2_curve_view bs) {
  return bs->get_cur().knots().values();
}
std::vector<ZEQposition> bs3_curve_control_points(bs3_curve_view bs);
std::vector<ZEQpar_pos> bs2_curve_control_points(bs2_curve_view bs);
/// Empty for a polynomial curve.
std::vector<double> bs3_curve_weights(bs3_curve_view bs);
void bs3_curve_set_ctrlpt(bs3_curve bs, int index, const ZEQposition& point, double weight);
/// The box of the control points.
ZEQbox bs3_curve_box(bs3_curve_view bs);
ZEQpar_box bs2_curve_box(bs2_curve_view bs);

/// `derivatives[i]` receives the derivative of order i + 1.
ZEQposition bs3_curve_evaluate(double t, bs3_curve_view bs, std::span<ZEQvector> derivatives,
                               evaluate_curve_side side = evaluate_curve_unknown);
curve_point bs3_curve_eval(double t, bs3_curve_view bs,
                           evaluate_curve_side side = evaluate_curve_unknown);
inline ZEQposition bs3_curve_position(double t, bs3_curve_view bs) {
  return to_position(bs->get_cur().position(t));
}
inline ZEQpar_pos bs2_curve_position(double t, bs2_curve_view bs) {
  return to_par_pos(bs->get_cur().position(t));
}
inline ZEQpar_vec bs2_curve_deriv(double t, bs2_curve_view bs,
                                  evaluate_curve_side side = evaluate_curve_unknown) {
  return to_par_vec(bs->get_cur().derivative(t, to_side(side)));
}
ZEQunit_vector bs3_curve_start_tangent(bs3_curve_view bs);
ZEQunit_vector bs3_curve_end_tangent(bs3_curve_view bs);

/// What was at t is then at -t. Null is left alone, here and by `reparam`.
void bs3_curve_reverse(bs3_curve bs);
void bs2_curve_reverse(bs2_curve bs);
/// Maps the range linearly onto [start, end]; does nothing unless start < end, both finite.
void bs3_curve_reparam(double start, double end, bs3_curve bs);
void bs2_curve_reparam(double start, double end, bs2_curve bs);
void bs3_curve_trans(bs3_curve bs, const ZEQtransf& transf);
void bs2_curve_par_trans(bs2_curve bs, const ZEQpar_transf& transf);

/// Periodic counts as closed too.
inline bool bs3_curve_open(bs3_curve_view bs) {
  return bs->get_cur().form() == bspline::Form::Open;
}
inline bool bs3_curve_closed(bs3_curve_view bs) { return !bs3_curve_open(bs); }
inline bool bs3_curve_periodic(bs3_curve_view bs) {
  return bs->get_cur().form() == bspline::Form::Periodic;
}
inline bool bs2_curve_closed(bs2_curve_view bs) {
  return bs->get_cur().form() != bspline::Form::Open;
}
inline bool bs2_curve_periodic(bs2_curve_view bs) {
  return bs->get_cur().form() == bspline::Form::Periodic;
}
/// The length of the range of a closed curve; 0 for an open one.
inline double bs3_curve_period(bs3_curve_view bs) {
  return bs3_curve_closed(bs) ? bs->get_cur().knots().length() : 0;
}
inline void bs3_curve_set_open(bs3_curve bs) { bs->get_cur().setForm(bspline::Form::Open); }
inline void bs3_curve_set_closed(bs3_curve bs) { bs->get_cur().setForm(bspline::Form::Closed); }
inline void bs3_curve_set_periodic(bs3_curve bs) { bs->get_cur().setForm(bspline::Form::Periodic); }
inline void bs2_curve_set_open(bs2_curve bs) { bs->get_cur().setForm(bspline::Form::Open); }
inline void bs2_curve_set_closed(bs2_curve bs) { bs->get_cur().setForm(bspline::Form::Closed); }
inline void bs2_curve_set_periodic(bs2_curve bs) { bs->get_cur().setForm(bspline::Form::Periodic); }
/// Both find the form from the ends, and store it.
inline bspline::Form bs3_curve_determine_form(bs3_curve bs) {
  return bs->get_cur().determineForm(ZEQresabs);
}
inline void bs3_curve_set_form(bs3_curve bs) { bs3_curve_determine_form(bs); }

/// The part over `range`. That of a closed curve may lie in any period and cross the seam; an open
/// curve is cut to its own range. Null when nothing is left.
bs3_curve bs3_curve_subset(bs3_curve_view bs, const ZEQinterval& range);
bs2_curve bs2_curve_subset(bs2_curve_view bs, const ZEQinterval& range);
/// `first` followed by `second`, whose range is shifted to follow on. Both stay the caller's.
bs3_curve bs3_curve_join(bs3_curve_view first, bs3_curve_view second);
/// Gives both the same degree and knots; `b` takes the range of `a`.
void bs3_curve_compat(bs3_curve a, bs3_curve b);
/// Raises the degree by one.
void bs3_curve_degree_elevate(bs3_curve bs);

/// The parameter of the nearest point.
double bs3_curve_invert(const ZEQposition& point, bs3_curve_view bs);
double bs3_curve_length(bs3_curve_view bs);
/// The normal of the one plane that holds the curve; nothing for a straight or a twisted one.
std::optional<ZEQunit_vector> bs3_curve_planar(bs3_curve_view bs, double tol = ZEQresabs);
/// Ascending pairs (a, b), a < b, at which the curve crosses itself. A seam is no crossing.
std::vector<std::pair<double, double>> bs3_curve_self_int(bs3_curve_view bs,
                                                          double tol = ZEQresabs);

/// Lowers inner multiplicities above the degree where there is no gap. True when it did.
bool bs3_curve_fix_extra_knots(bs3_curve bs);
/// Moves apart control points that lie within `tol`, barely changing the shape. True when it did.
bool bs3_curve_fix_coi_verts(bs3_curve bs, double tol = ZEQresabs);

/// The cubic through the points, by chord length. A zero tangent leaves that end free, and equal
/// consecutive points count as one.
bs3_curve bs3_curve_interp(std::span<const ZEQposition> points, const ZEQunit_vector& startTangent,
                           const ZEQunit_vector& endTangent);
/// The cubic through the points at the given parameters, with optional end derivatives.
bs3_curve bs3_curve_interp_knots(std::span<const ZEQposition> points,
                                 std::span<const double> parameters,
                                 std::optional<ZEQvector> startDerivative = {},
                                 std::optional<ZEQvector> endDerivative = {});
