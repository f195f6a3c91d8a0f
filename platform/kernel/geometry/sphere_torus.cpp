/*
 * Handles spheres and tori through one shared shape, a circle spun about an axis, which does the
 * evaluating, projecting, bounding and comparing for both. Parameter u runs round the spun circle
 * and v round the axis. The shape holds the circle's radius without its sign; the sign only turns
 * the normal and the handedness, which the surface classes work out themselves. The shape is built
 * afresh from the surface's fields whenever it is needed, so no stored copy can go stale when a
 * surface is moved or negated.
 */
#include <algorithm>

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/errors.h"
#include "kernel/geometry/ranges.h"

namespace {

/// A circle turned about an axis in its plane: a torus, or with no major radius a sphere.
struct SpunCircle {
  ZEQposition centre;
  ZEQvector x, y, axis;  // v turns x towards y
  double major, minor;

  ZEQvector radial(double v) const { return std::cos(v) * x + std::sin(v) * y; }
  // The unit direction from the centre of the spun circle to the point at `uv`. It ignores the
  // sign of the radius, so callers that want the surface normal must apply it.
  ZEQvector outward(const ZEQpar_pos& uv) const {
    return std::cos(uv.u) * radial(uv.v) + std::sin(uv.u) * axis;
  }

  // Fills in derivatives by stages: none for order 0, first and second for orders 1 and 2, third
  // as well from order 3. They are differentiated by hand from the position, using that `around`
  // is the v derivative of `away` and minus `away` that of `around`.
  surface_point evaluate(const ZEQpar_pos& uv, int order) const {
    const double cv = std::cos(uv.v), sv = std::sin(uv.v);
    const double out = minor * std::cos(uv.u), up = minor * std::sin(uv.u);
    const ZEQvector away = cv * x + sv * y, around = cv * y - sv * x;

    surface_point at;
    at.position = centre + (major + out) * away + up * axis;
    if (order == 0) return at;
    at.du = out * axis - up * away;
    at.dv = (major + out) * around;
    at.duu = -(out * away + up * axis);
    at.duv = -up * around;
    at.dvv = -(major + out) * away;
    if (order < 3) return at;
    at.duuu = -at.du;
    at.duuv = -out * around;
    at.duvv = up * away;
    at.dvvv = -at.dv;
    return at;
  }

  // Works in the half plane through the axis and `p`, where u is the angle seen from the circle's
  // centre. With major 3 and minor 1, a point 5 from the axis and 2 up gives atan2(2, 2), an
  // eighth of a turn. The clamp keeps u from passing a pole or apex. On the axis every v is
  // equally near, so the guess decides, or else 0.
  surface_foot foot(const ZEQposition& p, const std::optional<ZEQpar_pos>& guess,
                    const ZEQinterval& uRange) const {
    const ZEQvector offset = p - centre;
    const double a = dot(offset, x), b = dot(offset, y), fromAxis = std::sqrt(a * a + b * b);
    const ZEQpar_pos uv(uRange.clamp(std::atan2(dot(offset, axis), fromAxis - major)),
                        fromAxis > ZEQresnor ? std::atan2(b, a)
                        : guess              ? guess->v
                                             : 0);
    return {evaluate(uv, 0).position, uv};
  }

  ZEQbox bound(const ZEQpar_box& box) const {
    if (box.empty()) return {};
    // A coordinate is linear in that of the radial direction, so the extremes of that give its own.
    const auto along = [&](int k) {
      const ZEQinterval radials = sinusoid_range(x[k], y[k], box.v_range());
      const auto at = [&](double e) {
        return sinusoid_range(minor * e, minor * axis[k], box.u_range()) + (centre[k] + major * e);
      };
      // With major 3, minor 1, full ranges and a coordinate across the axis, e runs from -1 to 1
      // and its ends give -4 to -2 and 2 to 4.
      return at(radials.start_pt()) | at(radials.end_pt());
    };
    return {along(0), along(1), along(2)};
  }

  // `direction` is the parameter that varies and `at` the value of the other. Each circle starts
  // at its parameter 0 and turns the way the surface parameter grows, so curve and surface
  // parameters agree.
  std::unique_ptr<curve> paramLine(int direction, double at) const {
    if (direction == 0) {
      const ZEQvector away = radial(at);
      return std::make_unique<ellipse>(centre + major * away, normalise(cross(away, axis)),
                                       minor * away);
    }
    return std::make_unique<ellipse>(centre + minor * std::sin(at) * axis, normalise(cross(x, y)),
                                     (major + minor * std::cos(at)) * x);
  }

