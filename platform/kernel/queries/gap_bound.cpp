#include "kernel/queries/gap_bound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/pcurve.h"
#include "kernel/geometry/spline.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/face_domain.h"
#include "spline/surface.h"

namespace {

/// Two neighbouring coefficients, worked on at once: each lane takes the same operations, in the
/// same order, as it would alone, so that the sums come out the same to the last bit.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));

Pair pairAt(const double* c) {
  Pair pair;
  std::memcpy(&pair, c, sizeof pair);
  return pair;
}

/// Sets c[i] to `blend(c[i - 1], c[i])` of the values before, for i from `n` down to `from`
/// (at least 1), two at a time.
template <class Blend>
void blendDown(double* c, int from, int n, Blend blend) {
  int i = n;
  for (; i - 1 >= from; i -= 2) {
    const Pair blended = blend(pairAt(c + i - 2), pairAt(c + i - 1));
    std::memcpy(c + i - 1, &blended, sizeof blended);
  }
  if (i >= from) c[i] = blend(Pair{c[i - 1], 0}, Pair{c[i], 0})[0];
}

/// Sets c[i] to `blend(c[i], c[i + 1])` of the values before, for i from 0 up to `last`, two at a
/// time.
template <class Blend>
void blendUp(double* c, int last, Blend blend) {
  int i = 0;
  for (; i + 1 <= last; i += 2) {
    const Pair blended = blend(pairAt(c + i), pairAt(c + i + 1));
    std::memcpy(c + i, &blended, sizeof blended);
  }
  if (i <= last) c[i] = blend(Pair{c[i], 0}, Pair{c[i + 1], 0})[0];
}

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

/// The Bernstein coefficients on [0, 1] of `c[0..n]`, in powers of the parameter, in place.
void toBernstein(double* c, int n) {
  // The coefficient of B(i, n) is the sum over k of C(i, k) c[k] / C(n, k); the sums over C(i, k)
  // are Pascal's triangle, built up by adding neighbours.
  double binomial = 1;
  for (int k = 0; k <= n; ++k) {
    c[k] /= binomial;
    binomial = binomial * (n - k) / (k + 1);
  }
  for (int r = 1; r <= n; ++r) {
    blendDown(c, r, n, [](Pair lower, Pair upper) { return lower + upper; });
  }
}

/// The least and the greatest value on [0, 1], or outside them: the extremes of the Bernstein
/// coefficients, widened by what rounding may have done.
ZEQinterval hull(const Poly& p) {
  const int n = p.degree;
  std::array<double, kMostDegree + 1> b = p.c;
  toBernstein(b.data(), n);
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

namespace {

using bspline::Side;
using bspline::Vec;
constexpr int kMostImageDegree = pcurve_gap_bound::kMostImageDegree;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
/// How far a stretch is widened in its own terms, for the rounding of where it lies.
constexpr double kWidening = 1e-12;
/// How far rounding may carry the image over a knot of the surface, for the knot spacing.
constexpr double kOverKnot = 1e-9;

/// Room for `N` points, left unset: those of a polynomial are set as its degree grows.
template <int N>
struct PointRoom {
  PointRoom() {}
  Vec& operator[](int i) { return items[i]; }
  const Vec& operator[](int i) const { return items[i]; }
  union {
    Vec items[N];
  };
};

/// A polynomial on [0, 1] with points for coefficients, and a bound of the sizes summed into them.
struct VecPoly {
  PointRoom<kMostImageDegree + 1> c;
  int degree = 0;
  double size = 0;
};

/// A polynomial in powers of s, for the steps of the pcurve's parameters.
struct Steps {
  std::array<double, pcurve_gap_bound::kMostPcurveDegree + 1> c;
  int degree = 0;
  double size = 0;
};

double largestCoordinate(const Vec& p) {
  return std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)});
}

// Of polynomial splines, whose points are held as they are.

double largestCoordinate(const bspline::Curve& c) {
  double largest = 0;
  for (const bspline::Weighted& p : c.strip().points)
    largest = std::max(largest, largestCoordinate(p.scaled()));
  return largest;
}

