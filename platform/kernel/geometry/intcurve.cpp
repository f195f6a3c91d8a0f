/*
 * Puts a direction and limits of its own on a definition that copies share. When `reversed_` is
 * set, parameters and ranges are negated on the way into `def_`, and parameters and odd
 * derivatives on the way out. Point searches first try a descent from the guess, if there is one,
 * and fall back on sampling the range. A transform or a new B-spline replaces `def_` instead of
 * altering it, so other copies keep the old one.
 */
#include "kernel/geometry/intcurve.h"

#include <algorithm>
#include <limits>

#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/descent.h"
#include "kernel/geometry/errors.h"
#include "kernel/geometry/int_cur.h"
#include "kernel/geometry/ranges.h"

namespace {

int_cur::Support supportOf(const surface* on, bs2_curve pcur) {
  return {on ? on->make_copy() : nullptr, std::shared_ptr<bs2_curve_def>(pcur)};
}

}  // namespace

intcurve::intcurve(bs3_curve bs, double fitol, const surface* surf1, const surface* surf2,
                   bs2_curve pcur1, bs2_curve pcur2) {
  // Built before `bs` is tested, so that the 2-D curves have an owner and are freed even when the
  // intcurve stays undefined.
  const int_cur::Supports supports{supportOf(surf1, pcur1), supportOf(surf2, pcur2)};
  if (bs) def_ = std::make_shared<int_cur>(bs, fitol, supports);
}

intcurve::intcurve(const surface& on, bs2_curve pcur, bs3_curve approximation) {
  // Held from the start, so that it is freed when `pcur` is null and no definition takes it over.
  bs3_curve_ptr form(approximation);
  if (pcur) def_ = std::make_shared<int_cur>(supportOf(&on, pcur));
  if (def_ && form) def_->set_approximation(form.release());
}

const int_cur& intcurve::def() const { return required(def_.get(), API_BAD_GEOMETRY); }

int_cur_kind intcurve::kind() const { return def_ ? def_->kind() : exact_int_cur_id; }

bs3_curve intcurve::cur(double tol) const { return def_ ? def_->cur(*this, tol) : nullptr; }

void intcurve::set_cur(bs3_curve bs, double tol) {
  if (!bs) sys_error(API_BAD_GEOMETRY, "an intcurve needs a B-spline");
  // A second definition around the same pointer would free it twice. Handing back the held
  // B-spline therefore means that it was changed in place, and only the caches are dropped.
  if (def_ && def_->holds(bs)) return change_event();
  def_ = std::make_shared<int_cur>(bs, tol < 0 ? fitol() : tol,
                                   def_ ? def_->supports() : int_cur::Supports());
}

double intcurve::fitol() const { return def_ ? def_->fitol() : 0; }

void intcurve::change_event() const {
  if (def_) def_->forget_caches();
}

const surface* intcurve::surf(int index) const {
  return def_ && (index == 1 || index == 2) ? def_->supports()[index - 1].on.get() : nullptr;
}

bs2_curve intcurve::pcur(int index) const {
  // A 2-D curve is reported only together with its surface; without one the result is null even if
  // the definition holds the curve.
  return surf(index) ? def_->supports()[index - 1].pcur.get() : nullptr;
}

std::unique_ptr<curve> intcurve::make_copy() const { return std::make_unique<intcurve>(*this); }

bool intcurve::undefined() const { return !def_ || param_range().length() <= 0; }

ZEQposition intcurve::evaluate(double t, std::span<ZEQvector> derivatives,
                               evaluate_curve_side side) const {
  if (!reversed_) return def().evaluate(t, derivatives, side);
  const ZEQposition position = def().evaluate(-t, derivatives, opposite(side));
  // Substituting -t changes the sign of the odd derivatives. Entry 0 is the first derivative and
  // entry 2 the third, hence the step of two.
  for (size_t i = 0; i < derivatives.size(); i += 2) derivatives[i] = -derivatives[i];
  return position;
}

curve_foot intcurve::point_perp(const ZEQposition& p, std::optional<double> guess) const {
  const ZEQinterval range = param_range();
  std::optional<curve_foot> guessed;
  if (guess) {
    // On a periodic curve the descent may cross the seam freely; its parameter is brought back
    // into the period afterwards.
    const ZEQinterval bounds = periodic() ? ZEQinterval::unbounded() : range;
    guessed = descend(*this, p, placed_in_period(*guess, {}, bounds, natural_period()), bounds);
    guessed->param = periodic() ? in_period(guessed->param, guess) : guessed->param;
    // A descent that has met an end, or a point of rest, may have stopped short.
    const bool unhindered = bounds.contains(guessed->param, -kParamNoise);
    if (same_point(p, guessed->position, unhindered ? ZEQresfit : ZEQresabs)) return *guessed;
  }
  curve_foot searched = closest_point(p, range);
  if (periodic()) searched.param = in_period(searched.param, guess);
  return guessed ? nearer_foot(p, *guessed, searched) : searched;
}

