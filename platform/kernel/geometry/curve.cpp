/*
 * Supplies the behaviour that curve kinds share, built on the virtual calls they provide, chiefly
 * evaluate, point_perp, the natural range and period, and reverse. The limits are held in subset_
 * and opened_: param_range and param_period read them, while limit, split, unlimit and negate
 * change them. Arc length is the integral of the speed, taken over the smooth pieces that spans
 * returns and refined by halving where two estimates disagree.
 */
#include "kernel/geometry/curve.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kernel/geometry/descent.h"
#include "kernel/geometry/ranges.h"

namespace {

// Eight-point Gauss-Legendre rule: the four nodes are mirrored about the middle, and the four
// weights add up to 1, so a constant speed of 1 gives to - from. The ends themselves are not
// sampled, so a derivative that jumps there does not matter.
double gaussLength(const curve& cu, double from, double to) {
  constexpr std::array<double, 4> kNodes{0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                         0.9602898564975363};
  constexpr std::array<double, 4> kWeights{0.3626837833783620, 0.3137066458778873,
                                           0.2223810344533745, 0.1012285362903763};
  const double middle = (from + to) / 2, half = (to - from) / 2;
  double sum = 0;
  for (size_t i = 0; i < kNodes.size(); ++i) {
    const double off = half * kNodes[i];
    sum += kWeights[i] * (cu.eval_deriv(middle - off).len() + cu.eval_deriv(middle + off).len());
  }
  return sum * half;
}

double refinedLength(const curve& cu, double from, double to, double estimate, int depthLeft) {
  const double middle = (from + to) / 2;
  const double left = gaussLength(cu, from, middle), right = gaussLength(cu, middle, to);
  // The sum of the halves checks the estimate for the whole. The absolute term keeps a piece of
  // almost no length from being halved over and over.
  const bool rough = std::abs(left + right - estimate) > 1e-9 * estimate + ZEQresmch;
  // When the halvings run out, the finer sum is returned as it is, without an error.
  if (!rough || depthLeft == 0) return left + right;
  return refinedLength(cu, from, middle, left, depthLeft - 1) +
         refinedLength(cu, middle, to, right, depthLeft - 1);
}

/// Sums the spans of the range, integrated and refined one by one.
double integratedLength(const curve& cu, const ZEQinterval& range) {
  constexpr int kMostHalvings = 10;
  const std::vector<double> breaks = cu.spans(range);
  double sum = 0;
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    sum += refinedLength(cu, breaks[i], breaks[i + 1], gaussLength(cu, breaks[i], breaks[i + 1]),
                         kMostHalvings);
  }
  return sum;
}

}  // namespace

curve_point curve::eval(double t, evaluate_curve_side side) const {
  std::array<ZEQvector, 2> derivatives;
  const ZEQposition position = evaluate(t, derivatives, side);
  return {position, derivatives[0], derivatives[1]};
}

ZEQvector curve::eval_deriv(double t, evaluate_curve_side side) const {
  ZEQvector derivative;
  evaluate(t, {&derivative, 1}, side);
  return derivative;
}

ZEQunit_vector curve::eval_direction(double t, evaluate_curve_side side) const {
  const ZEQvector first = eval_deriv(t, side);
  if (!first.is_zero(ZEQresnor) || type() != intcurve_type) return normalise(first);

  // The curve has come to rest: it leaves along its second derivative and arrives against it.
  std::array<ZEQvector, 3> derivatives;
  evaluate(t, derivatives, side);
  // With the second derivative gone too, velocity grows with the square of the distance in t, so
  // the third gives the direction on both sides.
  if (derivatives[1].is_zero(ZEQresnor)) return normalise(derivatives[2]);
  // Near the point of rest velocity is about the distance in t times the second derivative, hence
  // opposed to it before the point. At the end of the range there is only an arriving side,
  // whatever side was asked for.
  const bool arriving = side == evaluate_curve_below || t >= param_range().end_pt();
  return normalise(arriving ? -derivatives[1] : derivatives[1]);
}