double largestCoordinate(const bspline::Surface& s) {
  double largest = 0;
  for (int i = 0; i < s.count(0); ++i) {
    for (int j = 0; j < s.count(1); ++j)
      largest = std::max(largest, largestCoordinate(s.point(i, j)));
  }
  return largest;
}

/// How many knots have the value of knot `index`.
int multiplicity(const bspline::Knots& knots, int index) {
  const std::vector<double>& values = knots.values();
  return static_cast<int>(std::ranges::count(values, values[index]));
}

/// The span of `c` at `t` of its own, taken from `side`, as a polynomial of s on [0, 1] for the
/// parameter t + step s.
VecPoly taylorOf(const bspline::Curve& c, double t, Side side, double step) {
  VecPoly taylor;
  taylor.degree = c.degree();
  c.evaluate(t, std::span(taylor.c.items, taylor.degree + 1), side);
  double power = 1;
  for (int k = 0; k <= taylor.degree; ++k) {
    taylor.c[k] = power * taylor.c[k];
    taylor.size += largestCoordinate(taylor.c[k]);
    power *= step / (k + 1);
  }
  return taylor;
}

/// Sets `poly` to `poly` times `factor`, plus `constant` of `constantSize`.
void timesPlus(VecPoly& poly, const Steps& factor, const Vec& constant, double constantSize) {
  const int degree = poly.degree + factor.degree;
  PointRoom<kMostImageDegree + 1> product;
  for (int m = 0; m <= degree; ++m) product[m] = {};
  for (int i = 0; i <= poly.degree; ++i) {
    for (int j = 0; j <= factor.degree; ++j)
      product[i + j] = product[i + j] + factor.c[j] * poly.c[i];
  }
  product[0] = product[0] + constant;
  std::copy_n(product.items, degree + 1, poly.c.items);
  poly.degree = degree;
  poly.size = poly.size * factor.size + constantSize;
}

/// Restricts the Bernstein coefficients `b` of degree `n` on [0, 1] to those on [from, to], by
/// de Casteljau's construction at both ends.
void restrict(double* b, int n, double from, double to) {
  if (to < 1) {
    const double keep = 1 - to;
    for (int r = 1; r <= n; ++r) {
      blendDown(b, r, n, [&](Pair lower, Pair upper) { return keep * lower + to * upper; });
    }
  }
  if (!(to > 0) || !(from > 0)) return;
  const double start = std::min(from / to, 1.0), keep = 1 - start;
  for (int r = 1; r <= n; ++r) {
    blendUp(b, n - r, [&](Pair lower, Pair upper) { return keep * lower + start * upper; });
  }
}

/// The least and the greatest of `b[0..n]`, widened by what rounding may have done to them in a
/// construction of `n` steps.
ZEQinterval extremes(const double* b, int n) {
  const auto [low, high] = std::minmax_element(b, b + n + 1);
  const double slack = kRounding * (n + 1) * std::max(std::abs(*low), std::abs(*high));
  return {*low - slack, *high + slack};
}

/// A bound below the curve's speed and one above its second derivative over `own`, from the Taylor
/// series about the middle of each span; none where it bends at a knot or may stand still.
std::optional<std::array<double, 2>> speedAndBendingOf(const bspline::Curve& c,
                                                       const ZEQinterval& own) {
  const bspline::Knots& knots = c.knots();
  const int degree = c.degree();
  if (degree < 1 || own.empty() || !own.finite()) return {};
  const double pointsSize = largestCoordinate(c);
  double least = kInfinity, most = 0;
  for (int i = knots.span(own.start_pt()); i < c.count(); ++i) {
    const double lo = std::max(own.start_pt(), i == degree ? -kInfinity : knots[i]);
    const double hi = std::min(own.end_pt(), i == c.count() - 1 ? kInfinity : knots[i + 1]);
    // Within the range the curve turns its tangent smoothly at every knot.
    if (i > degree && knots[i] > own.start_pt() && multiplicity(knots, i) >= degree) return {};
    if (hi > lo) {
      const double middle = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
      if (knots.span(middle) != i) return {};
      std::array<Vec, bspline::kMaxDegree + 1> jet;
      c.evaluate(middle, std::span(jet).first(degree + 1));
      double bending = 0, drift = 0, power = 1;
      for (int k = 2; k <= degree; ++k) {
        // power is half^(k - 2) / (k - 2)!
        bending += jet[k].length() * power;
        drift += jet[k].length() * power * half / (k - 1);
        power *= half / (k - 1);
      }
      const double noise = kRounding * (1 + pointsSize) / std::min(half, 1.0);
      least = std::min(least, jet[1].length() - drift - noise);
      most = std::max(most, bending + noise / std::min(half, 1.0));
    }
    if (i + 1 >= c.count() || knots[i + 1] >= own.end_pt()) break;
  }
  if (!(least > 0) || !std::isfinite(most)) return {};
  return std::array<double, 2>{least, most};
}

