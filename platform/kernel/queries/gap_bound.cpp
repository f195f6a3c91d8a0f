#include "kernel/queries/gap_bound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/pcurve.h"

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

/// The polynomial that the spline is from `from` to `to` (either way round), within one span, as
/// polynomials on [0, 1] in each of its first `dims` coordinates; none across a knot, outside the
/// range, or for a rational spline or one of too high a degree.
template <int dims>
std::optional<std::array<Poly, dims>> spanOf(const bspline::Curve& spline, double from, double to) {
  const int degree = spline.degree();
  if (spline.rational() || degree > kMostCurveDegree) return {};
  const double lo = std::min(from, to), hi = std::max(from, to);
  if (!(lo >= spline.start() && hi <= spline.end() && hi > lo)) return {};
  const std::vector<double>& knots = spline.knots().values();
  const auto next = std::ranges::upper_bound(knots, lo);
  if (next != knots.end() && *next < hi) return {};
  std::array<bspline::Vec, kMostCurveDegree + 1> jet;
  spline.evaluate(from, std::span(jet).first(degree + 1),
                  to > from ? bspline::Side::Above : bspline::Side::Below);
  std::array<Poly, dims> span;
  double power = 1;
  for (int k = 0; k <= degree; ++k) {
    const double term[3] = {jet[k].x * power, jet[k].y * power, jet[k].z * power};
    for (int d = 0; d < dims; ++d) {
      span[d].c[k] = term[d];
      span[d].size += std::abs(term[d]);
    }
    power *= (to - from) / (k + 1);
  }
  for (Poly& p : span) p.degree = degree;
  return span;
}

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

