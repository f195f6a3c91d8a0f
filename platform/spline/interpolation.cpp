/*
 * Builds cubic curves through given points. `hermiteCurve` takes the derivatives as they are,
 * while `interpolate` solves for those that make the second derivative continuous and converts the
 * result to control points with single inner knots. `interpolateByChord` drops coincident points,
 * derives parameters from the distances and passes the rest to `interpolate`.
 */
#include <algorithm>

#include "spline/fit.h"

namespace bspline {
namespace {

constexpr int kCubic = 3;

/// The derivative at the first of up to four points, walked from `from` by `step`, of the
/// polynomial through them.
Vec endDerivativeOf(std::span<const Vec> points, std::span<const double> t, int from, int step) {
  // Uses divided differences in Newton's form. Two points give the slope of their chord. Values 0,
  // 1, 4 at 0, 1, 2 give 1 from the first order, then -1 times 1 from the second, hence 0, the
  // slope of the square at 0.
  const int count = std::min(static_cast<int>(points.size()), kCubic + 1);
  Vec differences[kCubic + 1], derivative;
  for (int i = 0; i < count; ++i) differences[i] = points[from + i * step];
  double factor = 1;
  for (int order = 1; order < count; ++order) {
    for (int i = 0; i + order < count; ++i) {
      differences[i] = (differences[i + 1] - differences[i]) /
                       (t[from + (i + order) * step] - t[from + i * step]);
    }
    derivative = derivative + factor * differences[0];
    factor *= t[from] - t[from + order * step];
  }
  return derivative;
}

/// The derivatives at the points that make the second derivative continuous.
std::vector<Vec> smoothDerivatives(std::span<const Vec> points, std::span<const double> t,
                                   const Vec& first, const Vec& last) {
  // Each inner point gives the equation after * d[i-1] + 2 (before + after) * d[i] + before *
  // d[i+1] = right, solved by one sweep forward and one back. Values 0, 1, 8 at 0, 1, 2 with end
  // derivatives 0 and 12 give 24 / 4 = 6, then 6 - 0.25 * 12 = 3. At least two points are
  // required, or `count - 2` would wrap.
  const std::size_t count = points.size();
  std::vector<Vec> derivatives(count);
  std::vector<double> upper(count);
  derivatives.front() = first;
  derivatives.back() = last;
  for (std::size_t i = 1; i + 1 < count; ++i) {
    const double before = t[i] - t[i - 1], after = t[i + 1] - t[i];
    const Vec right = 3 * (after / before * (points[i] - points[i - 1]) +
                           before / after * (points[i + 1] - points[i]));
    // `upper` starts at 0 and stays below 1/2, so with ascending parameters the pivot is positive.
    const double pivot = 2 * (before + after) - after * upper[i - 1];
    upper[i] = before / pivot;
    derivatives[i] = (right - after * derivatives[i - 1]) / pivot;
  }
  for (std::size_t i = count - 2; i > 0; --i) {
    derivatives[i] = derivatives[i] - upper[i] * derivatives[i + 1];
  }
  return derivatives;
}

// The sizes are compared before `back` is used, and !(a < b) also refuses NaN.
bool canInterpolate(std::span<const Vec> points, std::span<const double> t) {
  const auto notAscending = [](double a, double b) { return !(a < b); };
  return points.size() >= 2 && t.size() == points.size() && std::isfinite(t.back() - t.front()) &&
         std::ranges::adjacent_find(t, notAscending) == t.end() &&
         std::ranges::all_of(points, &Vec::isFinite);
}

}  // namespace

Curve hermiteCurve(std::span<const Node> nodes) {
  constexpr double kSameDerivative = 1e-9;
  std::vector<Break> breaks;
  Strip strip;
  const auto add = [&](const Vec& point) { strip.points.push_back(Weighted::of(point)); };
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    const bool first = i == 0, last = i + 1 == nodes.size();
    // The tolerance is relative to the derivative; where `above` vanishes, `below` must vanish
    // too.
    const bool smooth = !first && !last &&
                        distance(node.below, node.above) <= kSameDerivative * node.above.length();
    if (!first) add(node.point - (node.t - nodes[i - 1].t) / 3 * node.below);
    // At a smooth node the double knot already makes the curve pass through the point between its
    // two neighbours, so the point must be left out. Three nodes give 6 points with a smooth
    // middle and 7 with a break, matching the knots in both cases.
    if (!smooth) add(node.point);
    if (!last) add(node.point + (nodes[i + 1].t - node.t) / 3 * node.above);
    breaks.push_back({node.t, smooth ? 2 : 3});
  }
  strip.knots = Knots::fromBreaks(kCubic, breaks);
  return Curve(std::move(strip));
}