/// A bound of the net's first derivative along `direction`, from the differences of its control
/// points, doubled for what lies just beyond a span.
double steepnessOf(const bspline::Surface& net, int direction) {
  const bspline::Knots& knots = net.knots(direction);
  const int degree = knots.degree();
  const int rows = net.count(direction), across = net.count(1 - direction);
  double steepest = 0;
  for (int i = 0; i + 1 < rows; ++i) {
    const double spacing = knots[i + degree + 1] - knots[i + 1];
    if (!(spacing > 0)) continue;
    double longest = 0;
    for (int j = 0; j < across; ++j) {
      const Vec step = direction == 0 ? net.point(i + 1, j) - net.point(i, j)
                                      : net.point(j, i + 1) - net.point(j, i);
      longest = std::max(longest, dot(step, step));
    }
    steepest = std::max(steepest, degree * std::sqrt(longest) / spacing);
  }
  return 2 * steepest;
}

}  // namespace

std::optional<pcurve_gap_bound> pcurve_gap_bound::make(const coedge_curve& along,
                                                       const pcurve& path,
                                                       const face_chart& chart) {
  const surface& surf = chart.surf();
  if (path.undefined() || !SUR_is_exact_spline(surf) || !is_intcurve(along.equation())) return {};
  const auto& fitted = static_cast<const intcurve&>(along.equation());
  if (fitted.kind() == par_int_cur_id) return {};
  const bs3_curve edgeSpline = fitted.cur();
  const bs3_surface net = static_cast<const spline&>(surf).sur();
  if (!edgeSpline || !net) return {};

  pcurve_gap_bound bound;
  bound.path_ = &path.cur()->get_cur();
  bound.curve_ = &edgeSpline->get_cur();
  bound.surface_ = &net->get_sur();
  const bspline::Curve &p = *bound.path_, &c = *bound.curve_;
  const bspline::Surface& s = *bound.surface_;
  if (p.rational() || c.rational() || s.rational()) return {};
  if (p.degree() > kMostPcurveDegree || c.degree() > kMostImageDegree ||
      (s.degree(0) + s.degree(1)) * p.degree() > kMostImageDegree)
    return {};

  bound.pathSign_ = path.reversed() ? -1 : 1;
  bound.offset_ = path.offset();
  bound.curveSign_ = along.sign() * (fitted.reversed() ? -1 : 1);
  bound.range_ = along.range();
  if (bound.range_.empty() || !bound.range_.finite()) return {};
  // A periodic spline is taken in its first period.
  const auto unwrapped = [&](const bspline::Curve& spline, double sign) {
    return spline.form() != bspline::Form::Periodic ||
           ZEQinterval(spline.start(), spline.end()).contains(bound.range_ * sign);
  };
  if (!unwrapped(p, bound.pathSign_) || !unwrapped(c, bound.curveSign_)) return {};
  for (const int d : {0, 1}) {
    bound.inRange_[d] = chart.period(d) != 0 || s.form(d) == bspline::Form::Periodic;
    bound.surfaceRange_.range(d) =
        chart.range().range(d) & ZEQinterval(s.knots(d).start(), s.knots(d).end());
    bound.steepness_[d] = steepnessOf(s, d);
  }
  bound.sizes_ = {
      largestCoordinate(p) + std::max(std::abs(bound.offset_.du), std::abs(bound.offset_.dv)),
      largestCoordinate(c), largestCoordinate(s)};
  // A reading's image also moves with what rounding does to the pcurve's values.
  bound.rounding_ = kRounding * 16 * (1 + std::max(bound.sizes_[1], bound.sizes_[2])) +
                    kRounding * (p.degree() + 1) * (1 + bound.sizes_[0]) *
                        (bound.steepness_[0] + bound.steepness_[1]);
  bound.speedAndBending_ = speedAndBendingOf(c, bound.range_ * bound.curveSign_);
  return bound;
}

