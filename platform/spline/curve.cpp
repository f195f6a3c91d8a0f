#include "spline/curve.h"

#include <algorithm>

namespace bspline {
namespace {

/// Tangents at a smaller angle than this continue one another.
constexpr double kSmoothSeam = 1e-6;

/// The quotient rule. `result` holds the derivatives of weight times position and `weights` those
/// of the weight, up to `order`; `result` becomes the derivatives of position up to `wanted`.
void divideOutWeight(std::span<Vec> result, const double* weights, int order, int wanted) {
  for (int k = 0; k <= wanted; ++k) {
    double binomial = 1;
    for (int i = 1; i <= std::min(k, order); ++i) {
      binomial = binomial * (k - i + 1) / i;
      result[k] = result[k] - binomial * weights[i] * result[k - i];
    }
    result[k] = result[k] / weights[0];
  }
}

}  // namespace

Curve::Curve(Strip strip, Form form)
    : strip_(std::move(strip)), form_(form), rational_(normaliseWeights(strip_.points)) {}

std::optional<Curve> Curve::make(int degree, std::span<const Vec> points,
                                 std::span<const double> weights, std::span<const double> knots,
                                 double knotTolerance) {
  auto checked = Knots::checked(degree, knots, static_cast<int>(points.size()), knotTolerance);
  auto weighted = weigh(points, weights);
  if (!checked || !weighted) return {};
  return Curve(Strip{std::move(*checked), 1, std::move(*weighted)}.clamped());
}

std::vector<Vec> Curve::points() const {
  std::vector<Vec> result(count());
  std::ranges::transform(strip_.points, result.begin(), &Weighted::point);
  return result;
}

void Curve::setPoint(int i, const Vec& point, double weight) {
  strip_.points[i] = Weighted::of(point, weight);
  rational_ = rational_ || weight != 1;
}

Form Curve::determineForm(double tolerance) {
  const Box extent = box();
  if (drift().length() > tolerance || distance(extent.low, extent.high) <= 2 * tolerance) {
    return form_ = Form::Open;
  }
  const bool smooth =
      form_ == Form::Periodic || angleBetween(startTangent(), endTangent()) <= kSmoothSeam;
  return form_ = smooth ? Form::Periodic : Form::Closed;
}

void Curve::evaluate(double t, std::span<Vec> result, Side side) const {
  if (result.empty()) return;
  const double periods = form_ == Form::Periodic ? knots().periodsBeyond(t, side) : 0;
  if (periods != 0) t = knots().snapped(t - periods * knots().length());

  const int p = degree(), wanted = std::min(static_cast<int>(result.size()) - 1, kMaxDegree);
  const int order = std::min(wanted, p), span = knots().span(t, side);
  BasisRow rows[kMaxDegree + 1];
  knots().basis(span, t, order, rows);

  const Weighted* const active = strip_.points.data() + span - p;
  double weights[kMaxDegree + 1];
  for (int k = 0; k <= order; ++k) {
    Weighted sum{};
    for (int j = 0; j <= p; ++j) sum.add(rows[k][j], active[j]);
    result[k] = sum.scaled();
    weights[k] = sum.w;
  }
  std::fill(result.begin() + order + 1, result.end(), Vec{});

  if (rational_) divideOutWeight(result, weights, order, wanted);
  if (periods != 0) result[0] = result[0] + periods * drift();
}

Vec Curve::position(double t, Side side) const {
  Vec result[1];
  evaluate(t, result, side);
  return result[0];
}

Vec Curve::derivative(double t, Side side) const {
  Vec result[2];
  evaluate(t, result, side);
  return result[1];
}

namespace {

/// The direction from the control point at `from` to the first distinct one, walking by `step`.
Vec directionAway(const Curve& curve, int from, int step) {
  constexpr double kDistinct = 1e-12;
  const Vec origin = curve.point(from);
  for (int i = from + step; i >= 0 && i < curve.count(); i += step) {
    const Vec away = curve.point(i) - origin;
    if (away.length() > kDistinct * (1 + origin.length())) return away / away.length();
  }
  return {};
}

}  // namespace

Vec Curve::startTangent() const { return directionAway(*this, 0, 1); }

Vec Curve::endTangent() const { return -1 * directionAway(*this, count() - 1, -1); }

Box Curve::box() const {
  Box result;
  for (const Weighted& p : strip_.points) result.add(p.point());
  return result;
}

std::optional<Curve> Curve::subset(double from, double to) const {
  const bool inRange = knots().snapped(from) >= start() && knots().snapped(to) <= end();
  const bool wraps = form_ != Form::Open && !inRange && std::isfinite(to - from);
  std::optional<Strip> part = wraps ? strip_.periodicPart(from, to, drift())
                                    : strip_.part(std::max(from, start()), std::min(to, end()));
  if (!part) return {};
  const bool whole = knots().snapped(start() + part->knots.length()) >= end();
  return Curve(std::move(*part), whole ? form_ : Form::Open);
}

void Curve::raiseDegree(int degree) {
  if (degree > this->degree()) *this = Curve(strip_.withDegree(degree), form_);
}

void Curve::append(Curve next) {
  raiseDegree(next.degree());
  next.raiseDegree(degree());
  strip_.append(next.strip_);
  *this = Curve(std::move(strip_));
}

void makeCompatible(Curve& a, Curve& b) {
  b.reparametrise(a.start(), a.end());
  a.raiseDegree(b.degree());
  b.raiseDegree(a.degree());
  a.insertKnots(b.knots().breaks());
  b.insertKnots(a.knots().breaks());
}

}  // namespace bspline
