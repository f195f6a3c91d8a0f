/*
 * Evaluates, inverts, bounds and transforms a cone, handled as a base ellipse that is scaled about
 * its centre and shifted along its normal as u changes; a cylinder is the case without scaling.
 * ratesOf turns the stored angles, scale and reversal flag into two rates per unit of u, on which
 * evaluation, sections, the apex and the u range rest. v is the angle on the ellipse. A foot is
 * found by choosing v, projecting onto the straight generator there, and descending further only
 * on a tapering elliptic cone.
 */
#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/descent.h"
#include "kernel/geometry/ranges.h"

namespace {

/// What one unit of u does to the base: it grows by a fraction of itself, and rises along the axis.
struct Rates {
  double growth, rise;
};

// Negating both sine and cosine changes neither rate, which lets negate turn the normal while
// points keep their u and v.
Rates ratesOf(const cone& c) {
  const double step = c.reverse_u ? -c.u_scale() : c.u_scale();
  const double sine = c.cosine_angle < 0 ? -c.sine_angle : c.sine_angle;
  // With a scale of 2, a major axis of length 2, sine 0.6 and cosine 0.8, growth is 0.6 and rise
  // 1.6, which puts the apex at u = -1 / 0.6, about -1.67.
  return {sine == 0 ? 0 : step * sine / c.base.major_axis.len(), step * std::abs(c.cosine_angle)};
}

ellipse sectionAt(const cone& c, double u) {
  const Rates rates = ratesOf(c);
  return {c.base.centre + u * rates.rise * c.base.normal, c.base.normal,
          c.base.major_axis * (1 + u * rates.growth), c.base.radius_ratio};
}

/// The v of the foot of `p`: exact unless the cone is elliptic and not a cylinder.
double angleTowards(const cone& c, const ZEQposition& p, const std::optional<ZEQpar_pos>& guess) {
  const ZEQvector offset = p - c.base.centre;
  // Seen from the axis of a circular cone all angles are equally near, so the guess decides, or 0
  // without one.
  if (cross(offset, c.base.normal).is_zero(ZEQresnor) && c.circular()) return guess ? guess->v : 0;
  if (c.circular())
    return std::atan2(dot(offset, c.base.minor_axis()), dot(offset, c.base.major_axis));
  const ellipse section =
      sectionAt(c, c.natural_range(0).clamp(dot(offset, c.base.normal) / ratesOf(c).rise));
  // At the apex the section has no size to measure an angle on, so the base stands in.
  return section.major_axis.is_zero(ZEQresnor) ? c.base.param(p) : section.param(p);
}

}  // namespace

cone::cone(const ellipse& base, double sine, double cosine, double uScale)
    : base(base.centre, base.normal, base.major_axis, base.radius_ratio),
      sine_angle(sine),
      cosine_angle(cosine),
      u_param_scale(uScale != 0 ? uScale : base.major_axis.len()) {}

// Solves 1 + u * growth = 0. Callers rule out a cylinder first, as its growth is 0.
double cone::apex_param() const { return -1 / ratesOf(*this).growth; }

ZEQposition cone::get_apex() const { return sectionAt(*this, apex_param()).centre; }

std::unique_ptr<surface> cone::make_copy() const { return std::make_unique<cone>(*this); }

bool cone::undefined() const { return base.undefined(); }

surface_point cone::evaluate(const ZEQpar_pos& uv, int order, evaluate_surface_quadrant) const {
  const auto [growth, rise] = ratesOf(*this);
  const double c = std::cos(uv.v), s = std::sin(uv.v), size = 1 + uv.u * growth;
  const ZEQvector minor = base.minor_axis();
  const ZEQvector radial = c * base.major_axis + s * minor,
                  around = c * minor - s * base.major_axis;

  surface_point at;
  at.position = base.centre + size * radial + uv.u * rise * base.normal;
  if (order == 0) return at;
  // Position is linear in u, so du is the same all along a generator; point_perp relies on this to
  // go from the base to the foot in one step.
  at.du = growth * radial + rise * base.normal;
  at.dv = size * around;
  at.duv = growth * around;
  at.dvv = -size * radial;
  at.duvv = -growth * radial;
  at.dvvv = -at.dv;
  return at;
}