curve_foot intcurve::closest_point(const ZEQposition& p, const ZEQinterval& range) const {
  return nearest_sampled(p, range, std::numeric_limits<double>::infinity());
}

std::optional<curve_foot> intcurve::closest_point_within(const ZEQposition& p,
                                                         const ZEQinterval& range,
                                                         double within) const {
  return foot_within(p, nearest_sampled(p, range, within), within);
}

/// The nearest point of `range`, searching only the pieces that may come within `within`.
curve_foot intcurve::nearest_sampled(const ZEQposition& p, const ZEQinterval& range,
                                     double within) const {
  const ZEQinterval natural = natural_range();
  // A finite range on a periodic curve may lie across the seam, so it is not clipped to the
  // natural range, which would lose a part of it.
  ZEQinterval stretch = natural_period() > 0 && range.finite() ? range : range & natural;
  // An empty range falls back on the natural one, while a range wholly outside the natural one is
  // searched as given.
  if (stretch.empty()) stretch = range.empty() ? natural : range;
  if (stretch != natural)
    return nearest_from_samples(*this, p, sample_curve(*this, stretch), within);

  // Only samples of the whole natural range are worth keeping. Each direction has its own set,
  // since the same point has parameters of opposite sign in the two.
  const auto& samples = def().samples[reversed_].get([&] { return sample_curve(*this, natural); });
  return nearest_from_samples(*this, p, samples, within);
}

ZEQinterval intcurve::natural_range() const {
  if (!def_) return {};
  return reversed_ ? -def_->range() : def_->range();
}

double intcurve::natural_period() const { return def_ ? def_->period() : 0; }

intcurve& intcurve::operator*=(const ZEQtransf& transf) {
  // Builds a new definition, so copies that share the old one do not move.
  if (def_ && !transf.identity()) def_ = def_->transformed(transf);
  return *this;
}

ZEQbox intcurve::bound(const ZEQinterval& range) const {
  const ZEQinterval stretch = range.finite() ? range : range & natural_range();
  if (stretch.empty()) return {};
  const std::vector<double> params = subdivided(spans(stretch), def().bound_steps());

  // Between two samples the curve is all but the cubic with their tangents, which keeps within the
  // box of its control points.
  ZEQbox box;
  for (size_t i = 0; i < params.size(); ++i) {
    for (const auto side : {evaluate_curve_below, evaluate_curve_above}) {
      // For i = 0 the subtraction wraps to the largest size_t, so the one test below skips the
      // missing neighbour at either end.
      const size_t neighbour = side == evaluate_curve_below ? i - 1 : i + 1;
      if (neighbour >= params.size()) continue;
      ZEQvector velocity;
      const ZEQposition at = evaluate(params[i], {&velocity, 1}, side);
      // A cubic's inner control points lie a third of the step along the end tangents. Between
      // parameters 0 and 3 the start adds `at + velocity` and the end, with (0 - 3) / 3 = -1, adds
      // `at - velocity`.
      box |= ZEQbox(at, at + velocity * ((params[neighbour] - params[i]) / 3));
    }
  }
  return box;
}

std::vector<double> intcurve::spans(const ZEQinterval& range) const {
  // Reversed, a request for [2, 5] asks the definition for [-5, -2] and negates what comes back.
  return reversed_ ? negated(def().spans(-range)) : def().spans(range);
}

std::vector<double> intcurve::discontinuities(int order) const {
  if (!def_) return {};
  const std::vector<double> breaks = def_->discontinuities(order);
  // The definition knows nothing of this copy's limits, so its breaks are cut down to those
  // strictly inside them.
  return strictly_within(reversed_ ? negated(breaks) : breaks, natural_period(), param_range());
}

bool intcurve::operator==(const curve& other) const {
  if (!is_intcurve(other)) return false;
  const auto& that = static_cast<const intcurve&>(other);
  // The shared pointer settles most copies without comparing geometry, and two undefined curves of
  // one direction are equal. Limits are not compared.
  return reversed_ == that.reversed_ &&
         (def_ == that.def_ || (def_ && that.def_ && *def_ == *that.def_));
}
