/*
 * Evaluates, inverts, transforms, bounds and compares straight lines, ellipses and curves that
 * stay at a single point. Lines and circles use closed forms, while the foot of a point on a true
 * ellipse comes from an iteration in the ellipse's own plane. Feet are returned as a position with
 * its parameter, and for an ellipse that parameter is shifted by whole turns towards a guess.
 * Equality compares the parametrisation as well as the shape, but not the parameter range.
 */
#include "kernel/geometry/analytic_curves.h"

#include <algorithm>

#include "kernel/geometry/descent.h"
#include "kernel/geometry/errors.h"
#include "kernel/geometry/ranges.h"

namespace {

/// The angle of the point of the ellipse (a cos t, b sin t) that is nearest to (x, y).
double nearestAngle(double a, double b, double x, double y) {
  // By symmetry it lies in the point's own quadrant, where the distance has one minimum.
  const double ax = a * std::abs(x), by = b * std::abs(y), focal = b * b - a * a;
  // The bracket reaches slightly past the quadrant so that feet at its very ends, on the axes, lie
  // inside it.
  double low = -kParamNoise, high = kFullTurn / 4 + kParamNoise;
  // Exact for a point on the ellipse: x = a cos t and y = b sin t give atan2(ab sin t, ab cos t) =
  // t. The clamp starts the search strictly inside the bracket.
  double t = std::clamp(std::atan2(a * std::abs(y), b * std::abs(x)), low + 1e-3, high - 1e-3);
  for (int i = 0; i < 80; ++i) {
    const double c = std::cos(t), s = std::sin(t);
    // Slope and bend are the first and second derivatives of half the squared distance. With a =
    // 2, b = 1 and the point (3, 0), near t = 0 the slope is about 3t and the bend about 3, so one
    // Newton step lands close to 0.
    const double slope = focal * s * c + ax * s - by * c;
    const double bend = focal * (c * c - s * s) + ax * c + by * s;
    (slope > 0 ? high : low) = t;
    const double newton = t - slope / bend;
    // Newton's step is taken only where the distance curves upward and the step stays in the
    // bracket; otherwise the bracket is halved, so the search cannot run off to a maximum.
    const double next = bend > 0 && newton >= low && newton <= high ? newton : (low + high) / 2;
    const bool settled = std::abs(next - t) < 1e-15;
    t = next;
    if (settled) break;
  }
  // Mirrors the angle back into the point's quadrant. For (-3, -1), an angle of 0.3 found for (3,
  // 1) becomes pi - 0.3 and then, with the sign of y, about -2.84.
  return std::copysign(x < 0 ? kFullTurn / 2 - t : t, y);
}

}  // namespace

std::unique_ptr<curve> straight::make_copy() const { return std::make_unique<straight>(*this); }

bool straight::undefined() const { return direction.is_zero() || param_range().empty(); }

ZEQposition straight::evaluate(double t, std::span<ZEQvector> derivatives,
                               evaluate_curve_side) const {
  std::ranges::fill(derivatives, ZEQvector());
  // The first derivative is constant, and the higher ones keep the zeros filled in above.
  if (!derivatives.empty()) derivatives[0] = direction * param_scale;
  return root_point + direction * (t * param_scale);
}

curve_foot straight::point_perp(const ZEQposition& p, std::optional<double>) const {
  const double along = dot(p - root_point, direction);
  // The distance along the line is divided by the scale to give the parameter: 6 units along at
  // scale 2 is t = 3. A line has one foot, so the guess is not needed.
  return {root_point + along * direction, along / param_scale};
}

straight& straight::operator*=(const ZEQtransf& transf) {
  // Must come before the direction is transformed, as it measures the old one. Under shear the
  // stretch depends on the direction, so the direction is transformed as a plain vector and its
  // length taken.
  param_scale *=
      transf.shear() ? (static_cast<ZEQvector>(direction) * transf).len() : transf.scaling();
  root_point = root_point * transf;
  direction = direction * transf;
  return *this;
}

ZEQbox straight::bound(const ZEQinterval& range) const {
  return box_sum(ZEQbox(root_point), ray_box(direction * param_scale, range));
}

double straight::length(double from, double to) const {
  // The absolute value lets a negative scale still give a positive length when `to` exceeds
  // `from`.
  return (to - from) * std::abs(param_scale);
}

bool straight::operator==(const curve& other) const {
  if (!is_straight(other)) return false;
  const auto& line = static_cast<const straight&>(other);
  // Direction and scale are compared as a product, so direction d with scale 2 equals -d with
  // scale -2. The same line with another root point is not equal.
  return same_point(root_point, line.root_point) &&
         same_vector(direction * param_scale, line.direction * line.param_scale,
                     ZEQresnor * std::abs(param_scale));
}

std::unique_ptr<curve> ellipse::make_copy() const { return std::make_unique<ellipse>(*this); }