ZEQunit_vector cone::eval_normal(const ZEQpar_pos& uv) const {
  // The normal is the same all along a generator, so that of the base serves at the apex too.
  const surface_point at = evaluate({0, uv.v}, 1);
  return normalise(left_handed_uv() ? cross(at.dv, at.du) : cross(at.du, at.dv));
}

// With positive cosine and scale and no reversal, du x dv points towards the axis; the answer is
// then true and eval_normal swaps the factors to point outwards. A change in one of the three
// flips the answer.
bool cone::left_handed_uv() const {
  return (cosine_angle < 0) == (reverse_u != (u_param_scale < 0));
}

surface_foot cone::point_perp(const ZEQposition& p, std::optional<ZEQpar_pos> guess) const {
  const double v = angleTowards(*this, p, guess);
  const surface_point onBase = evaluate({0, v}, 1);
  const ZEQinterval uRange = natural_range(0);
  // The clamp stops the foot at the apex instead of letting it cross to the other half of the
  // cone.
  const double u = uRange.clamp(dot(p - onBase.position, onBase.du) / onBase.du.len_sq());
  surface_foot foot{onBase.position + u * onBase.du, {u, v}};
  if (!circular() && !cylinder())
    foot = descend(*this, p, foot.param, {uRange, ZEQinterval::unbounded()});
  return {foot.position, in_period(foot.param, guess)};
}

ZEQinterval cone::natural_range(int direction) const {
  if (direction == 1) return kAboutZero;
  if (cylinder()) return ZEQinterval::unbounded();
  const double apex = apex_param();
  // The base, at u = 0, must be inside: an apex at -2 is the lower end of the range, one at 2 the
  // upper end.
  return {apex < 0 ? interval_finite_below : interval_finite_above, apex, apex};
}

double cone::natural_period(int direction) const { return direction == 1 ? kFullTurn : 0; }

std::vector<surface_singularity> cone::singularities() const {
  if (cylinder()) return {};
  return {{0, apex_param(), get_apex()}};
}

std::vector<double> cone::spans(int direction, const ZEQinterval& range) const {
  return direction == 1 ? quarter_turns(range) : surface::spans(direction, range);
}

cone& cone::negate() {
  sine_angle = -sine_angle;
  cosine_angle = -cosine_angle;
  return *this;
}

cone& cone::operator*=(const ZEQtransf& transf) {
  base *= transf;
  // Scaling u along with the base leaves growth as it was and scales the rise, so points keep
  // their parameters.
  u_param_scale *= transf.scaling();
  if (transf.reflect()) {
    // The base has kept its parameters by turning its normal against the mirrored axis.
    sine_angle = -sine_angle;
    reverse_u = !reverse_u;
  }
  return *this;
}

ZEQbox cone::bound(const ZEQpar_box& box) const {
  if (box.empty()) return {};
  const ZEQinterval& u = box.u_range();
  if (u.finite()) {
    // Straight generators join the two end sections, so a box around both holds everything between
    // them.
    return sectionAt(*this, u.start_pt()).bound(box.v_range()) |
           sectionAt(*this, u.end_pt()).bound(box.v_range());
  }
  if (!cylinder()) return ZEQbox::unbounded();
  return box_sum(base.bound(box.v_range()), ray_box(ratesOf(*this).rise * base.normal, u));
}

bool cone::operator==(const surface& other) const {
  if (!is_cone(other)) return false;
  const auto& c = static_cast<const cone&>(other);
  return base == c.base && std::abs(sine_angle - c.sine_angle) <= ZEQresnor &&
         std::abs(cosine_angle - c.cosine_angle) <= ZEQresnor &&
         std::abs(u_scale() - c.u_scale()) <= ZEQresabs && reverse_u == c.reverse_u;
}

std::unique_ptr<curve> cone::whole_param_line(int direction, double at) const {
  if (direction == 1) return std::make_unique<ellipse>(sectionAt(*this, at));
  const surface_point onBase = evaluate({0, at}, 1);
  return std::make_unique<straight>(onBase.position, normalise(onBase.du), onBase.du.len());
}