std::optional<pcurve_gap_bound::Span> pcurve_gap_bound::spanAt(const bspline::Curve& c, double sign,
                                                               double t) {
  const bspline::Knots& knots = c.knots();
  const int index = knots.span(sign * t);
  const double lo = index == c.degree() ? -kInfinity : knots[index];
  const double hi = index == c.count() - 1 ? kInfinity : knots[index + 1];
  if (!(lo < hi)) return {};
  return Span{index, ZEQinterval(lo, hi) * sign};
}

bool pcurve_gap_bound::compose(Piece& piece) const {
  const double start = piece.start, length = piece.length;
  const bspline::Surface& net = *surface_;
  const int uDegree = net.degree(0), vDegree = net.degree(1);

  // The pcurve, from the end of its span at which the stretch starts.
  const Side pathSide = pathSign_ > 0 ? Side::Above : Side::Below;
  if (path_->knots().span(pathSign_ * start, pathSide) != piece.spans[0]) return false;
  const VecPoly uv = taylorOf(*path_, pathSign_ * start, pathSide, pathSign_ * length);
  const double u0 = uv.c[0].x + offset_.du, v0 = uv.c[0].y + offset_.dv;
  const int pathDegree = piece.pathDegree = uv.degree;
  // The steps from where the stretch starts.
  Steps x, y;
  x.degree = y.degree = pathDegree;
  x.c[0] = y.c[0] = 0;
  for (int k = 1; k <= pathDegree; ++k) {
    x.c[k] = uv.c[k].x;
    y.c[k] = uv.c[k].y;
    x.size += std::abs(x.c[k]);
    y.size += std::abs(y.c[k]);
  }
  // What rounding does to the pcurve's values moves the image by no more than the surface's slope.
  const double pathNoise = kRounding * (pathDegree + 1) * (sizes_[0] + uv.size);
  for (const int d : {0, 1}) {
    double* const b = piece.uv[d].data();
    for (int k = 0; k <= pathDegree; ++k) b[k] = d == 0 ? x.c[k] : y.c[k];
    b[0] = d == 0 ? u0 : v0;
    toBernstein(b, pathDegree);
  }
  piece.uvNoise = pathNoise;

  // The surface's span as a polynomial in the steps: the sum over k and l of a(k, l) x^k y^l.
  bspline::BasisRow uRows[bspline::kMaxDegree + 1], vRows[bspline::kMaxDegree + 1];
  net.knots(0).basis(piece.spans[2], u0, uDegree, uRows);
  net.knots(1).basis(piece.spans[3], v0, vDegree, vRows);
  double factorial = 1;
  for (int k = 1; k <= uDegree; ++k) {
    factorial *= k;
    for (int i = 0; i <= uDegree; ++i) uRows[k][i] /= factorial;
  }
  factorial = 1;
  for (int l = 1; l <= vDegree; ++l) {
    factorial *= l;
    for (int j = 0; j <= vDegree; ++j) vRows[l][j] /= factorial;
  }
  const int firstU = piece.spans[2] - uDegree, firstV = piece.spans[3] - vDegree;
  // Along v first, row by row of the net.
  constexpr int kRoom = kMostImageDegree + 1;
  PointRoom<kRoom * kRoom> alongV;
  double alongVSize[kRoom][kRoom];
  for (int i = 0; i <= uDegree; ++i) {
    for (int l = 0; l <= vDegree; ++l) {
      Vec sum;
      double size = 0;
      for (int j = 0; j <= vDegree; ++j) {
        sum = sum + vRows[l][j] * net.point(firstU + i, firstV + j);
        size += std::abs(vRows[l][j]);
      }
      alongV[i * kRoom + l] = sum;
      alongVSize[i][l] = size * sizes_[2];
    }
  }
  const auto coefficient = [&](int k, int l, double& size) {
    Vec sum;
    size = 0;
    for (int i = 0; i <= uDegree; ++i) {
      sum = sum + uRows[k][i] * alongV[i * kRoom + l];
      size += std::abs(uRows[k][i]) * alongVSize[i][l];
    }
    return sum;
  };

  VecPoly image;
  if (pathDegree == 1) {
    // Along a straight pcurve the steps are x1 s and y1 s, and x^k y^l is x1^k y1^l s^(k + l).
    image.degree = uDegree + vDegree;
    for (int m = 0; m <= image.degree; ++m) image.c[m] = {};
    double xPower = 1;
    for (int k = 0; k <= uDegree; ++k, xPower *= x.c[1]) {
      double power = xPower;
      for (int l = 0; l <= vDegree; ++l, power *= y.c[1]) {
        double size = 0;
        image.c[k + l] = image.c[k + l] + power * coefficient(k, l, size);
        image.size += std::abs(power) * size;
      }
    }
  } else {
    // By Horner's rule, in y within x.
    VecPoly inV;
    for (int k = uDegree; k >= 0; --k) {
      inV.degree = 0;
      inV.c[0] = coefficient(k, vDegree, inV.size);
      for (int l = vDegree - 1; l >= 0; --l) {
        double size = 0;
        const Vec a = coefficient(k, l, size);
        timesPlus(inV, y, a, size);
      }
      if (k == uDegree) {
        image = inV;
        continue;
      }
      timesPlus(image, x, {}, 0);
      for (int m = 0; m <= inV.degree; ++m) image.c[m] = image.c[m] + inV.c[m];
      image.size += inV.size;
    }
  }

  // Less the curve.
  const Side curveSide = curveSign_ > 0 ? Side::Above : Side::Below;
  if (curve_->knots().span(curveSign_ * start, curveSide) != piece.spans[1]) return false;
  const VecPoly edge = taylorOf(*curve_, curveSign_ * start, curveSide, curveSign_ * length);
  const int degree = std::max(image.degree, edge.degree);
  for (int m = image.degree + 1; m <= degree; ++m) image.c[m] = {};
  for (int m = 0; m <= edge.degree; ++m) image.c[m] = image.c[m] - edge.c[m];
  // Evaluation sums the control points.
  const double size = image.size + edge.size + (edge.degree + 1) * sizes_[1];
  piece.slack = (steepness_[0] + steepness_[1]) * pathNoise + kRounding * (degree + 1) * size;

  // The square, whose rounding is of the coefficients as they came out.
  const int squaredDegree = piece.degree = 2 * degree;
  double* const squared = piece.squared.data();
  std::fill_n(squared, squaredDegree + 1, 0.0);
  double apart = 0;
  for (int i = 0; i <= degree; ++i) {
    apart += largestCoordinate(image.c[i]);
    squared[2 * i] += dot(image.c[i], image.c[i]);
    for (int j = i + 1; j <= degree; ++j) squared[i + j] += 2 * dot(image.c[i], image.c[j]);
  }
  toBernstein(squared, squaredDegree);
  piece.squaredSlack = kRounding * (squaredDegree + 1) * 3 * apart * apart;
  piece.whole = extremes(squared, squaredDegree).end_pt();
  return true;
}

