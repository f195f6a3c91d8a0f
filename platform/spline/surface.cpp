#include "spline/surface.h"

#include <algorithm>

namespace bspline {
namespace {

/// Tangents at a smaller angle than this continue one another.
constexpr double kSmoothSeam = 1e-6;
constexpr int kOrders = kMaxSurfaceOrder + 1;
constexpr double kBinomial[kOrders][kOrders] = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}};

std::vector<Weighted> transposed(const std::vector<Weighted>& points, int rows, int columns) {
  std::vector<Weighted> result(points.size());
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) result[j * rows + i] = points[i * columns + j];
  }
  return result;
}

/// The quotient rule: `result` holds the derivatives of weight times position.
void divideByWeight(const double (&weights)[kOrders][kOrders], int order,
                    SurfaceDerivatives& result) {
  const double inverse = 1 / weights[0][0];
  for (int k = 0; k <= order; ++k) {
    for (int l = 0; k + l <= order; ++l) {
      Vec value = result.d[k][l];
      for (int i = 0; i <= k; ++i) {
        for (int j = i == 0 ? 1 : 0; j <= l; ++j) {
          value =
              value - kBinomial[k][i] * kBinomial[l][j] * weights[i][j] * result.d[k - i][l - j];
        }
      }
      result.d[k][l] = inverse * value;
    }
  }
}

/// The basis of `t` up to `Order`, zero above the degree. Returns the first active control point.
template <int Order>
int basisAt(const Knots& knots, double t, Side side, BasisRow (&rows)[Order + 1]) {
  const int span = knots.span(t, side), degree = knots.degree();
  knots.basis(span, t, std::min(Order, degree), rows);
  for (int k = degree + 1; k <= Order; ++k) std::fill_n(rows[k], degree + 1, 0.0);
  return span - degree;
}

/// Sums the control points that act on a span, from `row`, the first of them, by the bases.
template <int Order>
void sumSpan(const std::array<Knots, 2>& knots, const Weighted* row, bool rational,
             const BasisRow (&uRows)[Order + 1], const BasisRow (&vRows)[Order + 1],
             SurfaceDerivatives& result) {
  const int stride = knots[1].count(), uDegree = knots[0].degree(), vDegree = knots[1].degree();
  Weighted sums[Order + 1][Order + 1] = {};
  for (int i = 0; i <= uDegree; ++i, row += stride) {
    Weighted alongV[Order + 1] = {};
    for (int j = 0; j <= vDegree; ++j) {
      for (int l = 0; l <= Order; ++l) alongV[l].add(vRows[l][j], row[j]);
    }
    for (int k = 0; k <= Order; ++k) {
      for (int l = 0; k + l <= Order; ++l) sums[k][l].add(uRows[k][i], alongV[l]);
    }
  }

  double weights[kOrders][kOrders];
  for (int k = 0; k <= Order; ++k) {
    for (int l = 0; k + l <= Order; ++l) {
      result.d[k][l] = sums[k][l].scaled();
      weights[k][l] = sums[k][l].w;
    }
  }
  if (rational) divideByWeight(weights, Order, result);
}

template <int Order>
void sumNet(const std::array<Knots, 2>& knots, const Weighted* points, bool rational, double u,
            double v, Side uSide, Side vSide, SurfaceDerivatives& result) {
  BasisRow uRows[Order + 1], vRows[Order + 1];
  const Weighted* row = points + basisAt<Order>(knots[0], u, uSide, uRows) * knots[1].count() +
                        basisAt<Order>(knots[1], v, vSide, vRows);
  sumSpan<Order>(knots, row, rational, uRows, vRows, result);
}

}  // namespace

Surface::Surface(Knots u, Knots v, std::vector<Weighted> points)
    : knots_{std::move(u), std::move(v)},
      points_(std::move(points)),
      rational_(normaliseWeights(points_)) {}

std::optional<Surface> Surface::make(int uDegree, int vDegree, int uCount, int vCount,
                                     std::span<const Vec> points, std::span<const double> weights,
                                     std::span<const double> uKnots, std::span<const double> vKnots,
                                     double knotTolerance) {
  auto u = Knots::checked(uDegree, uKnots, uCount, knotTolerance);
  auto v = Knots::checked(vDegree, vKnots, vCount, knotTolerance);
  auto weighted = weigh(points, weights);
  if (!u || !v || !weighted || std::ssize(points) != 1LL * uCount * vCount) return {};
  Surface surface(std::move(*u), std::move(*v), std::move(*weighted));
  for (const int direction : {0, 1}) surface.assign(direction, surface.along(direction).clamped());
  return surface;
}

Strip Surface::along(int direction) const {
  return {knots_[direction], count(1 - direction),
          direction == 0 ? points_ : transposed(points_, count(0), count(1))};
}

void Surface::assign(int direction, Strip strip) {
  points_ = direction == 0 ? std::move(strip.points)
                           : transposed(strip.points, strip.knots.count(), strip.width);
  knots_[direction] = std::move(strip.knots);
  rational_ = normaliseWeights(points_);
}

void Surface::setPoint(int i, int j, const Vec& point, double weight) {
  points_[i * count(1) + j] = Weighted::of(point, weight);
  rational_ = rational_ || weight != 1;
}

