#include "kernel/queries/curve_footings.h"

#include "kernel/topology/edge.h"

namespace gap_search {
namespace {

/// A reading of the gap from a point moving along one curve to its foot on another, whose
/// parameter is held as u and kept within `range`.
Reading readingToCurve(double t, const ZEQposition& p, const ZEQvector& velocity, double footParam,
                       const ZEQposition& foot, const ZEQvector& footTangent,
                       const ZEQinterval& range) {
  constexpr double kTouching = 1e-3 * ZEQresabs;
  Reading reading;
  reading.t = t;
  reading.uv = {footParam, 0};
  reading.held[0] = range.finite() && !range.contains(footParam, -1e-12 * range.length());
  const double tangent2 = footTangent.len_sq();
  // To first order in the gap, as on a surface.
  const double slide =
      reading.held[0] || !(tangent2 > 0) ? 0 : dot(velocity, footTangent) / tangent2;
  reading.duv = {slide, 0};
  const ZEQvector miss = p - foot;
  reading.gap = miss.len();
  if (reading.gap > kTouching && reading.held[0]) {
    // Where the foot is held at an end, the gap turns a corner that no slope foretells, as the
    // foot leaves it: it can change no faster than the point moves.
    reading.rising = velocity.len();
    reading.falling = -reading.rising;
  } else if (reading.gap > kTouching) {
    reading.rising = reading.falling = dot(miss, velocity) / reading.gap;
  } else {
    // Off the curve in any direction square to it, at the rate of the motion across it.
    reading.touching = true;
    reading.crossing = (velocity - slide * footTangent).len();
    reading.rising = reading.crossing;
    reading.falling = -reading.crossing;
  }
  return reading;
}

}  // namespace

Reading PcurveFooting::read(double t, const Reading*) const {
  const pcurve_point named = path_.eval(t);
  const surface_point at = chart_.surf().evaluate(chart_.on_surface(named.position), 1);
  const ZEQvector velocity = at.du * named.d1.du + at.dv * named.d1.dv;
  const ZEQinterval& range = along_.range();
  if (t == range.start_pt() || t == range.end_pt()) {
    ZEQvector tangent;
    const ZEQposition end = along_.position(t, tangent);
    const VERTEX* vertex = t == range.start_pt() ? coedge_.start() : coedge_.end();
    if (!vertex || distance(at.position, end) > 2 * vertex->get_tolerance()) {
      Reading pinned = readingToCurve(t, at.position, velocity - tangent, t, end, {}, range);
      pinned.held[0] = true;
      return pinned;
    }
  }
  ZEQvector tangent;
  const curve_foot foot = footNear(at.position, t, tangent);
  return readingToCurve(t, at.position, velocity, foot.param, foot.position, tangent, range);
}

bool PcurveFooting::staysBelow(const Reading& a, const Reading& b, double level) const {
  if (!boundMade_) {
    bound_ = pcurve_gap_bound::make(along_, path_, chart_);
    boundMade_ = true;
  }
  if (!bound_ || !bound_->speed_and_bending()) return false;
  // The foot is searched from the same parameter of the edge, each step along the tangent to the
  // foot of the miss. A step shortens the miss by at least its length squared times the speed
  // squared over twice the miss, and the bending lengthens it by at most the step squared times
  // half the bending: while the miss stays below the speed squared over the bending, no step takes
  // the foot further off, and the gap found is no more than the distance it starts from, but for
  // what rounding does at each step.
  const auto [speed, bending] = *bound_->speed_and_bending();
  if (!(level * bending <= 0.5 * speed * speed)) return false;
  return bound_->below(a.t, b.t, level - bound_->rounding());
}

// Inline: its one caller takes it in.
inline curve_foot PcurveFooting::footNear(const ZEQposition& p, double s,
                                          ZEQvector& derivative) const {
  const ZEQinterval& range = along_.range();
  curve_foot foot{along_.position(s, derivative), s};
  for (int i = 0; i < kMostSteps; ++i) {
    const ZEQvector miss = p - foot.position;
    const double speed2 = derivative.len_sq(), slide = dot(miss, derivative);
    if (!(speed2 > 0) || std::abs(slide) <= 1e-9 * miss.len() * std::sqrt(speed2)) break;
    const double next = range.clamp(foot.param + slide / speed2);
    if (next == foot.param) break;
    const double moved = std::abs(next - foot.param) * std::sqrt(speed2);
    foot = {along_.position(next, derivative), next};
    // Where the miss is as short as rounding leaves it, the square test above may never pass,
    // and the steps only go to and fro by as much.
    if (moved < kSettledStep) break;
  }
  return foot;
}

Reading CurveFooting::read(double t, const Reading*) const {
  ZEQvector velocity, tangent;
  const ZEQposition p = from_.evaluate(t, {&velocity, 1});
  const curve_foot foot = to_.closest_point(p, bounds_.u_range());
  to_.evaluate(foot.param, {&tangent, 1});
  return readingToCurve(t, p, velocity, foot.param, foot.position, tangent, bounds_.u_range());
}

}  // namespace gap_search