  // The radii compared here have lost their signs, so callers must compare handedness as well.
  bool operator==(const SpunCircle& other) const {
    return same_point(centre, other.centre) && parallel(x, other.x) && parallel(y, other.y) &&
           parallel(axis, other.axis) && std::abs(major - other.major) <= ZEQresabs &&
           std::abs(minor - other.minor) <= ZEQresabs;
  }
};

/// The unit vector `v`, made perpendicular to the unit vector `fixed`.
ZEQvector squaredUp(const ZEQvector& v, const ZEQvector& fixed) {
  // A vector that is already square is returned untouched, which avoids needless rounding. `v`
  // must not be parallel to `fixed`, or nothing would be left to normalise.
  const double lean = dot(v, fixed);
  return std::abs(lean) < 1e-15 ? v : static_cast<ZEQvector>(normalise(v - lean * fixed));
}

// With x along (1, 0, 0) and the axis along (0, 0, 1), anticlockwise gives (0, 1, 0) and otherwise
// (0, -1, 0).
ZEQvector quarterRound(const ZEQvector& x, const ZEQvector& axis, bool anticlockwise) {
  return anticlockwise ? cross(axis, x) : cross(x, axis);
}

// The origin direction is kept and the pole is squared up to it; the torus below does the reverse
// and keeps its axis.
SpunCircle shapeOf(const sphere& s) {
  const ZEQvector axis = squaredUp(s.pole_dir, s.uv_oridir);
  return {s.centre, s.uv_oridir, quarterRound(s.uv_oridir, axis, s.reverse_v),
          axis,     0,           std::abs(s.radius)};
}

SpunCircle shapeOf(const torus& t) {
  const ZEQvector x = squaredUp(t.uv_oridir, t.normal);
  return {t.centre,
          x,
          quarterRound(x, t.normal, t.reverse_v),
          t.normal,
          t.major_radius,
          std::abs(t.minor_radius)};
}

// Relies on `uRange` being symmetric about 0, so that the two poles lie equally far below and
// above the centre.
std::vector<surface_singularity> polesAt(const SpunCircle& shape, const ZEQinterval& uRange) {
  const ZEQvector up = shape.minor * std::sin(uRange.end_pt()) * shape.axis;
  return {{0, uRange.start_pt(), shape.centre - up}, {0, uRange.end_pt(), shape.centre + up}};
}

}  // namespace

std::unique_ptr<surface> sphere::make_copy() const { return std::make_unique<sphere>(*this); }

bool sphere::undefined() const { return radius == 0; }

surface_point sphere::evaluate(const ZEQpar_pos& uv, int order, evaluate_surface_quadrant) const {
  return shapeOf(*this).evaluate(uv, order);
}

// Scaling by the signed radius turns the normal inwards when it is negative. No derivatives are
// crossed, so the normal also exists at the poles, where dv vanishes.
ZEQunit_vector sphere::eval_normal(const ZEQpar_pos& uv) const {
  return normalise(radius * shapeOf(*this).outward(uv));
}

// du x dv points outwards while `reverse_v` is false, and the normal does while the radius is
// positive; they disagree when just one of the two is switched.
bool sphere::left_handed_uv() const { return reverse_v != (radius < 0); }

surface_foot sphere::point_perp(const ZEQposition& p, std::optional<ZEQpar_pos> guess) const {
  const surface_foot foot = shapeOf(*this).foot(p, guess, natural_range(0));
  return {foot.position, in_period(foot.param, guess)};
}

ZEQinterval sphere::natural_range(int direction) const {
  return direction == 0 ? kAboutZero * 0.5 : kAboutZero;
}

double sphere::natural_period(int direction) const { return direction == 0 ? 0 : kFullTurn; }

std::vector<surface_singularity> sphere::singularities() const {
  return polesAt(shapeOf(*this), natural_range(0));
}

std::vector<double> sphere::spans(int, const ZEQinterval& range) const {
  return quarter_turns(range);
}

// Only the normal turns round: points keep their parameters, because the shape uses the absolute
// radius.
sphere& sphere::negate() {
  radius = -radius;
  return *this;
}

