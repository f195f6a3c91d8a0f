#pragma once

#include <array>

#include "spline/curve.h"

namespace bspline {

inline constexpr int kMaxSurfaceOrder = 3;

/// `d[i][j]` is the derivative of order i in u and j in v; only those asked for are set, and the
/// others are left uninitialised, so that an evaluation need not clear them.
struct SurfaceDerivatives {
  SurfaceDerivatives() {}
  union {
    Vec d[kMaxSurfaceOrder + 1][kMaxSurfaceOrder + 1];
  };
};

/// Bits that tell which end rows of a net collapse to a point.
enum Poles { kNoPole = 0, kLowPole = 1, kHighPole = 2, kBothPoles = 3 };

/// A B-spline surface, rational or not; its knots are always clamped. A `direction` is 0 for u and
/// 1 for v. Beyond its range it continues its end spans, or repeats where it is periodic.
class Surface {
 public:
  /// Clamped knots; point (i, j) is at i * v.count() + j.
  Surface(Knots u, Knots v, std::vector<Weighted> points);
  /// From full knot vectors, clamped or not, and optional weights. Nothing on inconsistent data.
  static std::optional<Surface> make(int uDegree, int vDegree, int uCount, int vCount,
                                     std::span<const Vec> points, std::span<const double> weights,
                                     std::span<const double> uKnots, std::span<const double> vKnots,
                                     double knotTolerance = 0);
  /// As `make` without weights, from the points weighted by 1, which it takes over.
  static std::optional<Surface> makePolynomial(int uDegree, int vDegree, int uCount, int vCount,
                                               std::vector<Weighted> net,
                                               std::span<const double> uKnots,
                                               std::span<const double> vKnots,
                                               double knotTolerance = 0);

  const Knots& knots(int direction) const { return knots_[direction]; }
  int degree(int direction) const { return knots_[direction].degree(); }
  int count(int direction) const { return knots_[direction].count(); }
  bool rational() const { return rational_; }
  /// The weights of a polynomial net are all exactly 1, which a division would only repeat.
  Vec point(int i, int j) const { return rational_ ? at(i, j).point() : at(i, j).scaled(); }
  double weight(int i, int j) const { return at(i, j).w; }
  /// The points as stored, each multiplied by its weight: point (i, j) is at i * count(1) + j.
  std::span<const Weighted> net() const { return points_; }
  void setPoint(int i, int j, const Vec& point, double weight);
  /// Replaces each control point p by map(p).
  template <class Map>
  void transform(const Map& map) {
    for (Weighted& p : points_) p = Weighted::of(map(p.point()), p.w);
  }

  Form form(int direction) const { return forms_[direction]; }
  void setForm(int direction, Form form) { forms_[direction] = form; }
  /// Open unless the end rows meet within `tolerance`; then periodic if it was, or if they are
  /// tangent all along.
  Form determineForm(int direction, double tolerance);
  /// Which ends of `direction` collapse to a point within `tolerance`.
  Poles findPoles(int direction, double tolerance) const;

  /// All derivatives up to total `order`, at most `kMaxSurfaceOrder`. Does not allocate.
  void evaluate(double u, double v, int order, SurfaceDerivatives& result, Side uSide = Side::Above,
                Side vSide = Side::Above) const;
  Vec position(double u, double v) const;
  /// The positions at each u of `us` and v of `vs`, by rows of equal u: the same as `position`
  /// gives, found more cheaply.
  std::vector<Vec> positions(std::span<const double> us, std::span<const double> vs) const;
  /// The box of the control points.
  Box box() const;
  /// The curve along `direction` at the value `at` of the other parameter.
  Curve isoCurve(int direction, double at) const;

  /// As `Curve::subset`, in one direction.
  std::optional<Surface> subset(int direction, double from, double to) const;
  /// What was at t is then at -t.
  void negate(int direction);
  void reparametrise(int direction, double start, double end) {
    knots_[direction].reparametrise(start, end);
  }
  void raiseDegree(int direction, int degree);
  void insertKnots(int direction, std::span<const Break> breaks);
  /// See `Strip`; in both directions.
  bool closeGaps(double tolerance);
  bool dropSmoothJoints(double tolerance);

  /// The surface seen along one direction, and the way back.
  Strip along(int direction) const;
  void assign(int direction, Strip strip);

  bool operator==(const Surface&) const = default;

 private:
  /// Tells that every weight is exactly 1, which normalising would only confirm.
  enum UnitWeights { kUnitWeights };
  Surface(Knots u, Knots v, std::vector<Weighted> points, UnitWeights);
  /// With its knots clamped where they are not.
  static Surface clamped(Surface surface);

  const Weighted& at(int i, int j) const { return points_[i * count(1) + j]; }
  /// Point `index` along `direction` in line `line` of the other.
  Vec pointAlong(int direction, int index, int line) const {
    return direction == 0 ? point(index, line) : point(line, index);
  }
  double wrapped(int direction, double t, Side side) const;

  std::array<Knots, 2> knots_;
  std::vector<Weighted> points_;
  std::array<Form, 2> forms_{Form::Open, Form::Open};
  bool rational_;
};

}  // namespace bspline
