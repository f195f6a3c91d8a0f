#pragma once

#include <optional>
#include <span>
#include <vector>

namespace bspline {

inline constexpr int kMaxDegree = 25;

/// The side from which a spline is taken at a knot.
enum class Side { Below, Above };

/// A closed spline ends where it starts; a periodic one also repeats beyond its range.
enum class Form { Open = 0, Closed = 1, Periodic = 2 };

/// A distinct knot.
struct Break {
  double value = 0;
  int multiplicity = 0;
};

/// The values, or one order of derivatives, of the degree + 1 basis functions of a span.
using BasisRow = double[kMaxDegree + 1];

/// A degree and a full knot vector.
class Knots {
 public:
  Knots() = default;
  /// Takes the values unchecked.
  Knots(int degree, std::vector<double> values) : degree_(degree), values_(std::move(values)) {}
  /// Clamped, from two or more breaks whose end multiplicities are ignored.
  static Knots fromBreaks(int degree, std::span<const Break> breaks);
  /// Merges knots within `tolerance`. Nothing unless the degree is from 1 to `kMaxDegree` and the
  /// values are finite, ascend, suit `pointCount` points and leave a range of some length.
  static std::optional<Knots> checked(int degree, std::span<const double> values, int pointCount,
                                      double tolerance);

  int degree() const { return degree_; }
  /// The number of control points.
  int count() const { return static_cast<int>(values_.size()) - degree_ - 1; }
  const std::vector<double>& values() const { return values_; }
  double operator[](int i) const { return values_[i]; }
  double start() const { return values_[degree_]; }
  double end() const { return values_[count()]; }
  double length() const { return end() - start(); }
  /// The distinct knots from `start` to `end`, both included.
  std::vector<Break> breaks() const;

  /// The index of the knot that starts the span of `t`; beyond the range, the span at that end.
  /// Control points span - degree to span act on it.
  int span(double t, Side side = Side::Above) const;
  /// `rows[k]` receives the derivatives of order k, up to `order`, which is at most the degree.
  void basis(int span, double t, int order, BasisRow* rows) const;
  /// How many periods to take from `t` to bring it into the range. At the seam the side decides;
  /// the range's own ends stay.
  double periodsBeyond(double t, Side side) const;
  /// The knot that lies within rounding error of `t`, or else `t`.
  double snapped(double t) const;

  /// What was at t is then at -t.
  void negate();
  /// Maps the range linearly onto [start, end].
  void reparametrise(double start, double end);

  bool operator==(const Knots&) const = default;

 private:
  int degree_ = 0;
  std::vector<double> values_;
};

}  // namespace bspline
