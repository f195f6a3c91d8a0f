/*
 * Measures the gap between a point of an edge curve and a surface, with the slopes at which that
 * gap changes along the curve. FaceFooting::read evaluates the curve, picks a starting parameter
 * from the pcurve or the neighbouring reading, finds the foot from there, and derives the gap, its
 * slopes and the foot's velocity. That velocity feeds the start of a later reading that is given
 * this one as its neighbour. FlatQuad replaces the iterative descent where a spline is a single
 * flat bilinear patch.
 */
#include "kernel/queries/face_footing.h"

#include <cmath>
#include <limits>

#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/descent.h"
#include "kernel/geometry/spline.h"

namespace gap_search {

// The private steps are inline: each serves one caller, into which it is folded.

std::optional<FlatQuad> FlatQuad::recognise(const surface& surf, const ZEQpar_box& box) {
  constexpr double kFlat = 1e-3 * ZEQresabs;
  // The corners are evaluated at the ends of the box, so both ranges must be finite. A periodic
  // spline, whose bounds the caller leaves unbounded, is turned away here.
  if (!SUR_is_exact_spline(surf) || !box.u_range().finite() || !box.v_range().finite()) return {};
  const bs3_surface bs = static_cast<const spline&>(surf).sur();
  if (!bs) return {};
  const bspline::Surface& net = bs->get_sur();
  if (net.rational() || net.degree(0) != 1 || net.degree(1) != 1 || net.count(0) != 2 ||
      net.count(1) != 2) {
    return {};
  }
  FlatQuad quad;
  quad.box_ = box;
  const ZEQposition a = surf.eval_position(box.low()),
                    b = surf.eval_position({box.high().u, box.low().v}),
                    c = surf.eval_position({box.low().u, box.high().v}),
                    d = surf.eval_position(box.high());
  quad.origin_ = a;
  quad.alongU_ = b - a;
  quad.alongV_ = c - a;
  quad.twist_ = (d - b) - (c - a);
  const ZEQvector normal = cross(quad.alongU_, quad.alongV_);
  // The tolerance scales with both side lengths, which makes this a test of the angle between the
  // sides, whatever the size of the patch.
  if (normal.is_zero(ZEQresnor * quad.alongU_.len() * quad.alongV_.len())) return {};
  quad.normal_ = normalise(normal);
  // Three corners span the plane by construction, so only the fourth can leave it, and its height
  // over the plane is the normal part of the twist.
  if (std::abs(dot(quad.normal_, quad.twist_)) > kFlat) return {};
  return quad;
}

ZEQpar_pos FlatQuad::foot(const ZEQposition& p) const {
  constexpr double kInside = 1e-12;
  const ZEQvector offset = p - origin_;
  // With the height removed, the miss can shrink to zero inside the patch, and the two derivatives
  // span everything that is left of it.
  const ZEQvector inPlane = offset - dot(offset, normal_) * normal_;
  // Newton's method on the bilinear map converges in a few steps from the middle.
  double s = 0.5, r = 0.5;
  for (int i = 0; i < 8; ++i) {
    const ZEQvector miss = inPlane - (s * alongU_ + r * alongV_ + s * r * twist_);
    const ZEQvector ds = alongU_ + r * twist_, dr = alongV_ + s * twist_;
    const double ss = ds.len_sq(), sr = dot(ds, dr), rr = dr.len_sq();
    const double det = ss * rr - sr * sr;
    if (!(det > 0)) break;
    const double ms = dot(miss, ds), mr = dot(miss, dr);
    const double stepS = (ms * rr - mr * sr) / det, stepR = (mr * ss - ms * sr) / det;
    s += stepS;
    r += stepR;
    if (std::abs(stepS) + std::abs(stepR) < 1e-15) break;
  }
  if (s >= -kInside && s <= 1 + kInside && r >= -kInside && r <= 1 + kInside)
    return at(std::clamp(s, 0.0, 1.0), std::clamp(r, 0.0, 1.0));
  return nearestOnBorder(offset);
}

inline ZEQpar_pos FlatQuad::nearestOnBorder(const ZEQvector& offset) const {
  // The last corner needs the twist: alongU_ + alongV_ + twist_ comes to d - a.
  const ZEQvector corner[4] = {{}, alongU_, alongV_, alongU_ + alongV_ + twist_};
  const struct {
    int from, to;
    bool alongS;
    double fixed;
  } sides[4] = {{0, 1, true, 0}, {2, 3, true, 1}, {0, 2, false, 0}, {1, 3, false, 1}};
  ZEQpar_pos best;
  double bestGap2 = std::numeric_limits<double>::infinity();
  for (const auto& side : sides) {
    const ZEQvector chord = corner[side.to] - corner[side.from];
    // On a unit square with offset (2, 0.5), the side from corner 1 to corner 3 gives f = 0.5 and
    // a squared gap of 1. The side from 0 to 1 clamps f from 2 to 1 and gives 1.25, so the result
    // is at(1, 0.5). Any height over the plane adds equally to all four.
    const double f = std::clamp(dot(offset - corner[side.from], chord) / chord.len_sq(), 0.0, 1.0);
    const double gap2 = (offset - corner[side.from] - f * chord).len_sq();
    if (gap2 < bestGap2) {
      bestGap2 = gap2;
      best = side.alongS ? at(f, side.fixed) : at(side.fixed, f);
    }
  }
  return best;
}

Reading FaceFooting::read(double t, const Reading* near) const {
  constexpr double kTouching = 1e-3 * ZEQresabs;
  Reading reading;
  reading.t = t;
  ZEQvector velocity;
  const ZEQposition p = along_.position(t, velocity);
  std::optional<pcurve_point> named;
  if (path_) named = path_->eval(t);
  surface_point at;
  reading.uv = footOf(p, startFor(t, named, near), at);
  const ZEQvector miss = p - at.position;
  reading.gap = miss.len();
  for (const int d : {0, 1}) {
    const ZEQinterval& range = bounds_.range(d);
    // The negative tolerance shrinks the range slightly, so that a foot on a limit, or within
    // rounding of it, counts as held.
    reading.held[d] = range.finite() && !range.contains(reading.uv[d], -1e-12 * range.length());
  }
  if (reading.gap > kTouching) {
    // The foot's own motion adds nothing to first order, since the miss is square to the
    // directions in which the foot is free to move.
    reading.rising = reading.falling = dot(miss, velocity) / reading.gap;
  } else {
    reading.touching = true;
    // footOf fills in no derivatives on the closed-form path, so the normal has to come from the
    // surface there.
    const ZEQvector normal =
        closedForm_ ? ZEQvector(surf_.eval_normal(reading.uv)) : cross(at.du, at.dv);
    // Where the normal vanishes, the full speed stands in, as the most that the gap could change
    // by.
    reading.crossing = normal.is_zero(0) ? velocity.len() : dot(normalise(normal), velocity);
    // The distance has a kink where the curve meets the surface: a crossing of -0.2 gives rising
    // 0.2 and falling -0.2.
    reading.rising = std::abs(reading.crossing);
    reading.falling = -reading.rising;
  }
  if (!closedForm_) reading.duv = footVelocity(at, velocity, reading.held);
  // This comes last because it may overwrite the gap, the touching flag and both slopes set above.
  if (named) awayFromPcurve(reading, p, velocity, at, *named);
  return reading;
}

inline ZEQpar_pos FaceFooting::startFor(double t, const std::optional<pcurve_point>& named,
                                        const Reading* near) const {
  // Shifting by whole periods towards the neighbour's foot keeps successive parameters from
  // jumping at a seam.
  if (named) return near ? nearest(named->position, near->uv) : named->position;
  if (near) return bounds_.clamp(near->uv + predictedMove(*near, t));
  return surf_.param(along_.position(t));
}

inline ZEQpar_vec FaceFooting::predictedMove(const Reading& near, double t) const {
  ZEQpar_vec move = near.duv * (t - near.t);
  for (const int d : {0, 1}) {
    const double period = period_[d];
    // This must precede the clamp, which would let a NaN through.
    if (!std::isfinite(move[d])) move[d] = 0;
    if (period > 0) move[d] = std::clamp(move[d], -period / 8, period / 8);
  }
  return move;
}

inline ZEQpar_pos FaceFooting::footOf(const ZEQposition& p, const ZEQpar_pos& start,
                                      surface_point& at) const {
  if (quad_) {
    const ZEQpar_pos uv = quad_->foot(p);
    at = surf_.evaluate(uv, 1);
    return uv;
  }
  if (surf_.parametric()) {
    // As the spline's own local foot, with the derivatives that the descent found on the way.
    const ZEQpar_pos uv = descend(surf_, p, bounds_.clamp(start), bounds_, &at).param;
    return nearest(uv, start);
  }
  // The feet of an analytic surface without limits are exact, and go nowhere that they must not.
  const surface_foot foot = surf_.point_perp(p, start);
  if (closedForm_) {
    at.position = foot.position;
    return foot.param;
  }
  // A foot of the unlimited surface that falls within the bounds is kept; otherwise the descent
  // starts from its clamped parameters.
  const surface_foot inside =
      bounds_.contains(foot.param) ? foot : descend(surf_, p, bounds_.clamp(foot.param), bounds_);
  at = surf_.evaluate(inside.param, 1);
  return inside.param;
}

// Solves the 2 by 2 normal equations for the tangential part of the velocity; a held direction
// drops out. With du = (2, 0, 0), dv = (0, 1, 0) and velocity (4, 3, 0) the result is (2, 3), or
// (0, 3) if u is held.
inline ZEQpar_vec FaceFooting::footVelocity(const surface_point& at, const ZEQvector& velocity,
                                            const std::array<bool, 2>& held) {
  const double uu = at.du.len_sq(), vv = at.dv.len_sq(), uv = dot(at.du, at.dv);
  const double pu = dot(at.du, velocity), pv = dot(at.dv, velocity);
  if (held[0] && held[1]) return {};
  if (held[0]) return {0, vv > 0 ? pv / vv : 0};
  if (held[1]) return {uu > 0 ? pu / uu : 0, 0};
  const double det = uu * vv - uv * uv;
  // The ratio of det to uu * vv is the squared sine of the angle between du and dv, so nearly
  // parallel or vanishing derivatives give no movement instead of a huge one.
  if (!(det > 1e-13 * uu * vv)) return {};
  return {(pu * vv - pv * uv) / det, (pv * uu - pu * uv) / det};
}

inline void FaceFooting::awayFromPcurve(Reading& reading, const ZEQposition& p,
                                        const ZEQvector& velocity, const surface_point& at,
                                        const pcurve_point& named) const {
  if (closedForm_) {
    // If the pcurve's point is this close to the foot, its distance from p exceeds the foot's gap
    // by at most half of reach_, so the test further down could not succeed.
    if (distance(surf_.eval_position(named.position), at.position) <= reach_ / 2) return;
  } else {
    const ZEQpar_vec apart = nearest(named.position, reading.uv) - reading.uv;
    // To first order; the surface turns too little within a fit's reach for the rest to matter.
    if ((at.du * apart.du + at.dv * apart.dv).len() <= reach_ / 2) return;
  }
  const surface_point image = surf_.evaluate(onSurface(named.position), 1);
  const ZEQvector miss = p - image.position;
  // With reach_ 0.01, a foot gap of 0.002 and the pcurve's point 0.05 away, the gap becomes 0.04;
  // at 0.011 away the excess is 0.001 and the foot's gap stands.
  const double gap = miss.len() - reach_;
  if (gap <= reading.gap) return;
  reading.gap = gap;
  reading.touching = false;
  // The pcurve's point moves with t as well, so its velocity is subtracted. The divisor is above
  // reach_ here, hence not zero.
  reading.rising = reading.falling =
      dot(miss, velocity - image.du * named.d1.du - image.dv * named.d1.dv) / miss.len();
}

inline ZEQpar_pos FaceFooting::nearest(const ZEQpar_pos& uv, const ZEQpar_pos& target) const {
  return {nearest_period(uv.u, target.u, period_[0]), nearest_period(uv.v, target.v, period_[1])};
}

inline ZEQpar_pos FaceFooting::onSurface(ZEQpar_pos uv) const {
  for (const int d : {0, 1}) {
    // A value already in range is left alone, so one at the end of the range is not carried to the
    // start.
    if (period_[d] > 0 && !range_.range(d).contains(uv[d]))
      uv[d] = wrap_period(uv[d], range_.range(d).start_pt(), period_[d]);
  }
  return uv;
}

}  // namespace gap_search
