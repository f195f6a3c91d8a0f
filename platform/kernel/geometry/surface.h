#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "kernel/math/box.h"
#include "kernel/math/param.h"
#include "kernel/math/transf.h"

class curve;

enum surface_type {
  plane_type = 1,
  cone_type = 2,
  sphere_type = 3,
  torus_type = 4,
  spline_type = 10,
};

/// The sides, in u and in v, from which derivatives are taken at a break.
enum evaluate_surface_quadrant {
  evaluate_surface_above_above = 0,
  evaluate_surface_below_above = 1,
  evaluate_surface_below_below = 2,
  evaluate_surface_above_below = 3,
};

/// A point of a surface with its partial derivatives; those not asked for are unspecified.
struct surface_point {
  ZEQposition position;
  ZEQvector du, dv;
  ZEQvector duu, duv, dvv;
  ZEQvector duuu, duuv, duvv, dvvv;

  /// The first derivative in a direction: 0 is u, 1 is v.
  const ZEQvector& d(int direction) const { return direction == 0 ? du : dv; }
};

/// The point of a surface that is nearest to another point.
struct surface_foot {
  ZEQposition position;
  ZEQpar_pos param;
};

/// A parameter line that collapses to a point: a pole or an apex.
struct surface_singularity {
  int direction = 0;  ///< The parameter that is fixed along the line: 0 is u, 1 is v.
  double value = 0;
  ZEQposition position;
};

/// The equation of a surface. Const operations are safe from several threads.
///
/// Neither negation nor a transform changes the parameters of any point, so pcurves stay valid
/// through both; what changes is `left_handed_uv`. A `direction` is 0 for u and 1 for v.
class surface {
 public:
  virtual ~surface() = default;

  virtual surface_type type() const = 0;
  virtual const char* type_name() const = 0;
  virtual std::unique_ptr<surface> make_copy() const = 0;
  std::unique_ptr<surface> copy_surf() const { return make_copy(); }
  /// Whether it lacks the data to be evaluated, as a default-constructed surface does.
  virtual bool undefined() const = 0;
  /// Whether coedges on it need pcurves: true of splines alone.
  bool parametric() const { return type() == spline_type; }

  /// The position and the derivatives up to `order`: at most 3, and 2 on an offset.
  virtual surface_point evaluate(
      const ZEQpar_pos& uv, int order,
      evaluate_surface_quadrant quadrant = evaluate_surface_above_above) const = 0;
  surface_point eval(const ZEQpar_pos& uv) const { return evaluate(uv, 2); }
  ZEQposition eval_position(const ZEQpar_pos& uv) const { return evaluate(uv, 0).position; }
  /// The unit normal; at a singularity, its limit along the parameter line that arrives there.
  virtual ZEQunit_vector eval_normal(const ZEQpar_pos& uv) const;
  /// Whether the normal opposes du x dv.
  virtual bool left_handed_uv() const = 0;

  /// The nearest point. A periodic parameter is the one nearest to `guess`, or else lies in
  /// `param_range()`; at a singularity the free parameter is the guess's. A spline keeps to its
  /// range, and an analytic surface ignores its limits. A guess is a hint: where it leads to no
  /// point within ZEQresfit, the whole surface is searched, and the guess only settles ties.
  virtual surface_foot point_perp(const ZEQposition& p,
                                  std::optional<ZEQpar_pos> guess = {}) const = 0;
  /// The foot that is reached by descending from `start`, with no wider search: the fast way to
  /// follow a curve that lies off the surface.
  virtual surface_foot local_perp(const ZEQposition& p, const ZEQpar_pos& start) const {
    return point_perp(p, start);
  }
  ZEQpar_pos param(const ZEQposition& p, std::optional<ZEQpar_pos> guess = {}) const {
    return point_perp(p, guess).param;
  }
  /// The normal at the foot of `p`.
  ZEQunit_vector point_normal(const ZEQposition& p, std::optional<ZEQpar_pos> guess = {}) const {
    return eval_normal(param(p, guess));
  }
  /// Whether the surface passes within `tol` of `p`.
  bool test_point(const ZEQposition& p, std::optional<ZEQpar_pos> guess = {},
                  double tol = ZEQresabs) const;

