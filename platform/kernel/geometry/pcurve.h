#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "kernel/geometry/bs_fwd.h"
#include "kernel/geometry/curve.h"
#include "kernel/geometry/surface.h"

class intcurve;

/// A point of a pcurve with its first two derivatives.
struct pcurve_point {
  ZEQpar_pos position;
  ZEQpar_vec d1, d2;
};

/// A curve in the parameter plane of a surface: at t, its 2-D B-spline at t (at -t when reversed)
/// plus its offset. Copies are cheap: they share the B-spline and the surface.
class pcurve {
 public:
  pcurve() = default;
  /// Owns `bs` and copies the surface.
  pcurve(bs2_curve bs, double fitol, const surface& on);
  /// The 2-D curve that `source` has on its surface 1 or 2, in the direction of `source`, or
  /// against it for -1 and -2. Undefined when `source` has none.
  pcurve(const intcurve& source, int index);

  bool undefined() const { return !bs_; }
  /// The B-spline, without the reversal and the offset; null when undefined. It stays owned by the
  /// pcurve, and a change in place shows in every copy.
  bs2_curve cur() const { return bs_.get(); }
  /// Gives this pcurve alone a new B-spline, which it owns.
  void set_cur(bs2_curve bs);
  /// A new B-spline with the reversal and the offset applied, which the caller owns.
  bs2_curve make_bs2() const;
  double fitol() const { return fitol_; }
  /// A kernel error when undefined.
  const surface& surf() const;
  void set_surf(const surface& on);
  bool reversed() const { return reversed_; }
  const ZEQpar_vec& offset() const { return offset_; }

  pcurve_point eval(double t, evaluate_curve_side side = evaluate_curve_unknown) const;
  ZEQpar_pos eval_position(double t) const;
  ZEQpar_vec eval_deriv(double t, evaluate_curve_side side = evaluate_curve_unknown) const {
    return eval(t, side).d1;
  }

  ZEQinterval param_range() const;
  /// 0 when not periodic.
  double param_period() const;
  bool periodic() const { return param_period() > 0; }
  /// A box that holds the stretch `range`.
  ZEQpar_box bound(const ZEQinterval& range) const;
  ZEQpar_box bound() const { return bound(param_range()); }
  /// The ends of `range` and the knots between them, ascending.
  std::vector<double> spans(const ZEQinterval& range) const;

  /// Reverses the direction: what was at t is then at -t.
  pcurve& negate();
  /// Moves it in the parameter plane.
  pcurve& operator+=(const ZEQpar_vec& shift);
  /// Moves its surface.
  pcurve& operator*=(const ZEQtransf& transf);
  /// Changes the parameter linearly, so that it runs over `range`.
  void reparam(const ZEQinterval& range);
  /// Cuts it down to `range`. False, with nothing changed, when nothing would be left.
  bool trim(const ZEQinterval& range);
  /// Returns the part before `t` and keeps the rest; nothing when `t` is not inside the range.
  std::optional<pcurve> split(double t);

 private:
  std::shared_ptr<bs2_curve_def> bs_;
  std::shared_ptr<const surface> surface_;
  double fitol_ = 0;
  bool reversed_ = false;
  ZEQpar_vec offset_;
};
