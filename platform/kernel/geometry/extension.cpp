/*
 * Grows a spline surface to cover a larger parameter box. `extend_surface` works out how far each
 * direction can go, has the definition rebuilt over that box, then restores orientation and
 * limits. Offsets, sums, sweeps and spun surfaces are rebuilt from grown progenitors or curves,
 * and the rest through their B-spline net. Both routes end in `extendStrip`, which treats one
 * direction as a strip of weighted points and extends its two ends in turn.
 */
#include "kernel/geometry/extension.h"

#include <algorithm>

#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/ranges.h"
#include "kernel/geometry/spl_sur.h"

namespace {

using bspline::Strip;
using bspline::Vec;
using bspline::Weighted;

/// Continues the last span up to `to`; false, with nothing changed, when a weight would fade.
bool continueLastSpan(Strip& strip, double to) {
  // Compares the lightest weights before and after: from 1 down to 0.2 is accepted, down to 0.15
  // refused. A point is its weighted form divided by its weight, so weights near zero would throw
  // points far away.
  constexpr double kFaded = 0.2;
  const auto lightest = [](const Strip& s) {
    return std::ranges::min(s.points, {}, &Weighted::w).w;
  };
  std::vector<bspline::Break> breaks = strip.knots.breaks();
  // Only the final break moves, so the earlier spans keep their parameters.
  breaks.back().value = to;
  Strip longer = strip.on(bspline::Knots::fromBreaks(strip.knots.degree(), breaks));
  if (lightest(longer) < kFaded * lightest(strip)) return false;
  strip = std::move(longer);
  return true;
}

/// Adds a straight span, up to `to`, that leaves each line of points at the speed it has.
void continueTangents(Strip& strip, double to) {
  const int degree = strip.knots.degree(), last = strip.knots.count() - 1;
  const double length = to - strip.knots.end();
  // Measured on the strip as it is now, which may include a stretch that `continueLastSpan` has
  // just added.
  const double lastSpan = strip.knots.end() - strip.knots[last];
  const bspline::Break ends[] = {{0}, {length}};
  Strip straightPart{bspline::Knots::fromBreaks(degree, ends), strip.width, {}};
  for (int i = 0; i <= degree; ++i) {
    for (int k = 0; k < strip.width; ++k) {
      const Weighted end = strip.row(last)[k], before = strip.row(last - 1)[k];
      // Matches the end speed of a rational span, which scales with the ratio of the last two
      // weights. With equal weights, a last span of 1, a new length of 2 and end points 0.5 apart,
      // the step is 1. Point 0 repeats the strip's end, and the even steps at one weight make the
      // span straight and of constant speed.
      const Vec step = (before.w / end.w * length / lastSpan) * (end.point() - before.point());
      straightPart.points.push_back(Weighted::of(end.point() + i * step, end.w));
    }
  }
  strip.append(straightPart);
  strip.knots.reparametrise(strip.knots.start(), to);
}

// Continues the curve as far as is sensible, then goes straight. For a cubic that ends at 10 with
// a last span of 1, `to` = 14 gives a continuation to 11 and a straight span of 3.
void extendEnd(Strip& strip, double to, extension_info& info) {
  constexpr int kAttempts = 4;
  const double end = strip.knots.end();
  if (to <= end) return;
  // Further out than its own length, a span of higher degree soon curls up.
  const double lastSpan = end - strip.knots[strip.knots.count() - 1];
  double target = strip.knots.degree() == 1 ? to : std::min(to, end + lastSpan);
  // Avoids a sliver of a straight span: in the same case `to` = 11.05 is only 0.05 past 11, so the
  // continuation takes it all.
  if (to - target < lastSpan / 10) target = to;
  // Each refusal halves the reach: 11, 10.5, 10.25, 10.125. If all four fail the strip is
  // unchanged, and the tangent span covers the whole distance.
  for (int i = 0; i < kAttempts && !continueLastSpan(strip, target); ++i)
    target = (end + target) / 2;
  if (strip.knots.end() >= to) return;
  continueTangents(strip, to);
  // Position and speed agree at the join, so the second derivative is the first that can jump.
  // Both ends share `info`, so a break at either one sets it.
  info.break_order = 2;
}

// Negating swaps the ends and the sign of the parameter, so one routine serves both. To reach a
// start of -2, the negated strip is extended to 2 and then turned back.
void extendStrip(Strip& strip, const ZEQinterval& range, extension_info& info) {
  extendEnd(strip, range.end_pt(), info);
  strip.negate();
  extendEnd(strip, -range.start_pt(), info);
  strip.negate();
}

std::shared_ptr<spl_sur> extendedNet(const spline& sf, const ZEQpar_box& box,
                                     std::array<extension_info, 2>& info) {
  bspline::Surface net = sf.sur()->get_sur();
  // The second direction works on the net already grown in the first, so the new corner is filled
  // too.
  for (const int d : {0, 1}) {
    if (sf.natural_range(d).contains(box.range(d))) continue;
    Strip strip = net.along(d);
    extendStrip(strip, box.range(d), info[d]);
    net.assign(d, std::move(strip));
  }
  return std::make_shared<net_spl_sur>(bs3_surface_new(std::move(net)), sf.kind(), sf.fitol());
}

/// A copy without limits, made to cover `range` when it is an open B-spline.
std::unique_ptr<curve> extendedCurve(const curve& cu, const ZEQinterval& range,
                                     extension_info& info) {
  std::unique_ptr<curve> whole = cu.make_copy();
  whole->unlimit();
  // Curves that aren't intcurves are returned as they are, with `info` untouched, and so are
  // closed ones and those that already cover the range.
  const auto* fitted = dynamic_cast<const intcurve*>(whole.get());
  if (!fitted || fitted->kind() == par_int_cur_id || whole->closed() ||
      whole->natural_range().contains(range)) {
    return whole;
  }
  const bspline::Curve& own = fitted->cur()->get_cur();
  Strip strip{own.knots(), 1, {}};
  for (int i = 0; i < own.count(); ++i)
    strip.points.push_back(Weighted::of(own.point(i), own.weight(i)));
  // The new intcurve is built unreversed, so a reversed curve has its direction worked into the
  // points first. This also puts the strip in the parameters that `range` is given in.
  if (fitted->reversed()) strip.negate();
  extendStrip(strip, range, info);
  return std::make_unique<intcurve>(bs3_curve_new(bspline::Curve(std::move(strip))));
}

std::shared_ptr<spl_sur> extendedSum(const sum_spl_sur& sum, const ZEQpar_box& box,
                                     std::array<extension_info, 2>& info) {
  const auto profile = extendedCurve(sum.profile(), box.u_range(), info[0]);
  const auto path = extendedCurve(sum.path(), box.v_range(), info[1]);
  // Must precede the shift below, which reads the new start from the path's range.
  path->limit(box.v_range());
  // The profile lies at the start of the path, which may have moved.
  *profile *= translate_transf(path->eval_position(path->param_range().start_pt()) -
                               path->eval_position(sum.range(1).start_pt()));
  // Tested before the plain sum is built, which would drop the rail, draft and scale laws.
  if (const auto* sweep = dynamic_cast<const sweep_spl_sur*>(&sum)) {
    return std::make_shared<sweep_spl_sur>(*profile, *path, sweep->get_rail_law(),
                                           sweep->get_draft_law(), sweep->get_scale_law(),
                                           box.u_range(), box.v_range());
  }
  return std::make_shared<sum_spl_sur>(*profile, *path, box.u_range(), box.v_range());
}

std::shared_ptr<spl_sur> extendedOffset(const off_spl_sur& offset, const ZEQpar_box& box,
                                        std::array<extension_info, 2>& info) {
  const std::unique_ptr<surface> progenitor = offset.get_progenitor().make_copy();
  if (auto* sp = dynamic_cast<spline*>(progenitor.get())) {
    // Recurses through `extend_surface`, since the progenitor may itself be an offset, a sum or a
    // spun surface.
    info = extend_surface(*sp, box).info;
  } else {
    progenitor->unlimit();
    progenitor->limit(box);
  }
  return std::make_shared<off_spl_sur>(*progenitor, offset.get_offset_distance());
}

// Keeps the kind of construction where it can, by growing what the surface is made from. What
// matches none of the cases is grown as a net.
std::shared_ptr<spl_sur> extendedDefinition(const spline& sf, const ZEQpar_box& box,
                                            std::array<extension_info, 2>& info) {
  const spl_sur& definition = sf.get_spl_sur();
  if (const auto* offset = sf.as<off_spl_sur>()) return extendedOffset(*offset, box, info);
  if (const auto* sum = dynamic_cast<const sum_spl_sur*>(&definition))
    return extendedSum(*sum, box, info);
  if (const auto* spun = sf.as<rot_spl_sur>()) {
    return std::make_shared<rot_spl_sur>(*extendedCurve(spun->profile(), box.u_range(), info[0]),
                                         spun->axis_root(), spun->axis_direction(), box.u_range());
  }
  return extendedNet(sf, box, info);
}

/// The natural range, with as much of `wanted` as the surface can grow into.
ZEQinterval attainable(const spline& unlimited, int direction, const ZEQinterval& wanted) {
  // Past a pole the bound stays put while the other may move: with an own range of 0 to 1, a
  // wanted range of -1 to 2 and a pole at 0, the result is 0 to 2.
  const ZEQinterval own = unlimited.natural_range(direction);
  if (unlimited.closed(direction) || own.contains(wanted)) return own;
  const ZEQinterval all = own | wanted;
  return {unlimited.singular(direction, own.start_pt()) ? own.start_pt() : all.start_pt(),
          unlimited.singular(direction, own.end_pt()) ? own.end_pt() : all.end_pt()};
}

}  // namespace

