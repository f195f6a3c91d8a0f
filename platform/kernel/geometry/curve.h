#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kernel/math/box.h"
#include "kernel/math/transf.h"

enum curve_type { straight_type = 1, ellipse_type = 2, degenerate_type = 5, intcurve_type = 11 };

/// The side from which derivatives are taken at a break.
enum evaluate_curve_side {
  evaluate_curve_below = 0,
  evaluate_curve_above = 1,
  evaluate_curve_unknown = 2,
};

/// The same side, as seen in a negated parameter.
constexpr evaluate_curve_side opposite(evaluate_curve_side side) {
  if (side == evaluate_curve_unknown) return side;
  return side == evaluate_curve_below ? evaluate_curve_above : evaluate_curve_below;
}

/// A point of a curve with its first two derivatives.
struct curve_point {
  ZEQposition position;
  ZEQvector d1, d2;
};

/// The point of a curve that is nearest to another point.
struct curve_foot {
  ZEQposition position;
  double param = 0;
};

/// The equation of a curve in model space. Const operations are safe from several threads.
class curve {
 public:
  virtual ~curve() = default;

  virtual curve_type type() const = 0;
  virtual const char* type_name() const = 0;
  virtual std::unique_ptr<curve> make_copy() const = 0;
  std::unique_ptr<curve> copy_curve() const { return make_copy(); }
  /// Whether it lacks the data to be evaluated, as a default-constructed curve does.
  virtual bool undefined() const = 0;

  /// The position at `t`; `derivatives[i]` receives the derivative of order i + 1.
  virtual ZEQposition evaluate(double t, std::span<ZEQvector> derivatives,
                               evaluate_curve_side side = evaluate_curve_unknown) const = 0;
  curve_point eval(double t, evaluate_curve_side side = evaluate_curve_unknown) const;
  ZEQposition eval_position(double t) const { return evaluate(t, {}); }
  ZEQvector eval_deriv(double t, evaluate_curve_side side = evaluate_curve_unknown) const;
  /// The unit tangent, also where the first derivative vanishes.
  ZEQunit_vector eval_direction(double t, evaluate_curve_side side = evaluate_curve_unknown) const;

  /// The nearest point. On a periodic curve the parameter is the one nearest to `guess`, or else
  /// lies in `param_range()`. An intcurve keeps to its range, and an analytic curve ignores its
  /// limits. A guess is a hint: where it leads to no point within ZEQresfit, the whole curve is
  /// searched, and the guess only settles ties.
  virtual curve_foot point_perp(const ZEQposition& p, std::optional<double> guess = {}) const = 0;
  /// The nearest point of the stretch `range`, ends included.
  virtual curve_foot closest_point(const ZEQposition& p, const ZEQinterval& range) const;
  /// The foot of `closest_point` when it lies within `within` of `p`; none when no point of the
  /// stretch does. Cheaper where most of the curve keeps further off, which is not searched.
  virtual std::optional<curve_foot> closest_point_within(const ZEQposition& p,
                                                         const ZEQinterval& range,
                                                         double within) const;
  double param(const ZEQposition& p, std::optional<double> guess = {}) const {
    return point_perp(p, guess).param;
  }
  /// Whether the curve passes within `tol` of `p`.
  bool test_point(const ZEQposition& p, std::optional<double> guess = {},
                  double tol = ZEQresabs) const;

  /// The range and the period without the limits; a period of 0 when there is none.
  virtual ZEQinterval natural_range() const = 0;
  virtual double natural_period() const { return 0; }
  ZEQinterval param_range() const { return subsetted() ? subset_ : natural_range(); }
  /// 0 when not periodic, as when limited to less than a period or opened by `split`.
  double param_period() const;
  bool periodic() const { return param_period() > 0; }
  bool closed() const;

  /// Restricts the range further. On a periodic curve `range` may lie in any period.
  void limit(const ZEQinterval& range);
  void unlimit();
  bool subsetted() const { return subset_ != ZEQinterval::unbounded(); }
  /// Whether `split` has opened it.
  bool opened() const { return opened_; }
  /// Takes the limits of a saved curve as they are.
  void restore_limits(const ZEQinterval& range, bool opened) {
    subset_ = range;
    opened_ = opened;
  }
  /// A copy limited to `range`; undefined when nothing of the curve is left.
  std::unique_ptr<curve> subset(const ZEQinterval& range) const;
  /// Returns the part before `t` and keeps the rest; null when `t` is not inside the range. A
  /// periodic curve is only opened, to run from `t` round to `t`, and a copy of it is returned.
  std::unique_ptr<curve> split(double t);

  /// Reverses the direction: what was at t is then at -t.
  curve& negate();
  /// Moves the curve; every point keeps its parameter. Shearing an ellipse is a kernel error.
  virtual curve& operator*=(const ZEQtransf& transf) = 0;

  /// A box that holds the stretch `range`.
  virtual ZEQbox bound(const ZEQinterval& range) const = 0;
  /// The arc length; negative when `to` is below `from`.
  virtual double length(double from, double to) const;
  /// Ascending parameters from one end of a finite `range` to the other, between which the curve
  /// is smooth and simple (one polynomial piece, at most a quarter turn): where to sample it.
  virtual std::vector<double> spans(const ZEQinterval& range) const;

  /// The parameters inside the range, ascending, where the derivative of `order` (1 to 3) is the
  /// lowest to jump. A gap in position counts as order 1.
  virtual std::vector<double> discontinuities(int order) const;
  /// Those of every order up to `order`.
  std::vector<double> all_discontinuities(int order) const;

  /// The same kind, shape, direction and parameters; limits do not count.
  virtual bool operator==(const curve& other) const = 0;

 protected:
  curve() = default;
  curve(const curve&) = default;
  curve& operator=(const curve&) = default;

  virtual void reverse() = 0;
  /// `t` moved by whole periods to lie nearest to `guess`, or else to the range.
  double in_period(double t, std::optional<double> guess) const;

 private:
  ZEQinterval subset_ = ZEQinterval::unbounded();
  bool opened_ = false;
};

inline bool is_straight(const curve& c) { return c.type() == straight_type; }
inline bool is_ellipse(const curve& c) { return c.type() == ellipse_type; }
inline bool is_intcurve(const curve& c) { return c.type() == intcurve_type; }
