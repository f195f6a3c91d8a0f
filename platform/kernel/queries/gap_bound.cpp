#include "kernel/queries/gap_bound.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/intcurve.h"

namespace {

constexpr int kMostCurveDegree = 8;
/// The torus's equation is of degree 4 in the position.
constexpr int kMostDegree = 4 * kMostCurveDegree;
/// How far a coefficient may stray through rounding, for the size of what was summed into it.
constexpr double kRounding = 1e-12;

/// A polynomial on [0, 1] in powers of its parameter, with a bound of the sizes summed into its
/// coefficients.
struct Poly {
  std::array<double, kMostDegree + 1> c{};
  int degree = 0;
  double size = 0;

  static Poly constant(double value) {
    Poly p;
    p.c[0] = value;
    p.size = std::abs(value);
    return p;
  }
};

Poly operator+(const Poly& a, const Poly& b) {
  Poly sum;
  sum.degree = std::max(a.degree, b.degree);
  for (int k = 0; k <= sum.degree; ++k) sum.c[k] = a.c[k] + b.c[k];
  sum.size = a.size + b.size;
  return sum;
}

Poly operator*(double s, const Poly& a) {
  Poly scaled = a;
  for (int k = 0; k <= a.degree; ++k) scaled.c[k] *= s;
  scaled.size *= std::abs(s);
  return scaled;
}

Poly operator-(const Poly& a, const Poly& b) { return a + (-1.0) * b; }

Poly operator*(const Poly& a, const Poly& b) {
  Poly product;
  product.degree = a.degree + b.degree;
  for (int i = 0; i <= a.degree; ++i) {
    for (int j = 0; j <= b.degree; ++j) product.c[i + j] += a.c[i] * b.c[j];
  }
  product.size = a.size * b.size;
  return product;
}

/// The least and the greatest value on [0, 1], or outside them: the extremes of the Bernstein
/// coefficients, widened by what rounding may have done.
ZEQinterval hull(const Poly& p) {
  const int n = p.degree;
  // The coefficient of B(i, n) is the sum over k of C(i, k) c[k] / C(n, k); the sums over C(i, k)
  // are Pascal's triangle, built up by adding neighbours.
  std::array<double, kMostDegree + 1> b{};
  double binomial = 1;
  for (int k = 0; k <= n; ++k) {
    b[k] = p.c[k] / binomial;
    binomial = binomial * (n - k) / (k + 1);
  }
  for (int r = 1; r <= n; ++r) {
    for (int i = n; i >= r; --i) b[i] += b[i - 1];
  }
  const auto [low, high] = std::minmax_element(b.begin(), b.begin() + n + 1);
  const double slack = kRounding * (n + 1) * p.size;
  return {*low - slack, *high + slack};
}

double value(const Poly& p, double x) {
  double sum = 0;
  for (int k = p.degree; k >= 0; --k) sum = sum * x + p.c[k];
  return sum;
}

double largestSize(const Poly& p) {
  const ZEQinterval range = hull(p);
  return std::max(std::abs(range.start_pt()), std::abs(range.end_pt()));
}

/// The position, less `origin`, along [lo, hi] of one polynomial span, as a polynomial on [0, 1].
struct Stretch {
  std::array<Poly, 3> xyz;
  /// What the distance, as the measure reads it, may take from rounding.
  double slack = 0;