surface_extension extend_surface(spline& sf, const ZEQpar_box& box) {
  surface_extension result{sf.param_range(), {}};
  if (sf.undefined() || box.empty() || !box.finite() || result.reached.contains(box)) return result;

  // Joining the box to the present range is what keeps the surface from shrinking when the box
  // covers only part of it.
  const ZEQpar_box wanted = result.reached | box;
  // The work is done on a copy without limits, and `sf` is assigned only at the end.
  spline grown = sf;
  grown.unlimit();
  const ZEQpar_box target(attainable(grown, 0, wanted.u_range()),
                          attainable(grown, 1, wanted.v_range()));
  // Lifting the limits may be enough: a surface cut to 0 to 1 out of a natural 0 to 3 needs no new
  // geometry to reach 2.
  if (target != grown.param_range()) {
    grown = spline(extendedDefinition(grown, target, result.info));
    // The rebuilt spline starts from the definition alone, so a reversed orientation has to be put
    // back.
    if (grown.left_handed_uv() != sf.left_handed_uv()) grown.negate();
  }
  for (const int d : {0, 1}) {
    // Only a direction that was limited before is limited again, now to the joined range.
    if (sf.subsetted(d)) grown.limit(d, wanted.range(d));
  }
  sf = grown;
  // Read back from the result, as a pole or a closed direction may have stopped it short of the
  // box.
  result.reached = sf.param_range();
  return result;
}