// Shear is refused before anything changes, since it would not leave a sphere. A reflection
// toggles `reverse_v` because y comes from a cross product, which does not mirror with its
// factors; points thus keep their parameters.
sphere& sphere::operator*=(const ZEQtransf& transf) {
  require_no_shear(transf);
  centre = centre * transf;
  radius *= transf.scaling();
  uv_oridir = uv_oridir * transf;
  pole_dir = pole_dir * transf;
  reverse_v ^= transf.reflect();
  return *this;
}

ZEQbox sphere::bound(const ZEQpar_box& box) const { return shapeOf(*this).bound(box); }

bool sphere::operator==(const surface& other) const {
  return is_sphere(other) && left_handed_uv() == other.left_handed_uv() &&
         shapeOf(*this) == shapeOf(static_cast<const sphere&>(other));
}

std::unique_ptr<curve> sphere::whole_param_line(int direction, double at) const {
  return shapeOf(*this).paramLine(direction, at);
}

// By Pythagoras, the height of an apex above the centre: major 3 and minor 5 give 4.
double torus::apex_dist() const {
  return doughnut()
             ? 0
             : std::sqrt(std::max(0.0, minor_radius * minor_radius - major_radius * major_radius));
}

std::unique_ptr<surface> torus::make_copy() const { return std::make_unique<torus>(*this); }

// With the major radius at or below minus the minor one, no part of the circle reaches beyond the
// axis, so there is no surface.
bool torus::undefined() const {
  return minor_radius == 0 || major_radius <= -std::abs(minor_radius) ||
         cross(normal, uv_oridir).is_zero(0);
}

surface_point torus::evaluate(const ZEQpar_pos& uv, int order, evaluate_surface_quadrant) const {
  return shapeOf(*this).evaluate(uv, order);
}

ZEQunit_vector torus::eval_normal(const ZEQpar_pos& uv) const {
  return normalise(minor_radius * shapeOf(*this).outward(uv));
}

bool torus::left_handed_uv() const { return reverse_v != (minor_radius < 0); }

surface_foot torus::point_perp(const ZEQposition& p, std::optional<ZEQpar_pos> guess) const {
  surface_foot foot = shapeOf(*this).foot(p, guess, natural_range(0));
  // Where the two apexes are one point, the guess tells from which side it is reached.
  if (guess && degenerate() && same_point(foot.position, centre))
    foot.param.u = std::copysign(foot.param.u, guess->u);
  return {foot.position, in_period(foot.param, guess)};
}

// Without a hole the range stops where major + minor cos u is 0, on the axis. With minor 5, major
// 3 gives about 2.21 either way and major -3 about 0.93. The clamp keeps rounding from pushing the
// ratio outside what acos accepts.
ZEQinterval torus::natural_range(int direction) const {
  if (direction == 1 || doughnut()) return kAboutZero;
  const double apex = std::acos(std::clamp(-major_radius / std::abs(minor_radius), -1.0, 1.0));
  return {-apex, apex};
}

double torus::natural_period(int direction) const {
  return direction == 1 || doughnut() ? kFullTurn : 0;
}

std::vector<surface_singularity> torus::singularities() const {
  if (doughnut()) return {};
  return polesAt(shapeOf(*this), natural_range(0));
}

std::vector<double> torus::spans(int, const ZEQinterval& range) const {
  return quarter_turns(range);
}

torus& torus::negate() {
  minor_radius = -minor_radius;
  return *this;
}

torus& torus::operator*=(const ZEQtransf& transf) {
  require_no_shear(transf);
  centre = centre * transf;
  normal = normal * transf;
  major_radius *= transf.scaling();
  minor_radius *= transf.scaling();
  uv_oridir = uv_oridir * transf;
  reverse_v ^= transf.reflect();
  return *this;
}

ZEQbox torus::bound(const ZEQpar_box& box) const { return shapeOf(*this).bound(box); }

bool torus::operator==(const surface& other) const {
  return is_torus(other) && left_handed_uv() == other.left_handed_uv() &&
         shapeOf(*this) == shapeOf(static_cast<const torus&>(other));
}

std::unique_ptr<curve> torus::whole_param_line(int direction, double at) const {
  return shapeOf(*this).paramLine(direction, at);
}