std::optional<pcurve_gap_bound::Stretch> pcurve_gap_bound::stretchOf(double a, double b) const {
  if (!(a <= b)) return {};
  const double middle = 0.5 * (a + b);
  const std::optional<Span> pathSpan = spanAt(*path_, pathSign_, middle);
  const std::optional<Span> curveSpan = spanAt(*curve_, curveSign_, middle);
  if (!pathSpan || !curveSpan) return {};
  const ZEQinterval stretch = pathSpan->acts & curveSpan->acts & range_;
  if (!stretch.contains(a) || !stretch.contains(b) || !(stretch.length() > 0)) return {};
  const auto within = [&](double t) { return (t - stretch.start_pt()) / stretch.length(); };
  Stretch found{nullptr, 0, std::max(0.0, within(a) - kWidening),
                std::min(1.0, within(b) + kWidening)};
  const auto matches = [&](const std::array<int, 4>& spans) {
    return last_.spans == spans && last_.start == stretch.start_pt() &&
           last_.length == stretch.length();
  };
  // The surface's spans of the last stretch serve while the image stays in them.
  if (matches({pathSpan->index, curveSpan->index, last_.spans[2], last_.spans[3]})) {
    if (const std::optional<double> over = overKnots(last_, found.from, found.to)) {
      found.piece = &last_;
      found.overKnots = *over;
      return found;
    }
  }
  // Else where the image is in the middle tells them.
  const Vec named = path_->position(pathSign_ * middle);
  const std::array<int, 4> spans{pathSpan->index, curveSpan->index,
                                 surface_->knots(0).span(named.x + offset_.du),
                                 surface_->knots(1).span(named.y + offset_.dv)};
  if (matches(spans)) return {};
  last_.spans = spans;
  last_.start = stretch.start_pt();
  last_.length = stretch.length();
  if (!compose(last_)) {
    last_.spans = {-1, -1, -1, -1};
    return {};
  }
  const std::optional<double> over = overKnots(last_, found.from, found.to);
  if (!over) return {};
  found.piece = &last_;
  found.overKnots = *over;
  return found;
}

