#pragma once

#include <optional>

#include "spline/knots.h"
#include "spline/vec.h"

namespace bspline {

/// A spline in one parameter whose coefficients are rows of control points: a curve has rows of
/// one, and a surface, seen along one direction, rows as long as the other. All knot arithmetic is
/// here.
struct Strip {
  Knots knots;
  int width = 1;
  /// Row after row.
  std::vector<Weighted> points;

  std::span<const Weighted> row(int i) const {
    return std::span(points).subspan(static_cast<std::size_t>(i) * width, width);
  }

  /// The same spline on other clamped knots, of the same degree or one higher, over its range or
  /// a part of it. They must allow each break in continuity that it really has there.
  Strip on(Knots target) const;
  /// With clamped ends, and no inner multiplicity above degree + 1.
  Strip clamped() const&;
  Strip clamped() &&;
  /// The part from `from` to `to`, which lie in the range. Nothing when it has no length.
  std::optional<Strip> part(double from, double to) const;
  /// The same for a periodic spline: the part may lie in any period, and cross the seam. It is cut
  /// to one period. Each period is moved by `drift` against the one before.
  std::optional<Strip> periodicPart(double from, double to, const Vec& drift) const;
  Strip withDegree(int degree) const;
  /// With each knot of `extra` raised to at least its multiplicity there.
  Strip withBreaks(std::span<const Break> extra) const;

  /// Lowers multiplicities above the degree where the two sides meet within `tolerance`.
  /// Returns whether there was any.
  bool closeGaps(double tolerance);
  /// Lowers multiplicities equal to the degree by one where the first derivative is continuous,
  /// so that no point moves by more than `tolerance`.
  bool dropSmoothJoints(double tolerance);

  /// What was at t is then at -t.
  void negate();
  void translate(const Vec& by);
  /// Adds `next`, of the same degree and width, at the end; its range is shifted to follow on. The
  /// two ends meet half way.
  void append(const Strip& next);

  bool operator==(const Strip&) const = default;
};

/// Whether `Strip::clamped` would change the knots.
bool needsClamping(const Knots& knots);

/// Homogeneous points; nothing unless all are finite and far from overflow, and the weights none or
/// as many, positive, and the largest within 1e15 times the smallest.
std::optional<std::vector<Weighted>> weigh(std::span<const Vec> points,
                                           std::span<const double> weights);
/// Whether the weights differ. When they do not, all are made exactly 1.
bool normaliseWeights(std::vector<Weighted>& points);

}  // namespace bspline
