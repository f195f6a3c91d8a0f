/*
 * Holds one curve in either of two forms: a 3-D B-spline in `bs_` or, when that is null, the image
 * of the 2-D curve in `supports_[0]` on its surface. Evaluation, range and knots branch on `bs_`,
 * and the rest builds on them. The knots feed the spans, the step count and the discontinuities,
 * so they are kept, like the breaks, until `forget_caches`. Parameters here run with the
 * definition; an intcurve negates them for its own direction before it calls.
 */
#include "kernel/geometry/int_cur.h"

#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/pcurve.h"
#include "kernel/geometry/ranges.h"

int_cur::int_cur(bs3_curve bs, double fitol, Supports supports)
    : bs_(bs), fitol_(fitol), supports_(std::move(supports)) {}

int_cur::int_cur(Support support) : supports_{std::move(support), {}} {}

int_cur::~int_cur() = default;

int_cur_kind int_cur::kind() const {
  if (!bs_) return par_int_cur_id;
  // Only the surfaces count: a 2-D curve given without its surface leaves the kind exact.
  if (supports_[0].on && supports_[1].on) return int_int_cur_id;
  return supports_[0].on || supports_[1].on ? surf_int_cur_id : exact_int_cur_id;
}

bs3_curve int_cur::cur(const intcurve& user, double tol) const {
  if (bs_) return bs_.get();
  return approximation_.get(tol, [&](double wanted) {
    // The fit is stored in the definition, which all copies share, so it is made from a copy
    // without limits or reversal. Otherwise it would depend on which intcurve asked first.
    intcurve forward = user;
    forward.unlimit();
    if (forward.reversed()) forward.negate();
    return bs3_curve_make_cur(forward, range().start_pt(), range().end_pt(), wanted);
  });
}

ZEQposition int_cur::evaluate(double t, std::span<ZEQvector> derivatives,
                              evaluate_curve_side side) const {
  return bs_ ? bs3_curve_evaluate(t, bs_.get(), derivatives, side)
             : evaluateImage(t, derivatives, side);
}

/// By the chain rule, up to the third derivative; higher ones are given as zero.
ZEQposition int_cur::evaluateImage(double t, std::span<ZEQvector> derivatives,
                                   evaluate_curve_side side) const {
  const int order = static_cast<int>(std::min<size_t>(derivatives.size(), 3));
  std::array<bspline::Vec, 4> jet;
  supports_[0].pcur->get_cur().evaluate(t, std::span(jet).first(order + 1), to_side(side));
  const ZEQpar_pos uv = to_par_pos(jet[0]);
  const ZEQpar_vec a = to_par_vec(jet[1]), b = to_par_vec(jet[2]), c = to_par_vec(jet[3]);

  // On a knot line of the surface the derivatives may differ by side, so the quadrant is the one
  // the curve runs through next to t. From below the curve is looked at backwards: with a = (1,
  // -2) the heading is (-1, 2), which gives below in u and above in v.
  const ZEQpar_vec heading = side == evaluate_curve_below ? -a : a;
  const auto quadrant =
      heading.du < 0
          ? (heading.dv < 0 ? evaluate_surface_below_below : evaluate_surface_below_above)
          : (heading.dv < 0 ? evaluate_surface_above_below : evaluate_surface_above_above);
  const surface_point s = supports_[0].on->evaluate(uv, order, quadrant);
  const auto first = [&](const ZEQpar_vec& x) { return s.du * x.du + s.dv * x.dv; };
  const auto second = [&](const ZEQpar_vec& x, const ZEQpar_vec& y) {
    return s.duu * (x.du * y.du) + s.duv * (x.du * y.dv + x.dv * y.du) + s.dvv * (x.dv * y.dv);
  };

  std::ranges::fill(derivatives, ZEQvector());
  if (order > 0) derivatives[0] = first(a);
  if (order > 1) derivatives[1] = first(b) + second(a, a);
  if (order > 2) {
    // The factor 3 gathers two terms from differentiating second(a, a) and one from first(b). The
    // other two lines apply the surface's third derivatives to `a` three times.
    derivatives[2] = first(c) + 3 * second(a, b) +
                     (s.duuu * a.du + s.duuv * (3 * a.dv)) * (a.du * a.du) +
                     (s.duvv * (3 * a.du) + s.dvvv * a.dv) * (a.dv * a.dv);
  }
  return s.position;
}