// The minor axis vanishes when the normal, the major axis or the ratio is zero, or when the two
// vectors are parallel, so one test covers these cases.
bool ellipse::undefined() const { return minor_axis().is_zero(0) || param_range().empty(); }

ZEQposition ellipse::evaluate(double t, std::span<ZEQvector> derivatives,
                              evaluate_curve_side) const {
  const double c = std::cos(t), s = std::sin(t);
  const ZEQvector minor = minor_axis();
  const ZEQvector radial = c * major_axis + s * minor;
  for (size_t i = 0; i < derivatives.size(); ++i) {
    // The derivatives repeat with alternating sign: the second is the negated radial vector, and
    // each later one is minus the one two orders below it.
    derivatives[i] = i == 0 ? c * minor - s * major_axis : i == 1 ? -radial : -derivatives[i - 2];
  }
  return centre + radial;
}

curve_foot ellipse::point_perp(const ZEQposition& p, std::optional<double> guess) const {
  const double a = major_axis.len();
  const double x = dot(p - centre, major_axis) / a,
               y = dot(p - centre, cross(normal, major_axis)) / a;
  const double t = circular() ? std::atan2(y, x) : nearestAngle(a, a * radius_ratio, x, y);
  return {eval_position(t), in_period(t, guess)};
}

curve_foot ellipse::closest_point(const ZEQposition& p, const ZEQinterval& range) const {
  if (!range.finite()) return point_perp(p);
  // The middle of the range serves as guess so that the foot is expressed in the right turn. For
  // the range 3 to 5, a foot at -2.28 becomes about 4.0 and is found to be inside.
  const curve_foot foot = point_perp(p, range.mid_pt());
  if (range.contains(foot.param)) return foot;
  // On a circle the distance grows steadily with the angle from the foot, so clamping finds the
  // nearer end. That does not hold for other ellipses, which are searched from samples.
  if (!circular()) return nearest_from_samples(*this, p, sample_curve(*this, range));
  const double end = range.clamp(foot.param);
  return {eval_position(end), end};
}

ZEQinterval ellipse::natural_range() const { return kAboutZero; }

double ellipse::natural_period() const { return kFullTurn; }

ellipse& ellipse::operator*=(const ZEQtransf& transf) {
  // Checked before anything changes. The ratio is left alone below, which is right only if both
  // axes are scaled alike and stay perpendicular.
  require_no_shear(transf);
  centre = centre * transf;
  major_axis = major_axis * transf;
  // A reflection reverses the sense of a cross product. Mirroring z turns the normal (0, 0, 1) to
  // (0, 0, -1), which would flip the minor axis; negating it again keeps the curve's direction of
  // travel.
  normal = transf.reflect() ? -(normal * transf) : normal * transf;
  return *this;
}

ZEQbox ellipse::bound(const ZEQinterval& range) const {
  if (range.empty()) return {};
  const ZEQvector minor = minor_axis();
  const auto along = [&](int axis) {
    // Each coordinate is a sinusoid in t about the centre, so its extent is found separately for
    // each axis.
    return sinusoid_range(major_axis[axis], minor[axis], range) + centre[axis];
  };
  return {along(0), along(1), along(2)};
}

double ellipse::length(double from, double to) const {
  return circular() ? (to - from) * major_axis.len() : curve::length(from, to);
}

std::vector<double> ellipse::spans(const ZEQinterval& range) const { return quarter_turns(range); }

bool ellipse::operator==(const curve& other) const {
  if (!is_ellipse(other)) return false;
  const auto& arc = static_cast<const ellipse&>(other);
  // Comparing the axes as vectors covers normal and ratio together. A circle whose major axis
  // points elsewhere is unequal, since its parameters start at another point.
  return same_point(centre, arc.centre) && same_vector(major_axis, arc.major_axis) &&
         same_vector(minor_axis(), arc.minor_axis());
}

std::unique_ptr<curve> degenerate_curve::make_copy() const {
  return std::make_unique<degenerate_curve>(*this);
}

ZEQposition degenerate_curve::evaluate(double, std::span<ZEQvector> derivatives,
                                       evaluate_curve_side) const {
  std::ranges::fill(derivatives, ZEQvector());
  return root_point;
}

curve_foot degenerate_curve::point_perp(const ZEQposition&, std::optional<double> guess) const {
  // Every parameter gives the same point, so the guess is kept, or 0 without one, moved into the
  // range if it lies outside.
  return {root_point, param_range().clamp(guess.value_or(0))};
}

degenerate_curve& degenerate_curve::operator*=(const ZEQtransf& transf) {
  root_point = root_point * transf;
  return *this;
}

bool degenerate_curve::operator==(const curve& other) const {
  return other.type() == degenerate_type &&
         same_point(root_point, static_cast<const degenerate_curve&>(other).root_point);
}