Form Surface::determineForm(int direction, double tolerance) {
  const int last = count(direction) - 1;
  bool extended = false, smooth = true;
  for (int line = 0; line < count(1 - direction); ++line) {
    const auto point = [&](int index) { return pointAlong(direction, index, line); };
    if (distance(point(0), point(last)) > tolerance) return forms_[direction] = Form::Open;
    for (int i = 1; i < last && !extended; ++i) extended = distance(point(0), point(i)) > tolerance;
    const Vec leaving = point(1) - point(0), arriving = point(last) - point(last - 1);
    if (leaving.length() > tolerance && arriving.length() > tolerance) {
      smooth = smooth && angleBetween(leaving, arriving) <= kSmoothSeam;
    }
  }
  if (!extended) return forms_[direction] = Form::Open;
  smooth = smooth || forms_[direction] == Form::Periodic;
  return forms_[direction] = smooth ? Form::Periodic : Form::Closed;
}

Poles Surface::findPoles(int direction, double tolerance) const {
  const auto collapses = [&](int index) {
    for (int line = 1; line < count(1 - direction); ++line) {
      const Vec point = pointAlong(direction, index, line);
      if (distance(point, pointAlong(direction, index, 0)) > tolerance) return false;
    }
    return true;
  };
  return static_cast<Poles>((collapses(0) ? kLowPole : kNoPole) |
                            (collapses(count(direction) - 1) ? kHighPole : kNoPole));
}

double Surface::wrapped(int direction, double t, Side side) const {
  if (forms_[direction] != Form::Periodic) return t;
  const Knots& knots = knots_[direction];
  const double periods = knots.periodsBeyond(t, side);
  return periods == 0 ? t : knots.snapped(t - periods * knots.length());
}

void Surface::evaluate(double u, double v, int order, SurfaceDerivatives& result, Side uSide,
                       Side vSide) const {
  constexpr decltype(&sumNet<0>) kByOrder[] = {sumNet<0>, sumNet<1>, sumNet<2>, sumNet<3>};
  kByOrder[std::clamp(order, 0, kMaxSurfaceOrder)](knots_, points_.data(), rational_,
                                                   wrapped(0, u, uSide), wrapped(1, v, vSide),
                                                   uSide, vSide, result);
}

Vec Surface::position(double u, double v) const {
  SurfaceDerivatives result;
  evaluate(u, v, 0, result);
  return result.d[0][0];
}

std::vector<Vec> Surface::positions(std::span<const double> us, std::span<const double> vs) const {
  // The basis of each line is found once.
  struct Line {
    int first;
    BasisRow rows[1];
  };
  const auto linesAt = [&](int direction, std::span<const double> values) {
    std::vector<Line> lines(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      lines[i].first = basisAt<0>(knots_[direction], wrapped(direction, values[i], Side::Above),
                                  Side::Above, lines[i].rows);
    }
    return lines;
  };
  const std::vector<Line> uLines = linesAt(0, us), vLines = linesAt(1, vs);
  std::vector<Vec> result;
  result.reserve(us.size() * vs.size());
  SurfaceDerivatives values;
  for (const Line& u : uLines) {
    for (const Line& v : vLines) {
      sumSpan<0>(knots_, points_.data() + u.first * count(1) + v.first, rational_, u.rows, v.rows,
                 values);
      result.push_back(values.d[0][0]);
    }
  }
  return result;
}

Box Surface::box() const {
  Box result;
  for (const Weighted& p : points_) result.add(p.point());
  return result;
}

Curve Surface::isoCurve(int direction, double t) const {
  const int across = 1 - direction;
  BasisRow rows[1];
  const int first = basisAt<0>(knots_[across], wrapped(across, t, Side::Above), Side::Above, rows);
  Strip strip{knots_[direction], 1, std::vector<Weighted>(count(direction))};
  for (int i = 0; i < count(direction); ++i) {
    for (int j = 0; j <= degree(across); ++j) {
      strip.points[i].add(rows[0][j], direction == 0 ? at(i, first + j) : at(first + j, i));
    }
  }
  return Curve(std::move(strip), forms_[direction]);
}

std::optional<Surface> Surface::subset(int direction, double from, double to) const {
  const Knots& knots = knots_[direction];
  const bool inRange = knots.snapped(from) >= knots.start() && knots.snapped(to) <= knots.end();
  const bool wraps = forms_[direction] != Form::Open && !inRange && std::isfinite(to - from);
  std::optional<Strip> part =
      wraps ? along(direction).periodicPart(from, to, {})
            : along(direction).part(std::max(from, knots.start()), std::min(to, knots.end()));
  if (!part) return {};
  Surface result = *this;
  if (knots.snapped(knots.start() + part->knots.length()) < knots.end()) {
    result.setForm(direction, Form::Open);
  }
  result.assign(direction, std::move(*part));
  return result;
}

void Surface::negate(int direction) {
  Strip strip = along(direction);
  strip.negate();
  assign(direction, std::move(strip));
}

void Surface::raiseDegree(int direction, int degree) {
  assign(direction, along(direction).withDegree(degree));
}

void Surface::insertKnots(int direction, std::span<const Break> breaks) {
  assign(direction, along(direction).withBreaks(breaks));
}

namespace {

bool editBothWays(Surface& surface, bool (Strip::*edit)(double), double tolerance) {
  bool changed = false;
  for (const int direction : {0, 1}) {
    if (Strip strip = surface.along(direction); (strip.*edit)(tolerance)) {
      surface.assign(direction, std::move(strip));
      changed = true;
    }
  }
  return changed;
}

}  // namespace

bool Surface::closeGaps(double tolerance) {
  return editBothWays(*this, &Strip::closeGaps, tolerance);
}

bool Surface::dropSmoothJoints(double tolerance) {
  return editBothWays(*this, &Strip::dropSmoothJoints, tolerance);
}

}  // namespace bspline
