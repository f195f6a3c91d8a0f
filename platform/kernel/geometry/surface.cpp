/*
 * Builds the behaviour common to all surfaces from the few operations each class supplies, such as
 * evaluate, natural_range and singularities. The one piece of state is the box of limits, where an
 * unbounded interval means no limit. Current ranges and periods come from that box first and the
 * natural values second, and limiting, parameter lines and period placement build on them. Normals
 * and singularity tests use the natural range, so limits do not alter them.
 */
#include "kernel/geometry/surface.h"

#include <algorithm>

#include "kernel/geometry/curve.h"
#include "kernel/geometry/ranges.h"

namespace {

/// The direction of du x dv just beside a point where it vanishes, on the side of `range`.
ZEQvector limitNormal(const surface& s, const ZEQpar_pos& uv, const ZEQpar_box& range) {
  const surface_point at = s.evaluate(uv, 2);
  // The longer derivative is the one that leads across the degenerate line; the other has
  // collapsed.
  const int across = at.du.len_sq() > at.dv.len_sq() ? 0 : 1;
  const ZEQinterval& ends = range.range(across);
  // Stepping inward raises the parameter at the start of the range and lowers it at the end, which
  // flips the sign of the first-order change.
  const double inward = uv[across] - ends.start_pt() <= ends.end_pt() - uv[across] ? 1 : -1;
  // The derivative of du x dv along the crossing direction, by the product rule. As du x dv is
  // zero here, this gives its direction close by.
  const ZEQvector growth = across == 0 ? cross(at.du, at.duv) + cross(at.duu, at.dv)
                                       : cross(at.duv, at.dv) + cross(at.du, at.dvv);
  // If the first-order change vanishes too, a sample is taken a ten-thousandth of the way to the
  // middle: from (0, 0) with the middle at (1, 1), at (0.0001, 0.0001). Without a finite range
  // there is no middle to aim for.
  if (!growth.is_zero(1e-7 * at.d(across).len() * at.duv.len()) || !range.finite())
    return inward * growth;
  const surface_point beside = s.evaluate(uv + (range.mid() - uv) * 1e-4, 1);
  return cross(beside.du, beside.dv);
}

}  // namespace

ZEQunit_vector surface::eval_normal(const ZEQpar_pos& uv) const {
  const surface_point at = evaluate(uv, 1);
  ZEQvector normal = cross(at.du, at.dv);
  // Each derivative is weighed by its range, so that the scale of the parameters does not count.
  const ZEQpar_box range(natural_range(0), natural_range(1));
  const double aspect = range.finite() ? range.u_range().length() / range.v_range().length() : 1;
  // If the range of u is stretched tenfold, du shrinks to a tenth, and so do du x dv and both
  // terms of the sum, so the outcome stays the same.
  if (normal.is_zero(1e-9 * (at.du.len_sq() * aspect + at.dv.len_sq() / aspect))) {
    normal = limitNormal(*this, uv, range);
  }
  return normalise(left_handed_uv() ? -normal : normal);
}

bool surface::test_point(const ZEQposition& p, std::optional<ZEQpar_pos> guess, double tol) const {
  return same_point(point_perp(p, guess).position, p, tol);
}

ZEQinterval surface::param_range(int direction) const {
  return subsetted(direction) ? subset_.range(direction) : natural_range(direction);
}

double surface::param_period(int direction) const {
  const double period = natural_period(direction);
  return subsetted(direction) ? period_within(subset_.range(direction), period) : period;
}

bool surface::singular(int direction, double value) const {
  return std::ranges::any_of(singularities(), [&](const surface_singularity& pole) {
    if (pole.direction != direction) return false;
    const ZEQinterval range = natural_range(direction);
    // The tolerance follows the size of the range: over a length of 100 it is 1e-7.
    const double scale = range.finite() ? range.length() : std::max(1.0, std::abs(value));
    return std::abs(value - pole.value) <= 1e-9 * scale;
  });
}

void surface::limit(int direction, const ZEQinterval& range) {
  // Leaving early keeps the direction marked as unlimited.
  if (range == ZEQinterval::unbounded()) return;
  // Starting from the current range makes limits add up: 0 to 10 limited to 2 to 8 and then to 5
  // to 9 leaves 5 to 8.
  subset_.range(direction) = restricted(param_range(direction), natural_period(direction), range);
}

void surface::limit(const ZEQpar_box& box) {
  for (int direction : {0, 1}) limit(direction, box.range(direction));
}

std::unique_ptr<surface> surface::subset(const ZEQpar_box& box) const {
  auto copy = make_copy();
  copy->limit(box);
  return copy;
}

std::vector<double> surface::spans(int, const ZEQinterval& range) const {
  return {range.start_pt(), range.end_pt()};
}

std::unique_ptr<curve> surface::param_line(int direction, double at) const {
  // The fixed parameter is the other one, so that is where a collapse is looked for.
  if (singular(1 - direction, at)) return nullptr;
  auto line = whole_param_line(direction, at);
  if (line && line->param_range() != param_range(direction)) line->limit(param_range(direction));
  return line;
}

std::unique_ptr<curve> surface::u_param_line(double v) const { return param_line(0, v); }

std::unique_ptr<curve> surface::v_param_line(double u) const { return param_line(1, u); }

std::vector<double> surface::discontinuities(int, int) const { return {}; }

int surface::discontinuous_at(int direction, double value) const {
  // Lower orders come first, so the most severe break at the value is reported.
  for (int order : {1, 2, 3}) {
    for (double at : discontinuities(direction, order)) {
      if (std::abs(at - value) <= kParamNoise * std::max(1.0, std::abs(at))) return order;
    }
  }
  return 0;
}

ZEQpar_pos surface::in_period(ZEQpar_pos uv, const std::optional<ZEQpar_pos>& guess) const {
  for (int d : {0, 1}) {
    const double period = natural_period(d);
    if (period <= 0) continue;
    // With a guess the result may leave the range: for a period of 2 pi, 6.2 near a guess of 0.1
    // becomes about -0.083.
    uv[d] = guess ? nearest_period(uv[d], (*guess)[d], period)
                  : placed_in_period(uv[d], {}, param_range(d), period);
  }
  return uv;
}

std::unique_ptr<curve> sg_surface_u_param_line(const surface& s, double v) {
  return s.u_param_line(v);
}

std::unique_ptr<curve> sg_surface_v_param_line(const surface& s, double u) {
  return s.v_param_line(u);
}