ZEQinterval int_cur::range() const {
  return bs_ ? bs3_curve_range(bs_.get()) : bs2_curve_range(supports_[0].pcur.get());
}

double int_cur::period() const {
  return bs_ && bs3_curve_periodic(bs_.get()) ? range().length() : 0;
}

const std::vector<double>& int_cur::knots() const {
  return knots_.get([&] {
    if (bs_) return breaks_within(bs3_curve_knots(bs_.get()), 0, range());
    // Each span of the 2-D curve is cut about as often as it passes into a new span of the surface.
    const auto& [on, pcur] = supports_[0];
    const std::vector<double> own = breaks_within(bs2_curve_knots(pcur.get()), 0, range());
    std::vector<double> all{own.front()};
    for (size_t i = 1; i < own.size(); ++i) {
      const ZEQpar_box reach(bs2_curve_position(own[i - 1], pcur.get()),
                             bs2_curve_position(own[i], pcur.get()));
      // n spans come back as n + 1 boundaries. With 2 spans in u and 3 in v that makes 3 + 4 - 3 =
      // 4 parts, one more than the three inner boundaries to be crossed.
      const size_t parts =
          on->spans(0, reach.u_range()).size() + on->spans(1, reach.v_range()).size() - 3;
      const std::vector<double> cuts =
          subdivided(std::span(own).subspan(i - 1, 2), static_cast<int>(parts));
      // The first cut is skipped because it is already the last entry of `all`.
      all.insert(all.end(), cuts.begin() + 1, cuts.end());
    }
    return all;
  });
}

std::vector<double> int_cur::spans(const ZEQinterval& range) const {
  return breaks_within(knots(), period(), range);
}

int int_cur::bound_steps() const {
  const bool cubic = bs_ && bs3_curve_degree(bs_.get()) <= 3 && !bs_->get_cur().rational();
  // Curves with few knots are cut more finely: two knots give 8 / 2 = 4 steps a span. Beyond eight
  // knots the quotient is 0, and the minimum of 1 or 3 decides.
  return std::max(cubic ? 1 : 3, 8 / static_cast<int>(knots().size()));
}

std::vector<double> int_cur::discontinuities(int order) const {
  const auto jetAt = [&](double t, evaluate_curve_side side) {
    jet3 jet;
    jet[0] = evaluate(t, std::span(jet).subspan(1), side).vector();
    return jet;
  };
  const auto orderAt = [&](double below, double above, double span) {
    return jump_order(jetAt(below, evaluate_curve_below), jetAt(above, evaluate_curve_above), span);
  };
  // The breaks are worked out once without regard to `order`, which only selects from the stored
  // result.
  return breaks_.get([&] { return discontinuity_info(knots(), period() > 0, orderAt); })
      .discontinuities(order);
}

std::shared_ptr<int_cur> int_cur::transformed(const ZEQtransf& transf) const {
  Supports moved = supports_;
  for (Support& support : moved) {
    if (!support.on) continue;
    // The surface is const and may be shared with other definitions, so a copy is moved. The 2-D
    // curve is in surface parameters and stays shared.
    auto on = support.on->make_copy();
    *on *= transf;
    support.on = std::move(on);
  }
  if (!bs_) return std::make_shared<int_cur>(moved[0]);
  bs3_curve bs = bs3_curve_copy(bs_.get());
  bs3_curve_trans(bs, transf);
  return std::make_shared<int_cur>(bs, fitol_ * transf.scaling(), moved);
}

void int_cur::forget_caches() const {
  knots_.reset();
  breaks_.reset();
  for (const auto& seeds : samples) seeds.reset();
}

bool int_cur::operator==(const int_cur& other) const {
  // A B-spline never equals an image, even if they trace the same points. Between two B-splines
  // neither the supports nor the fit are compared.
  if (bs_ || other.bs_) return bs_ && other.bs_ && bs_->get_cur() == other.bs_->get_cur();
  const Support &a = supports_[0], &b = other.supports_[0];
  return *a.on == *b.on && a.pcur->get_cur() == b.pcur->get_cur();
}
