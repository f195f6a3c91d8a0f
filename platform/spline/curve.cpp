/*
 * Builds, evaluates and edits a spline curve held as a Strip of knots and weighted control points.
 * Evaluation sums weight times position through routines unrolled by degree and order, then
 * divides the weight out if `rational_` is set. `form_` decides whether parameters beyond the
 * range wrap round, and edits that change the strip's structure go back through the constructor,
 * which sets `rational_` anew.
 */
#include "spline/curve.h"

#include <algorithm>
#include <array>

#include "spline/basis.h"

namespace bspline {
namespace {

/// Tangents at a smaller angle than this continue one another.
constexpr double kSmoothSeam = 1e-6;

template <class Degree, class Order>
void sumFixed(Degree degree, Order order, const Knots& knots, const Weighted* points, double t,
              Side side, Vec* result, double* weights) {
  typename RowFor<Degree>::type rows[Order::value + 1];
  const int first = basisAt(knots, degree, order, t, side, rows);
  sumCurveSpan(degree, order, points + first, rows, result, weights);
}

using CurveSummation = void (*)(const Knots& knots, const Weighted* points, double t, Side side,
                                int order, Vec* result, double* weights);

// The order is a template argument here; the unnamed parameter only keeps the signature that
// CurveSummation requires.
template <int Degree, int Order>
void sumFixedDegree(const Knots& knots, const Weighted* points, double t, Side side, int,
                    Vec* result, double* weights) {
  sumFixed(Fixed<Degree>(), Fixed<Order>(), knots, points, t, side, result, weights);
}

void sumAnyDegree(const Knots& knots, const Weighted* points, double t, Side side, int order,
                  Vec* result, double* weights) {
  BasisRow rows[kMaxDegree + 1];
  const int first = basisAt(knots, knots.degree(), order, t, side, rows);
  sumCurveSpan(knots.degree(), order, points + first, rows, result, weights);
}

/// The degrees up to this are unrolled, for every order up to the degree: fitted curves often
/// reach 7.
constexpr int kFixedDegrees = 7;

template <int Degree, int Order>
constexpr CurveSummation fixedSummation() {
  // `if constexpr` keeps orders above the degree from being instantiated at all.
  if constexpr (Order <= Degree) {
    return sumFixedDegree<Degree, Order>;
  } else {
    return nullptr;
  }
}

/// Entry [degree - 1][order] sums that degree to that order; null where the order is higher.
template <int... Orders>
constexpr auto fixedSummations(std::integer_sequence<int, Orders...>) {
  std::array<std::array<CurveSummation, kFixedDegrees + 1>, kFixedDegrees> table{};
  const auto row = [&]<int Degree>(Fixed<Degree>) {
    ((table[Degree - 1][Orders] = fixedSummation<Degree, Orders>()), ...);
  };
  [&]<int... Degrees>(std::integer_sequence<int, Degrees...>) { (row(Fixed<Degrees + 1>()), ...); }
  (std::make_integer_sequence<int, kFixedDegrees>());
  return table;
}

/// `result[k]` and `weights[k]`, for k up to `order`, which is at most the degree, receive the
/// derivatives of weight times position, and of the weight, at `t`.
void sumSpanAt(const Knots& knots, const Weighted* points, double t, Side side, int order,
               Vec* result, double* weights) {
  static constexpr auto kFixed =
      fixedSummations(std::make_integer_sequence<int, kFixedDegrees + 1>());
  const int degree = knots.degree();
  // Keeps the index inside the table and off its null entries: degree 3 to order 2 calls
  // kFixed[2][2], while degree 9 goes to sumAnyDegree.
  const bool fixed = degree >= 1 && degree <= kFixedDegrees && order >= 0 && order <= degree;
  const CurveSummation sum = fixed ? kFixed[degree - 1][order] : sumAnyDegree;
  sum(knots, points, t, side, order, result, weights);
}

}  // namespace

// `rational_` is computed from `strip_.points`, so `strip_` must be declared before it in the
// class.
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
  // The flag is only ever raised here, so restoring a weight to 1 leaves it set. Were it false
  // with another weight present, evaluate would skip the division. `form_` is not updated either;
  // that takes a call of determineForm.
  rational_ = rational_ || weight != 1;
}