std::optional<double> gap_ceiling(const curve& along, const ZEQinterval& range,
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

namespace {

/// A polynomial on [0, 1] and how far the function that it stands for may lie from it.
struct Model {
  Poly p;
  double error = 0;
};

double largestOf(const Model& m) { return largestSize(m.p) + m.error; }

std::optional<Model> product(const Model& a, const Model& b) {
  if (a.p.degree + b.p.degree > kMostDegree) return {};
  return Model{a.p * b.p,
               largestSize(a.p) * b.error + largestSize(b.p) * a.error + a.error * b.error};
}

/// The cosine and sine of `angle` by their series about its middle, as far as the degree allows,
/// with the first term left out as the error: both series alternate with falling terms where the
/// swing is below 1.
std::optional<std::array<Model, 2>> turnOf(const Poly& angle) {
  const double middle = value(angle, 0.5);
  const Poly swing = angle - Poly::constant(middle);
  const double most = largestSize(swing);
  if (!(most < 1) || angle.degree == 0) return {};
  std::array<Model, 2> series{Model{Poly::constant(1)}, Model{swing}};  // cos, sin of the swing
  Poly power = swing;
  double factorial = 1;
  int k = 1;
  for (;;) {
    if (power.degree + swing.degree > kMostDegree / 2) break;
    power = power * swing;
    factorial *= ++k;
    Model& into = series[k % 2 == 0 ? 0 : 1];
    into.p = into.p + (((k / 2) % 2 ? -1.0 : 1.0) / factorial) * power;
  }
  const double left = std::pow(most, k + 1) / (factorial * (k + 1));
  const double further = left * most / (k + 2);
  series[(k + 1) % 2 == 0 ? 0 : 1].error = left;
  series[(k + 2) % 2 == 0 ? 0 : 1].error = further;
  const double c = std::cos(middle), s = std::sin(middle);
  // cos(m + x) = cos m cos x - sin m sin x, sin(m + x) = sin m cos x + cos m sin x.
  const auto mix = [&](double a, double b) {
    return Model{a * series[0].p + b * series[1].p,
                 std::abs(a) * series[0].error + std::abs(b) * series[1].error};
  };
  return std::array<Model, 2>{mix(c, -s), mix(s, c)};
}

std::optional<double> imageGapOnPiece(const curve& along, double sign, const pcurve& path,
                                      const surface& surf, const ZEQinterval& range) {
  if (!is_torus(surf) || !is_intcurve(along) || path.undefined() || range.empty() ||
      !range.finite())
    return {};
  const auto& fitted = static_cast<const intcurve&>(along);
  if (fitted.kind() == par_int_cur_id || !fitted.cur()) return {};
  const double onCurve = fitted.reversed() ? -sign : sign, onPath = path.reversed() ? -1 : 1;
  const auto edge =
      spanOf<3>(fitted.cur()->get_cur(), onCurve * range.start_pt(), onCurve * range.end_pt());
  const auto uv =
      spanOf<2>(path.cur()->get_cur(), onPath * range.start_pt(), onPath * range.end_pt());
  if (!edge || !uv) return {};
  const auto& ring = static_cast<const torus&>(surf);
  const double major = ring.major_radius, minor = std::abs(ring.minor_radius);
  // The torus at u, v is centre + (R + r cos u) (cos v x + sin v y) + r sin u axis.
  const ZEQposition centre = ring.centre;
  const ZEQvector x = (surf.eval_position({0, 0}) - centre) / (major + minor),
                  y = (surf.eval_position({0, std::numbers::pi / 2}) - centre) / (major + minor);
  if (!std::isfinite(x.len()) || !std::isfinite(y.len())) return {};
  const auto u = turnOf((*uv)[0] + Poly::constant(path.offset().du));
  const auto v = turnOf((*uv)[1] + Poly::constant(path.offset().dv));
  if (!u || !v) return {};
  const Model reach{Poly::constant(major) + minor * (*u)[0].p, minor * (*u)[0].error};
  double sum = 0;
  for (int d = 0; d < 3; ++d) {
    const Model around{x[d] * (*v)[0].p + y[d] * (*v)[1].p,
                       std::abs(x[d]) * (*v)[0].error + std::abs(y[d]) * (*v)[1].error};
    const std::optional<Model> out = product(reach, around);
    if (!out) return {};
    const Poly image = out->p + (minor * ring.normal[d]) * (*u)[1].p + Poly::constant(centre[d]);
    const Model apart{image - (*edge)[d],
                      out->error + minor * std::abs(ring.normal[d]) * (*u)[1].error};
    const double most = largestOf(apart);
    sum += most * most;
  }
  return std::sqrt(sum) * (1 + kRounding) +
         kRounding * (std::abs(major) + minor + distance(centre, {}));
}

/// The parameters of the coedge strictly within `range` where either spline has a knot.
std::vector<double> knotsWithin(const ZEQinterval& range, double onCurve,
                                const bspline::Curve& edge, double onPath,
                                const bspline::Curve& path) {
  std::vector<double> cuts;
  for (const auto& [sense, spline] : {std::pair{onCurve, &edge}, std::pair{onPath, &path}}) {
    for (const double k : spline->knots().values()) {
      const double t = sense * k;
      if (t > range.start_pt() && t < range.end_pt()) cuts.push_back(t);
    }
  }
  std::ranges::sort(cuts);
  cuts.erase(std::ranges::unique(cuts).begin(), cuts.end());
  return cuts;
}

}  // namespace

std::optional<double> image_gap_ceiling(const curve& along, double sign, const pcurve& path,
                                        const surface& surf, const ZEQinterval& range) {
  if (!is_intcurve(along) || path.undefined() || range.empty() || !range.finite()) return {};
  const auto& fitted = static_cast<const intcurve&>(along);
  if (fitted.kind() == par_int_cur_id || !fitted.cur()) return {};
  const double onCurve = fitted.reversed() ? -sign : sign, onPath = path.reversed() ? -1 : 1;
  std::vector<double> ends =
      knotsWithin(range, onCurve, fitted.cur()->get_cur(), onPath, path.cur()->get_cur());
  // A stretch cut into many pieces is not worth the bounds.
  constexpr size_t kMostPieces = 4;
  if (ends.size() >= kMostPieces) return {};
  ends.insert(ends.begin(), range.start_pt());
  ends.push_back(range.end_pt());
  double most = 0;
  for (size_t i = 0; i + 1 < ends.size(); ++i) {
    const std::optional<double> piece =
        imageGapOnPiece(along, sign, path, surf, {ends[i], ends[i + 1]});
    if (!piece) return {};
    most = std::max(most, *piece);
  }
  return most;
}