curve_foot curve::closest_point(const ZEQposition& p, const ZEQinterval& range) const {
  const double t = range.clamp(param(p));
  return {eval_position(t), t};
}

std::optional<curve_foot> curve::closest_point_within(const ZEQposition& p,
                                                      const ZEQinterval& range,
                                                      double within) const {
  return foot_within(p, closest_point(p, range), within);
}

bool curve::test_point(const ZEQposition& p, std::optional<double> guess, double tol) const {
  if (guess && same_point(eval_position(*guess), p, tol)) return true;
  return same_point(point_perp(p, guess).position, p, tol);
}

double curve::param_period() const {
  if (opened_) return 0;
  return subsetted() ? period_within(subset_, natural_period()) : natural_period();
}

bool curve::closed() const {
  const ZEQinterval range = param_range();
  return periodic() || (range.finite() && !range.empty() &&
                        same_point(eval_position(range.start_pt()), eval_position(range.end_pt())));
}

void curve::limit(const ZEQinterval& range) {
  // An unbounded range leaves earlier limits in force; unlimit is what removes them.
  if (range != ZEQinterval::unbounded())
    subset_ = restricted(param_range(), natural_period(), range);
}

void curve::unlimit() {
  subset_ = ZEQinterval::unbounded();
  opened_ = false;
}

std::unique_ptr<curve> curve::subset(const ZEQinterval& range) const {
  auto copy = make_copy();
  copy->limit(range);
  return copy;
}

std::unique_ptr<curve> curve::split(double t) {
  if (periodic()) {
    // The period must be read before opened_ is set, since param_period returns 0 from then on.
    // The copy comes last so that it carries the same limits and flag.
    subset_ = {t, t + param_period()};
    opened_ = true;
    return make_copy();
  }
  const ZEQinterval range = param_range();
  // The negative tolerance demands that t lie inside by a margin, so that neither part shrinks to
  // a point.
  if (!range.contains(t, -kParamNoise)) return nullptr;
  auto start = make_copy();
  start->subset_ = {range.start_pt(), t};
  subset_ = {t, range.end_pt()};
  return start;
}

curve& curve::negate() {
  // Limits from 1 to 3 become -3 to -1, in step with the parameters that reverse negates.
  subset_ = -subset_;
  reverse();
  return *this;
}

// A periodic curve is measured over one turn, however many the range runs: so many whole turns and
// what is left, which is as precise as the range's own numbers are.
double curve::length(double from, double to) const {
  const ZEQinterval range = ZEQinterval::between(from, to);
  const double period = param_period();
  double sum = 0;
  if (period > 0 && range.length() > period) {
    // For a period of 6.283 and a range from -7 to 7, there are 2 turns, the start moves to 5.566
    // and the rest is 1.434.
    const double turns = std::floor(range.length() / period);
    const double within = std::fmod(range.start_pt(), period);
    const double start = within < 0 ? within + period : within;
    // Rounding in the product could push the rest slightly below 0 or above a period.
    const double rest = std::clamp(range.length() - turns * period, 0.0, period);
    sum = turns * integratedLength(*this, {start, start + period}) +
          integratedLength(*this, {start, start + rest});
  } else {
    sum = integratedLength(*this, range);
  }
  return to < from ? -sum : sum;
}

std::vector<double> curve::spans(const ZEQinterval& range) const {
  return {range.start_pt(), range.end_pt()};
}

std::vector<double> curve::discontinuities(int) const { return {}; }

std::vector<double> curve::all_discontinuities(int order) const {
  std::vector<double> all;
  for (int each = 1; each <= order; ++each) {
    const std::vector<double> found = discontinuities(each);
    all.insert(all.end(), found.begin(), found.end());
  }
  std::ranges::sort(all);
  return all;
}

double curve::in_period(double t, std::optional<double> guess) const {
  // The natural period is passed because param_period is 0 for an opened curve, whose parameters
  // must still be moved by whole turns.
  return placed_in_period(t, guess, param_range(), natural_period());
}