  /// The range and the period without the limits; a period of 0 when there is none.
  virtual ZEQinterval natural_range(int direction) const = 0;
  virtual double natural_period(int /*direction*/) const { return 0; }
  ZEQinterval param_range(int direction) const;
  ZEQpar_box param_range() const { return {param_range(0), param_range(1)}; }
  ZEQinterval param_range_u() const { return param_range(0); }
  ZEQinterval param_range_v() const { return param_range(1); }
  /// 0 when not periodic, as when limited to less than a period.
  double param_period(int direction) const;
  double param_period_u() const { return param_period(0); }
  double param_period_v() const { return param_period(1); }
  bool periodic(int direction) const { return param_period(direction) > 0; }
  bool periodic_u() const { return periodic(0); }
  bool periodic_v() const { return periodic(1); }
  /// Whether the two ends of the range are one curve, smoothly joined or not.
  virtual bool closed(int direction) const { return periodic(direction); }
  bool closed_u() const { return closed(0); }
  bool closed_v() const { return closed(1); }

  /// The poles and apexes of the unlimited surface.
  virtual std::vector<surface_singularity> singularities() const { return {}; }
  /// Whether the parameter line at `value` collapses to a point.
  bool singular(int direction, double value) const;
  bool singular_u(double u) const { return singular(0, u); }
  bool singular_v(double v) const { return singular(1, v); }

  /// Restricts the range further. In a periodic direction `range` may lie in any period.
  void limit(int direction, const ZEQinterval& range);
  void limit(const ZEQpar_box& box);
  void limit_u(const ZEQinterval& range) { limit(0, range); }
  void limit_v(const ZEQinterval& range) { limit(1, range); }
  void unlimit() { subset_ = {ZEQinterval::unbounded(), ZEQinterval::unbounded()}; }
  bool subsetted(int direction) const {
    return subset_.range(direction) != ZEQinterval::unbounded();
  }
  bool subsetted() const { return subsetted(0) || subsetted(1); }
  /// The limits; unbounded in a direction that has none.
  const ZEQpar_box& subset_range() const { return subset_; }
  /// Takes the limits of a saved surface as they are.
  void restore_limits(const ZEQpar_box& box) { subset_ = box; }
  /// A copy limited to `box`.
  std::unique_ptr<surface> subset(const ZEQpar_box& box) const;

  /// Turns the normal round.
  virtual surface& negate() = 0;
  /// Moves the surface, and its normal with it: an outward normal stays outward in a mirror.
  /// Shearing anything but an exact spline is a kernel error.
  virtual surface& operator*=(const ZEQtransf& transf) = 0;

  /// A box that holds the part over `box`.
  virtual ZEQbox bound(const ZEQpar_box& box) const = 0;
  /// Ascending parameters from one end of a finite `range` to the other, between which the surface
  /// is smooth and simple (one polynomial piece, at most a quarter turn): where to sample it.
  virtual std::vector<double> spans(int direction, const ZEQinterval& range) const;

  /// The curve along `direction` at the value `at` of the other parameter. It takes the surface's
  /// parameter and limits. Null where the line collapses to a point.
  std::unique_ptr<curve> param_line(int direction, double at) const;
  /// The curve along u at `v`, and the curve along v at `u`.
  std::unique_ptr<curve> u_param_line(double v) const;
  std::unique_ptr<curve> v_param_line(double u) const;

  /// The parameters inside the range, ascending, where the derivative of `order` (1 to 3) is the
  /// lowest to jump. A gap in position counts as order 1.
  virtual std::vector<double> discontinuities(int direction, int order) const;
  std::vector<double> discontinuities_u(int order) const { return discontinuities(0, order); }
  std::vector<double> discontinuities_v(int order) const { return discontinuities(1, order); }
  /// The order of the discontinuity at `value`; 0 when there is none.
  int discontinuous_at(int direction, double value) const;

  /// The same kind, shape, normal and parameters; limits do not count.
  virtual bool operator==(const surface& other) const = 0;

 protected:
  surface() = default;
  surface(const surface&) = default;
  surface& operator=(const surface&) = default;

  /// `param_line` on the unlimited surface, away from singularities.
  virtual std::unique_ptr<curve> whole_param_line(int direction, double at) const = 0;
  /// `uv` moved by whole periods to lie nearest to `guess`, or else to the range.
  ZEQpar_pos in_period(ZEQpar_pos uv, const std::optional<ZEQpar_pos>& guess) const;

 private:
  ZEQpar_box subset_{ZEQinterval::unbounded(), ZEQinterval::unbounded()};
};

inline bool is_plane(const surface& s) { return s.type() == plane_type; }
inline bool is_cone(const surface& s) { return s.type() == cone_type; }
inline bool is_sphere(const surface& s) { return s.type() == sphere_type; }
inline bool is_torus(const surface& s) { return s.type() == torus_type; }
inline bool is_spline(const surface& s) { return s.type() == spline_type; }

/// The curve along u at `v`, and the curve along v at `u`; null at a singularity.
std::unique_ptr<curve> sg_surface_u_param_line(const surface& s, double v);
std::unique_ptr<curve> sg_surface_v_param_line(const surface& s, double u);