Form Curve::determineForm(double tolerance) {
  const Box extent = box();
  // A curve no larger than twice the tolerance has its ends close together without being a loop,
  // so it counts as open.
  if (drift().length() > tolerance || distance(extent.low, extent.high) <= 2 * tolerance) {
    return form_ = Form::Open;
  }
  // A curve already periodic stays so while its ends meet, whatever its tangents have become.
  const bool smooth =
      form_ == Form::Periodic || angleBetween(startTangent(), endTangent()) <= kSmoothSeam;
  return form_ = smooth ? Form::Periodic : Form::Closed;
}

void Curve::evaluate(double t, std::span<Vec> result, Side side) const {
  if (result.empty()) return;
  // A periodic curve is evaluated inside its range and then shifted: if `t` lies 2 periods beyond,
  // the basis is taken at `t` less two lengths and twice the drift is added. Derivatives need no
  // shift, as the offset is constant.
  const double periods = form_ == Form::Periodic ? knots().periodsBeyond(t, side) : 0;
  if (periods != 0) t = knots().snapped(t - periods * knots().length());

  const int p = degree(), wanted = std::min(static_cast<int>(result.size()) - 1, kMaxDegree);
  const int order = std::min(wanted, p);
  double weights[kMaxDegree + 1];
  sumSpanAt(knots(), strip_.points.data(), t, side, order, result.data(), weights);
  // Above the degree, the derivatives of weight times position are zero. That is final for a
  // polynomial curve, while the quotient rule starts from it for a rational one: degree 2 with
  // five results sums orders 0 to 2 and derives 3 and 4 by division.
  std::fill(result.begin() + order + 1, result.end(), Vec{});

  if (rational_) divideOutWeight(result, weights, order, wanted);
  // Comes after the division, because the drift is a plain offset and carries no weight.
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
  // Doubled end points would give a leg without direction, so near-equal points are passed over,
  // on a scale that grows with the coordinates. If all coincide, the result is the zero vector.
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

// The walk from the end looks back along the curve, hence the sign.
Vec Curve::endTangent() const { return -1 * directionAway(*this, count() - 1, -1); }

Box Curve::box() const {
  Box result;
  for (const Weighted& p : strip_.points) result.add(p.point());
  return result;
}

std::optional<Curve> Curve::subset(double from, double to) const {
  const bool inRange = knots().snapped(from) >= start() && knots().snapped(to) <= end();
  // An infinite range cannot wrap and is clipped instead, so from minus to plus infinity yields
  // the whole curve, even a closed one.
  const bool wraps = form_ != Form::Open && !inRange && std::isfinite(to - from);
  std::optional<Strip> part = wraps ? strip_.periodicPart(from, to, drift())
                                    : strip_.part(std::max(from, start()), std::min(to, end()));
  if (!part) return {};
  // A part as long as the full range is still a loop and keeps its form: on 0 to 1, the part from
  // 0.25 to 1.25 does, a shorter one becomes open.
  const bool whole = knots().snapped(start() + part->knots.length()) >= end();
  return Curve(std::move(*part), whole ? form_ : Form::Open);
}

void Curve::raiseDegree(int degree) {
  if (degree > this->degree()) *this = Curve(strip_.withDegree(degree), form_);
}

void Curve::append(Curve next) {
  raiseDegree(next.degree());
  next.raiseDegree(degree());
  // Both curves have the higher of the two degrees by now. The rebuild that follows does not pass
  // on the old form, since the joined curve need not be closed.
  strip_.append(next.strip_);
  *this = Curve(std::move(strip_));
}

// The order matters: knots can be matched only on a common range, and raising a degree adds knots,
// so they are exchanged last. `a` holds the knots of both when `b` takes them over.
void makeCompatible(Curve& a, Curve& b) {
  b.reparametrise(a.start(), a.end());
  a.raiseDegree(b.degree());
  b.raiseDegree(a.degree());
  a.insertKnots(b.knots().breaks());
  b.insertKnots(a.knots().breaks());
}

}  // namespace bspline