std::optional<Curve> interpolate(std::span<const Vec> points, std::span<const double> t,
                                 std::optional<Vec> startDerivative,
                                 std::optional<Vec> endDerivative) {
  if (!canInterpolate(points, t)) return {};
  const int last = static_cast<int>(points.size()) - 1;
  const Vec atStart = startDerivative ? *startDerivative : endDerivativeOf(points, t, 0, 1);
  const Vec atEnd = endDerivative ? *endDerivative : endDerivativeOf(points, t, last, -1);
  const std::vector<Vec> d = smoothDerivatives(points, t, atStart, atEnd);

  std::vector<Vec> control{points[0], points[0] + (t[1] - t[0]) / 3 * atStart};
  for (int i = 1; i < last; ++i) {
    const double before = t[i] - t[i - 1], after = t[i + 1] - t[i];
    // The second derivative at t[i], taken from the piece after it; `smoothDerivatives` made the
    // piece before agree. The control point is the blossom of that piece at t[i-1], t[i] and
    // t[i+1].
    const Vec second = (6 / after * (points[i + 1] - points[i]) - 4 * d[i] - 2 * d[i + 1]) / after;
    control.push_back(points[i] + (after - before) / 3 * d[i] - before * after / 6 * second);
  }
  control.push_back(points[last] - (t[last] - t[last - 1]) / 3 * atEnd);
  control.push_back(points[last]);

  // Each end stands four times, once from `t` itself. Five points thus give 11 knots and 7 control
  // points.
  std::vector<double> knots(kCubic, t.front());
  knots.insert(knots.end(), t.begin(), t.end());
  knots.insert(knots.end(), kCubic, t.back());
  return Curve::make(kCubic, control, {}, knots);
}

std::optional<Curve> interpolateByChord(std::span<const Vec> points,
                                        std::optional<Vec> startTangent,
                                        std::optional<Vec> endTangent, double coincidence) {
  if (!std::ranges::all_of(points, &Vec::isFinite)) return {};
  std::vector<Vec> kept;
  std::vector<double> t;
  for (const Vec& point : points) {
    // Measured from the last point kept, so small steps add up: with a coincidence of 1, points at
    // 0, 0.6 and 1.2 lose only the middle one.
    const double chord = kept.empty() ? 0 : distance(kept.back(), point);
    if (!kept.empty() && chord <= coincidence) continue;
    t.push_back(kept.empty() ? 0 : t.back() + chord);
    kept.push_back(point);
  }
  if (kept.size() < 2) return {};
  // If the final point was dropped as coincident, the curve still ends exactly on it; the
  // parameter remains that of the point it replaces.
  kept.back() = points.back();
  // Under chord length parameters the speed is about 1, so a unit tangent serves as derivative.
  // One of zero length has no direction and is treated as missing.
  const auto unit = [](const std::optional<Vec>& tangent) -> std::optional<Vec> {
    if (!tangent || tangent->length() == 0) return {};
    return *tangent / tangent->length();
  };
  return interpolate(kept, t, unit(startTangent), unit(endTangent));
}

}  // namespace bspline
