#pragma once

#include "spline/strip.h"

namespace bspline {

/// A B-spline curve, rational or not; its knots are always clamped. Beyond its range an open curve
/// continues its end spans, and a periodic one repeats, each period starting where the last ended.
class Curve {
 public:
  /// `strip` is clamped and of width 1.
  explicit Curve(Strip strip, Form form = Form::Open);
  /// From a full knot vector, clamped or not, and optional weights. Nothing on inconsistent data.
  static std::optional<Curve> make(int degree, std::span<const Vec> points,
                                   std::span<const double> weights, std::span<const double> knots,
                                   double knotTolerance = 0);

  const Strip& strip() const { return strip_; }
  const Knots& knots() const { return strip_.knots; }
  int degree() const { return knots().degree(); }
  int count() const { return knots().count(); }
  double start() const { return knots().start(); }
  double end() const { return knots().end(); }
  bool rational() const { return rational_; }
  Vec point(int i) const { return strip_.points[i].point(); }
  double weight(int i) const { return strip_.points[i].w; }
  std::vector<Vec> points() const;
  void setPoint(int i, const Vec& point, double weight);
  /// Replaces each control point p by map(p).
  template <class Map>
  void transform(const Map& map) {
    for (Weighted& p : strip_.points) p = Weighted::of(map(p.point()), p.w);
  }

  Form form() const { return form_; }
  void setForm(Form form) { form_ = form; }
  /// Open unless the ends meet within `tolerance`; then periodic if it was, or if they are tangent.
  Form determineForm(double tolerance);

  /// `result[k]` receives the derivative of order k; orders above `kMaxDegree` are given as zero.
  /// Does not allocate.
  void evaluate(double t, std::span<Vec> result, Side side = Side::Above) const;
  Vec position(double t, Side side = Side::Above) const;
  Vec derivative(double t, Side side = Side::Above) const;
  /// The unit tangent at each end, also where the derivative vanishes.
  Vec startTangent() const;
  Vec endTangent() const;
  /// The box of the control points.
  Box box() const;

  /// The part from `from` to `to`: of an open curve, as far as it lies in the range; of a closed
  /// one, in any period and at most one long. Nothing when no length is left.
  std::optional<Curve> subset(double from, double to) const;
  /// What was at t is then at -t.
  void negate() { strip_.negate(); }
  void reparametrise(double start, double end) { strip_.knots.reparametrise(start, end); }
  /// Does nothing for a degree that is not higher, or above `kMaxDegree`.
  void raiseDegree(int degree);
  void insertKnots(std::span<const Break> breaks) { strip_ = strip_.withBreaks(breaks); }
  /// Continues with `next`, whose range is shifted to follow on.
  void append(Curve next);
  /// See `Strip`.
  bool closeGaps(double tolerance) { return strip_.closeGaps(tolerance); }
  bool dropSmoothJoints(double tolerance) { return strip_.dropSmoothJoints(tolerance); }

  bool operator==(const Curve&) const = default;

 private:
  Vec drift() const { return point(count() - 1) - point(0); }

  Strip strip_;
  Form form_;
  bool rational_;
};

/// Gives both the same degree and knots; `b` takes the range of `a`.
void makeCompatible(Curve& a, Curve& b);

}  // namespace bspline
