/*
 * Views a 2-D B-spline on a surface through a direction and an offset of its own. The B-spline may
 * be shared with an intcurve's definition or with other pcurves, so reversing and shifting only
 * change `reversed_` and `offset_`, which are applied on evaluation. Operations that need
 * different geometry work on a copy or a new piece and then swap it in through `set_cur`.
 */
#include "kernel/geometry/pcurve.h"

#include <array>

#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/errors.h"
#include "kernel/geometry/int_cur.h"
#include "kernel/geometry/ranges.h"

pcurve::pcurve(bs2_curve bs, double fitol, const surface& on)
    : bs_(bs), surface_(on.make_copy()), fitol_(fitol) {}

pcurve::pcurve(const intcurve& source, int index) {
  if (!source.pcur_present(std::abs(index))) return;
  const int_cur::Support& support = source.definition()->supports()[std::abs(index) - 1];
  bs_ = support.pcur;
  surface_ = support.on;
  fitol_ = source.fitol();
  // A negative index asks for the opposite direction, so -1 on a reversed source runs with the
  // definition again.
  reversed_ = source.reversed() != (index < 0);
}

void pcurve::set_cur(bs2_curve bs) {
  // Resetting to the pointer already held would put it under a second owner and free it twice.
  if (bs != cur()) bs_.reset(bs);
}

bs2_curve pcurve::make_bs2() const {
  if (undefined()) return nullptr;
  bs2_curve bs = bs2_curve_copy(cur());
  // Direction and offset are not part of the stored B-spline, so they are worked into the copy
  // here.
  if (reversed_) bs2_curve_reverse(bs);
  bs2_curve_par_trans(bs, {1, 1, offset_.du, offset_.dv});
  return bs;
}

const surface& pcurve::surf() const { return required(surface_.get(), API_BAD_GEOMETRY); }

void pcurve::set_surf(const surface& on) { surface_ = on.make_copy(); }

pcurve_point pcurve::eval(double t, evaluate_curve_side side) const {
  const bspline::Curve& bs = required(cur(), API_BAD_GEOMETRY).get_cur();
  const double sense = reversed_ ? -1 : 1;
  std::array<bspline::Vec, 3> jet;
  bs.evaluate(sense * t, jet, to_side(reversed_ ? opposite(side) : side));
  // The offset moves only the position. Reversal changes the sign of the first derivative; in the
  // second it enters twice and cancels.
  return {to_par_pos(jet[0]) + offset_, sense * to_par_vec(jet[1]), to_par_vec(jet[2])};
}

ZEQpar_pos pcurve::eval_position(double t) const {
  return bs2_curve_position(reversed_ ? -t : t, &required(cur(), API_BAD_GEOMETRY)) + offset_;
}

ZEQinterval pcurve::param_range() const {
  if (undefined()) return {};
  return reversed_ ? -bs2_curve_range(cur()) : bs2_curve_range(cur());
}

double pcurve::param_period() const {
  return !undefined() && bs2_curve_periodic(cur()) ? param_range().length() : 0;
}

ZEQpar_box pcurve::bound(const ZEQinterval& range) const {
  const ZEQinterval stretch = range.finite() ? range : range & param_range();
  if (undefined() || stretch.empty()) return {};
  const bool cubic = bs2_curve_degree(cur()) <= 3 && !cur()->get_cur().rational();
  const std::vector<double> params = subdivided(spans(stretch), cubic ? 2 : 4);

  // Between two samples the curve is all but the cubic with their tangents, which keeps within the
  // box of its control points.
  ZEQpar_box box;
  for (size_t i = 1; i < params.size(); ++i) {
    // Each piece is evaluated from its inner sides, so a kink at a shared parameter gives each
    // neighbour its own tangent.
    const pcurve_point a = eval(params[i - 1], evaluate_curve_above),
                       b = eval(params[i], evaluate_curve_below);
    const double third = (params[i] - params[i - 1]) / 3;
    box |= ZEQpar_box(a.position, a.position + a.d1 * third) |
           ZEQpar_box(b.position, b.position - b.d1 * third);
  }
  return box;
}

std::vector<double> pcurve::spans(const ZEQinterval& range) const {
  const std::vector<double>& knots = bs2_curve_knots(&required(cur(), API_BAD_GEOMETRY));
  // Reversed, the range [2, 5] is looked up as [-5, -2] in the B-spline's own knots.
  return reversed_ ? negated(breaks_within(knots, param_period(), -range))
                   : breaks_within(knots, param_period(), range);
}

pcurve& pcurve::negate() {
  reversed_ = !reversed_;
  return *this;
}

pcurve& pcurve::operator+=(const ZEQpar_vec& shift) {
  offset_ += shift;
  return *this;
}

pcurve& pcurve::operator*=(const ZEQtransf& transf) {
  if (!surface_) return *this;
  // The surface may be shared, so a copy is moved. The 2-D curve is in surface parameters and
  // needs no change.
  auto moved = surface_->make_copy();
  *moved *= transf;
  surface_ = std::move(moved);
  fitol_ *= transf.scaling();
  return *this;
}

void pcurve::reparam(const ZEQinterval& range) {
  if (undefined() || !range.finite() || range.length() <= 0)
    sys_error(API_BAD_ARGUMENT, "a pcurve needs a finite range");
  const ZEQinterval own = reversed_ ? -range : range;
  // The next call changes the B-spline in place, so it must first be this pcurve's own; otherwise
  // an intcurve sharing it would change too.
  set_cur(bs2_curve_copy(cur()));
  bs2_curve_reparam(own.start_pt(), own.end_pt(), cur());
}

bool pcurve::trim(const ZEQinterval& range) {
  bs2_curve part = undefined() ? nullptr : bs2_curve_subset(cur(), reversed_ ? -range : range);
  // Replaced only on success, so a failed trim leaves the pcurve as it was.
  if (part) set_cur(part);
  return part != nullptr;
}

std::optional<pcurve> pcurve::split(double t) {
  const ZEQinterval range = param_range();
  pcurve start = *this, rest = *this;
  // `t` must lie inside both ends by more than the noise. Both pieces are cut from copies, so if
  // either cut fails this pcurve stays whole; on success it keeps the part after `t`.
  if (!range.contains(t, -kParamNoise) || !start.trim({range.start_pt(), t}) ||
      !rest.trim({t, range.end_pt()}))
    return {};
  *this = rest;
  return start;
}