std::optional<double> pcurve_gap_bound::overKnots(const Piece& piece, double from,
                                                  double to) const {
  double over = 0;
  for (const int d : {0, 1}) {
    std::array<double, kMostPcurveDegree + 1> coordinate = piece.uv[d];
    restrict(coordinate.data(), piece.pathDegree, from, to);
    const ZEQinterval reach = extremes(coordinate.data(), piece.pathDegree).widened(piece.uvNoise);
    if (inRange_[d] && !surfaceRange_.range(d).contains(reach)) return {};
    const bspline::Knots& knots = surface_->knots(d);
    const int span = piece.spans[2 + d];
    const double spacing = knots[span + 1] - knots[span];
    // Where the image reaches a knot, the next span acts there: the two must meet.
    const auto across = [&](int knot, double by) {
      if (by > kOverKnot * spacing || multiplicity(knots, knot) > knots.degree()) return false;
      over += steepness_[d] * by;
      return true;
    };
    const bool low = span == knots.degree() || reach.start_pt() >= knots[span] ||
                     across(span, knots[span] - reach.start_pt());
    const bool high = span == knots.count() - 1 || reach.end_pt() < knots[span + 1] ||
                      across(span + 1, reach.end_pt() - knots[span + 1]);
    if (!low || !high) return {};
  }
  return over;
}

double pcurve_gap_bound::boundOf(const Piece& piece, double squaredTop, double over) const {
  return std::sqrt(std::max(squaredTop + piece.squaredSlack, 0.0)) + std::sqrt(3.0) * piece.slack +
         over;
}

std::optional<double> pcurve_gap_bound::between(double a, double b) const {
  const std::optional<Stretch> stretch = stretchOf(a, b);
  if (!stretch) return {};
  const Piece& piece = *stretch->piece;
  std::array<double, 2 * kMostImageDegree + 1> square = piece.squared;
  restrict(square.data(), piece.degree, stretch->from, stretch->to);
  return boundOf(piece, extremes(square.data(), piece.degree).end_pt(), stretch->overKnots);
}

bool pcurve_gap_bound::below(double a, double b, double level) const {
  const std::optional<Stretch> stretch = stretchOf(a, b);
  if (!stretch) return false;
  const Piece& piece = *stretch->piece;
  // The whole piece first: most of them stay far below.
  if (boundOf(piece, piece.whole, stretch->overKnots) < level) return true;
  std::array<double, 2 * kMostImageDegree + 1> square = piece.squared;
  restrict(square.data(), piece.degree, stretch->from, stretch->to);
  return boundOf(piece, extremes(square.data(), piece.degree).end_pt(), stretch->overKnots) < level;
}