  Poly along(const ZEQvector& direction) const {
    return direction.x * xyz[0] + direction.y * xyz[1] + direction.z * xyz[2];
  }
  Poly lengthSquared() const { return xyz[0] * xyz[0] + xyz[1] * xyz[1] + xyz[2] * xyz[2]; }
};

std::optional<Stretch> stretchOf(const curve& along, const ZEQinterval& range,
                                 const ZEQposition& origin) {
  if (!is_intcurve(along) || range.empty() || !range.finite()) return {};
  const auto& fitted = static_cast<const intcurve&>(along);
  if (fitted.kind() == par_int_cur_id) return {};
  const bs3_curve bs = fitted.cur();
  if (!bs) return {};
  const bspline::Curve& spline = bs->get_cur();
  const int degree = spline.degree();
  if (spline.rational() || degree > kMostCurveDegree) return {};
  const ZEQinterval own = fitted.reversed() ? -range : range;
  const double lo = own.start_pt(), hi = own.end_pt();
  if (!(lo >= spline.start() && hi <= spline.end() && hi > lo)) return {};
  const std::vector<double>& knots = spline.knots().values();
  const auto next = std::ranges::upper_bound(knots, lo);
  if (next != knots.end() && *next < hi) return {};

  std::array<bspline::Vec, kMostCurveDegree + 1> jet;
  spline.evaluate(lo, std::span(jet).first(degree + 1), bspline::Side::Above);
  Stretch stretch;
  const double h = hi - lo;
  double power = 1;
  for (int k = 0; k <= degree; ++k) {
    // The Taylor coefficient of order k, for the parameter running from 0 to 1 over the stretch.
    const std::array<double, 3> term{jet[k].x * power, jet[k].y * power, jet[k].z * power};
    for (int d = 0; d < 3; ++d) {
      Poly& p = stretch.xyz[d];
      p.c[k] = k == 0 ? term[d] - origin[d] : term[d];
      p.size += std::abs(p.c[k]) + (k == 0 ? std::abs(origin[d]) : 0);
    }
    power *= h / (k + 1);
  }
  for (Poly& p : stretch.xyz) {
    p.degree = degree;
    stretch.slack += p.size;
  }
  stretch.slack *= kRounding;
  return stretch;
}

/// The largest `| |p| - radius |` where `|p|^2 - radius^2` stays within `bound` of 0.
double offCircle(double bound, double radius) {
  return bound / (radius + std::sqrt(std::max(0.0, radius * radius - bound)));
}

std::optional<double> fromPlane(const curve& along, const ZEQinterval& range, const plane& flat) {
  const std::optional<Stretch> stretch = stretchOf(along, range, flat.root_point);
  if (!stretch) return {};
  return largestSize(stretch->along(flat.normal)) + stretch->slack;
}

std::optional<double> fromSphere(const curve& along, const ZEQinterval& range, const sphere& ball) {
  const std::optional<Stretch> stretch = stretchOf(along, range, ball.centre);
  if (!stretch) return {};
  const double radius = std::abs(ball.radius);
  return offCircle(largestSize(stretch->lengthSquared() - Poly::constant(radius * radius)),
                   radius) +
         stretch->slack + kRounding * radius;
}

/// With rho the distance from the axis, z the height over the centre, w = (rho - R)^2 + z^2 - r^2
/// and the mirror image w' = (rho + R)^2 + z^2 - r^2 = w + 4 R rho, the torus's equation is
/// Q = w w' = (|p|^2 + R^2 - r^2)^2 - 4 R^2 rho^2, a polynomial in the position. The nearest point
/// lies on the circle of the meridian through p, so the distance is | sqrt(r^2 + w) - r |. Where
/// |Q| <= B along the stretch and rho >= rho0 > 0, |w| (4 |R| rho0 - |w|) <= B wherever |w| is
/// below 4 |R| rho0, so |w| cannot pass from the small root of that into the large one: starting
/// small, at the ends, it stays below the small root.
std::optional<double> fromTorus(const curve& along, const ZEQinterval& range, const torus& ring) {
  const std::optional<Stretch> stretch = stretchOf(along, range, ring.centre);
  if (!stretch) return {};
  const double major = ring.major_radius, minor = std::abs(ring.minor_radius);
  const Poly height = stretch->along(ring.normal), square = stretch->lengthSquared();
  const Poly fromAxis2 = square - height * height;
  const double rho0 = std::sqrt(std::max(0.0, hull(fromAxis2).start_pt()));
  const Poly sum = square + Poly::constant(major * major - minor * minor);
  const double bound = largestSize(sum * sum - (4 * major * major) * fromAxis2);
  const double half = 2 * std::abs(major) * rho0;
  if (!(rho0 > ZEQresabs) || !(bound < half * half)) return {};
  // At the ends |w| must lie below the middle between the two roots.
  for (const double x : {0.0, 1.0}) {
    const double rho = std::sqrt(std::max(0.0, value(fromAxis2, x))), z = value(height, x);
    if (!(std::abs((rho - major) * (rho - major) + z * z - minor * minor) < half)) return {};
  }
  const double smallRoot = bound / (half + std::sqrt(half * half - bound));
  const double gap = offCircle(smallRoot, minor);
  // Off a doughnut the nearest point keeps to the part that turns about the axis, and so it does
  // here: it would only be held at an apex where rho r < R (r - |p - core|).
  if (!ring.doughnut() && !(rho0 * minor > std::abs(major) * gap)) return {};
  return gap + stretch->slack + kRounding * (std::abs(major) + minor);
}

}  // namespace

std::optional<double> gap_bound_to_surface(const curve& along, const ZEQinterval& range,
                                           const surface& surf) {
  if (surf.subsetted()) return {};
  switch (surf.type()) {
    case plane_type:
      return fromPlane(along, range, static_cast<const plane&>(surf));
    case sphere_type:
      return fromSphere(along, range, static_cast<const sphere&>(surf));
    case torus_type:
      return fromTorus(along, range, static_cast<const torus&>(surf));
    default:
      return {};
  }
}
