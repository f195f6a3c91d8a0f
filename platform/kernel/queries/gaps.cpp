#include "kernel/queries/gaps.h"

#include <algorithm>
#include <array>
#include <limits>

#include "kernel/geometry/analytic_curves.h"
#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/descent.h"
#include "kernel/geometry/spline.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/face_domain.h"
#include "kernel/queries/gap_bound.h"
#include "kernel/state/api_block.h"
#include "kernel/state/entity_list.h"

namespace {

constexpr int kSamplesPerSpan = 3;
constexpr int kLeastSamples = 12;
constexpr int kWeaveSamples = 5;
/// Gaps below this are not worth a closer look.
constexpr double kNegligible = 0.1 * ZEQresabs;

bool measurable(const COEDGE& coedge) {
  if (!has_curve(coedge.edge()) || !surface_of(coedge)) return false;
  const ZEQinterval range = coedge.param_range();
  return !range.empty() && range.finite();
}

double distanceTo(const surface& surf, const ZEQposition& p, std::optional<ZEQpar_pos> guess = {}) {
  return distance(p, surf.point_perp(p, guess).position);
}

/// Whether the surface, without limits, is the same all along the curve, by a turn or a slide that
/// carries both into themselves: a circle round the axis of a cone, sphere or torus or parallel to
/// a plane, a line along a cylinder. The distance between them then differs by less than the
/// negligible from one point to the next.
bool evenlyApart(const surface& surf, const curve& along, const ZEQinterval& range) {
  const auto slight = [](const ZEQvector& offset) { return offset.len() <= kNegligible; };
  const auto tilt = [](const ZEQunit_vector& a, const ZEQunit_vector& b, double reach) {
    return cross(a, b).len() * reach <= kNegligible;
  };
  if (is_straight(along)) {
    if (!is_cone(surf)) return false;
    const auto& tube = static_cast<const cone&>(surf);
    return tube.cylinder() &&
           tilt(static_cast<const straight&>(along).direction, tube.base.normal,
                range.length() * std::abs(static_cast<const straight&>(along).param_scale));
  }
  if (!is_ellipse(along)) return false;
  const auto& rim = static_cast<const ellipse&>(along);
  if (!rim.circular()) return false;
  const double radius = rim.major_axis.len();
  const auto roundAxis = [&](const ZEQposition& centre, const ZEQunit_vector& axis) {
    return tilt(rim.normal, axis, radius) && slight(cross(rim.centre - centre, axis));
  };
  switch (surf.type()) {
    case plane_type:
      return tilt(rim.normal, static_cast<const plane&>(surf).normal, radius);
    case cone_type: {
      const auto& c = static_cast<const cone&>(surf);
      return c.circular() && roundAxis(c.base.centre, c.base.normal);
    }
    case sphere_type: {
      const auto& ball = static_cast<const sphere&>(surf);
      return slight(cross(rim.centre - ball.centre, rim.normal));
    }
    case torus_type: {
      const auto& ring = static_cast<const torus&>(surf);
      return roundAxis(ring.centre, ring.normal);
    }
    default:
      return false;
  }
}

/// The cubic on [0, 1] with these values and slopes at its ends.
struct Hermite {
  double c0, c1, c2, c3;
  Hermite(double f0, double d0, double f1, double d1)
      : c0(f0), c1(d0), c2(3 * (f1 - f0) - 2 * d0 - d1), c3(2 * (f0 - f1) + d0 + d1) {}
  double operator()(double x) const { return c0 + x * (c1 + x * (c2 + x * c3)); }
  /// Whether the cubic with these values and slopes stays below `level` everywhere on [0, 1], by
  /// its Bezier ordinates and with room for what rounding does to its values: a quick answer for
  /// where no peak of it can matter.
  static bool staysBelow(double f0, double d0, double f1, double d1, double level) {
    const double top = std::max({f0, f0 + d0 / 3, f1 - d1 / 3, f1});
    return top + 1e-12 * (std::abs(f0) + std::abs(d0) + std::abs(f1) + std::abs(d1)) < level;
  }
  /// Where it has a local maximum strictly inside, if it has one.
  std::optional<double> interior_max() const {
    // Roots of c1 + 2 c2 x + 3 c3 x^2 at which the second derivative 2 c2 + 6 c3 x is negative.
    const double a = 3 * c3, b = 2 * c2, c = c1;
    std::optional<double> found;
    const auto consider = [&](double x) {
      if (x > 0 && x < 1 && b + 2 * a * x < 0 && (!found || (*this)(x) > (*this)(*found)))
        found = x;
    };
    if (std::abs(a) <= 1e-14 * (std::abs(b) + std::abs(c))) {
      if (b != 0) consider(-c / b);
      return found;
    }
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return found;
    const double root = std::sqrt(discriminant);
    consider((-b - root) / (2 * a));
    consider((-b + root) / (2 * a));
    return found;
  }
};

/// A flat single bilinear patch: a plane in disguise, whose nearest points have a closed form.
class FlatQuad {
 public:
  /// None unless the spline over `box` is one polynomial patch of degree 1 by 1 in a plane.
  static std::optional<FlatQuad> recognise(const surface& surf, const ZEQpar_box& box) {
    constexpr double kFlat = 1e-3 * ZEQresabs;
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
    if (normal.is_zero(ZEQresnor * quad.alongU_.len() * quad.alongV_.len())) return {};
    quad.normal_ = normalise(normal);
    if (std::abs(dot(quad.normal_, quad.twist_)) > kFlat) return {};
    return quad;
  }

  /// The parameters of the point of the patch nearest to `p`.
  ZEQpar_pos foot(const ZEQposition& p) const {
    constexpr double kInside = 1e-12;
    const ZEQvector offset = p - origin_;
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

 private:
  ZEQpar_pos at(double s, double r) const {
    return {box_.u_range().interpolate(s), box_.v_range().interpolate(r)};
  }

  /// The sides are straight, and each runs evenly along its parameter.
  ZEQpar_pos nearestOnBorder(const ZEQvector& offset) const {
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
      const double f =
          std::clamp(dot(offset - corner[side.from], chord) / chord.len_sq(), 0.0, 1.0);
      const double gap2 = (offset - corner[side.from] - f * chord).len_sq();
      if (gap2 < bestGap2) {
        bestGap2 = gap2;
        best = side.alongS ? at(f, side.fixed) : at(side.fixed, f);
      }
    }
    return best;
  }

  ZEQpar_box box_;
  ZEQposition origin_;
  ZEQvector alongU_, alongV_, twist_;
  ZEQunit_vector normal_;
};

/// The edge's curve at `t`, with its foot on the face and how both move on.
struct Reading {
  double t = 0;
  double gap = 0;
  /// The rates of change of the gap just after `t` and just before it: they differ where the curve
  /// passes through the surface, and the gap has a corner at 0.
  double rising = 0, falling = 0;
  ZEQpar_pos uv;
  /// The rate at which the foot moves, in directions where it is not held at the border.
  ZEQpar_vec duv;
  /// Whether the foot is held at the low or the high border of a direction.
  std::array<bool, 2> held{};
  /// Whether the curve meets the surface here, where its slopes tell little of the gap around.
  bool touching = false;
  /// Where it does, the rate at which it crosses the surface along the normal.
  double crossing = 0;
};

/// Where the gaps of a coedge are taken: on the face's own surface within its range, at the foot
/// that is nearest to where the pcurve puts the point of the edge, or without a pcurve to where the
/// neighbouring point's foot was.
class FaceFooting {
 public:
  /// Without `byPcurve`, as though the coedge had none.
  FaceFooting(const COEDGE& coedge, const coedge_curve& along, bool byPcurve)
      : along_(along),
        surf_(*surface_of(coedge)),
        path_(byPcurve ? covering_pcurve(coedge) : nullptr) {
    for (const int d : {0, 1}) {
      range_.range(d) = surf_.param_range(d);
      bounds_.range(d) = surf_.periodic(d) ? ZEQinterval::unbounded() : range_.range(d);
      // As the face's chart has them: a closed spline repeats, though it may not be periodic.
      period_[d] = !surf_.parametric() ? surf_.natural_period(d)
                   : surf_.closed(d)   ? range_.range(d).length()
                                       : 0;
    }
    if (surf_.parametric()) quad_ = FlatQuad::recognise(surf_, bounds_);
    closedForm_ = !surf_.parametric() && !surf_.subsetted();
    if (path_) reach_ = std::max(path_->fitol(), ZEQresfit);
  }

  const surface& surf() const { return surf_; }
  bool by_pcurve() const { return path_ != nullptr; }
  /// A reading's crossing is signed, along the surface's normal.
  static constexpr bool kSignedCrossing = true;

  /// A strict upper bound of every gap that a reading between `a` and `b` can give, where one can
  /// be had.
  std::optional<double> ceiling(const Reading& a, const Reading& b) const {
    if (!closedForm_ || path_) return {};
    return gap_ceiling(along_.equation(), along_.on_curve({a.t, b.t}), surf_);
  }
  const ZEQpar_box& bounds() const { return bounds_; }

  Reading read(double t, const Reading* near) const {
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
      reading.held[d] = range.finite() && !range.contains(reading.uv[d], -1e-12 * range.length());
    }
    if (reading.gap > kTouching) {
      reading.rising = reading.falling = dot(miss, velocity) / reading.gap;
    } else {
      reading.touching = true;
      const ZEQvector normal =
          closedForm_ ? ZEQvector(surf_.eval_normal(reading.uv)) : cross(at.du, at.dv);
      reading.crossing = normal.is_zero(0) ? velocity.len() : dot(normalise(normal), velocity);
      reading.rising = std::abs(reading.crossing);
      reading.falling = -reading.rising;
    }
    if (!closedForm_) reading.duv = footVelocity(at, velocity, reading.held);
    if (named) awayFromPcurve(reading, p, velocity, at, *named);
    return reading;
  }

 private:
  ZEQpar_pos startFor(double t, const std::optional<pcurve_point>& named,
                      const Reading* near) const {
    if (named) return near ? nearest(named->position, near->uv) : named->position;
    if (near) return bounds_.clamp(near->uv + predictedMove(*near, t));
    return surf_.param(along_.position(t));
  }

  /// How far the foot moves from `near` to `t`, to first order. Near a pole, where it moves fast,
  /// by no more than an eighth of a period.
  ZEQpar_vec predictedMove(const Reading& near, double t) const {
    ZEQpar_vec move = near.duv * (t - near.t);
    for (const int d : {0, 1}) {
      const double period = period_[d];
      if (!std::isfinite(move[d])) move[d] = 0;
      if (period > 0) move[d] = std::clamp(move[d], -period / 8, period / 8);
    }
    return move;
  }

  /// The foot, with `at` its point and, but on an analytic surface without limits, its first
  /// derivatives.
  ZEQpar_pos footOf(const ZEQposition& p, const ZEQpar_pos& start, surface_point& at) const {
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
    const surface_foot inside =
        bounds_.contains(foot.param) ? foot : descend(surf_, p, bounds_.clamp(foot.param), bounds_);
    at = surf_.evaluate(inside.param, 1);
    return inside.param;
  }

  /// From the condition that the miss stays square to the surface as the curve moves on, to first
  /// order in the gap: enough to say where the foot is heading.
  static ZEQpar_vec footVelocity(const surface_point& at, const ZEQvector& velocity,
                                 const std::array<bool, 2>& held) {
    const double uu = at.du.len_sq(), vv = at.dv.len_sq(), uv = dot(at.du, at.dv);
    const double pu = dot(at.du, velocity), pv = dot(at.dv, velocity);
    if (held[0] && held[1]) return {};
    if (held[0]) return {0, vv > 0 ? pv / vv : 0};
    if (held[1]) return {uu > 0 ? pu / uu : 0, 0};
    const double det = uu * vv - uv * uv;
    if (!(det > 1e-13 * uu * vv)) return {};
    return {(pu * vv - pv * uv) / det, (pv * uu - pu * uv) / det};
  }

  /// Where the pcurve names a point further from the edge than the foot by more than a fit may
  /// stray, the face's boundary is not where the edge is, and the gap says so.
  void awayFromPcurve(Reading& reading, const ZEQposition& p, const ZEQvector& velocity,
                      const surface_point& at, const pcurve_point& named) const {
    if (closedForm_) {
      if (distance(surf_.eval_position(named.position), at.position) <= reach_ / 2) return;
    } else {
      const ZEQpar_vec apart = nearest(named.position, reading.uv) - reading.uv;
      // To first order; the surface turns too little within a fit's reach for the rest to matter.
      if ((at.du * apart.du + at.dv * apart.dv).len() <= reach_ / 2) return;
    }
    const surface_point image = surf_.evaluate(onSurface(named.position), 1);
    const ZEQvector miss = p - image.position;
    const double gap = miss.len() - reach_;
    if (gap <= reading.gap) return;
    reading.gap = gap;
    reading.touching = false;
    reading.rising = reading.falling =
        dot(miss, velocity - image.du * named.d1.du - image.dv * named.d1.dv) / miss.len();
  }

  /// `uv` moved by whole periods to lie nearest to `target`.
  ZEQpar_pos nearest(const ZEQpar_pos& uv, const ZEQpar_pos& target) const {
    return {nearest_period(uv.u, target.u, period_[0]), nearest_period(uv.v, target.v, period_[1])};
  }

  /// `uv` moved by whole periods to where the surface can be evaluated.
  ZEQpar_pos onSurface(ZEQpar_pos uv) const {
    for (const int d : {0, 1}) {
      if (period_[d] > 0 && !range_.range(d).contains(uv[d]))
        uv[d] = wrap_period(uv[d], range_.range(d).start_pt(), period_[d]);
    }
    return uv;
  }

  const coedge_curve& along_;
  const surface& surf_;
  const pcurve* path_;
  ZEQpar_box range_, bounds_;
  ZEQpar_vec period_;
  std::optional<FlatQuad> quad_;
  bool closedForm_ = false;
  double reach_ = 0;
};

/// The largest gap between the edge's curve and the face, found by bracketing every local peak
/// that the readings and their slopes show, or that the paths of the gap and of the foot between
/// two readings imply, and climbing to it. The work is bounded: an interval is split at most
/// `kMostSplits` deep and a climb takes at most `kMostClimbSteps` readings, so that a curve that
/// weaves faster than its spans tell may keep a peak hidden; beyond `kMostReadings` points the
/// measure is refused. The footing takes the readings: the gap at a parameter, its slopes, and
/// where its foot lies within the bounds and how it moves.
template <class Footing>
class PeakSearch {
 public:
  /// Once a reading reaches `enough`, the search may stop and give what it has found.
  explicit PeakSearch(const Footing& footing,
                      double enough = std::numeric_limits<double>::infinity())
      : footing_(footing), bounds_(footing.bounds()), enough_(enough) {}

  /// The largest gap at and between `params`.
  double largest(const std::vector<double>& params) {
    if (params.size() > kMostReadings)
      sys_error(API_FAILED, "the edge is too intricate to measure");
    readings_.clear();
    settled_.clear();
    readings_.reserve(params.size());
    for (const double t : params) {
      readings_.push_back(take(t, readings_.empty() ? nullptr : &readings_.back()));
      if (best_ >= enough_) return best_;
    }
    return climbAll();
  }

  /// The same again with every interval of the last cut into `each`, and what was read kept. An
  /// interval in which the gap is bound to stay below what was found is left as it is.
  double refined(int each) {
    if (readings_.size() * each > kMostReadings)
      sys_error(API_FAILED, "the edge is too intricate to measure");
    const double found = best_;
    std::vector<Reading> coarse = std::move(readings_);
    readings_.clear();
    readings_.reserve(coarse.size() * each);
    for (size_t i = 0; i + 1 < coarse.size(); ++i) {
      readings_.push_back(coarse[i]);
      const std::optional<double> top = footing_.ceiling(coarse[i], coarse[i + 1]);
      if (top && *top < found) {
        settled_.push_back(readings_.size() - 1);
        continue;
      }
      for (int k = 1; k < each; ++k)
        readings_.push_back(
            take(std::lerp(coarse[i].t, coarse[i + 1].t, double(k) / each), &readings_.back()));
    }
    if (!coarse.empty()) readings_.push_back(coarse.back());
    return climbAll();
  }

 private:
  static constexpr size_t kMostReadings = 100000;
  static constexpr int kMostSplits = 4;
  static constexpr int kMostClimbSteps = 40;
  /// How closely a peak is climbed, for its own height.
  static constexpr double kResolution = 1e-4;
  static constexpr double kUnresolved = ZEQresabs / 2;

  struct Bracket {
    Reading a, b;
    double ceiling;
  };

  double climbAll() {
    auto settled = settled_.begin();
    for (size_t i = 0; i + 1 < readings_.size(); ++i) {
      if (settled != settled_.end() && *settled == i) {
        ++settled;
        continue;
      }
      examine(readings_[i], readings_[i + 1], 0);
    }
    // The highest first, so that the others are seen to lie lower and need no climb.
    std::ranges::sort(brackets_, std::greater(), [](const Bracket& b) { return b.ceiling; });
    for (const Bracket& bracket : brackets_) {
      if (bracket.ceiling > worth() * (1 + kResolution)) climb(bracket.a, bracket.b);
    }
    brackets_.clear();
    return best_;
  }

  Reading take(double t, const Reading* near) {
    Reading reading = footing_.read(t, near);
    best_ = std::max(best_, reading.gap);
    return reading;
  }

  Reading between(const Reading& a, const Reading& b, double fraction) {
    const double t = std::lerp(a.t, b.t, fraction);
    return take(t, fraction < 0.5 ? &a : &b);
  }

  /// A peak must reach above this to be worth the readings. Below half the least tolerance no one
  /// tells gaps apart, and a curve fitted that closely may weave faster than any sampling follows.
  double worth() const { return std::max(kUnresolved, best_); }

  void examine(const Reading& a, const Reading& b, int depth) {
    const double h = b.t - a.t;
    if (!(h > 0)) return;
    // A curve that runs along the surface so closely that, crossing it at these rates, it could not
    // stray far enough between to matter. A cubic from 0 to 0 stays within a quarter of its
    // slopes.
    const bool alongSurface =
        a.touching && b.touching && !a.held[0] && !a.held[1] && !b.held[0] && !b.held[1] &&
        1.5 * 0.25 * h * std::max(std::abs(a.crossing), std::abs(b.crossing)) < kUnresolved;
    if (!alongSurface && bracketsPeak(a, b)) {
      brackets_.push_back({a, b, ceiling(a, b)});
      return;
    }
    if (depth >= kMostSplits) return;
    std::optional<double> split;
    if (!alongSurface && !Hermite::staysBelow(a.gap, a.rising * h, b.gap, b.falling * h, worth())) {
      const Hermite gap(a.gap, a.rising * h, b.gap, b.falling * h);
      split = gap.interior_max();
      if (split && gap(*split) <= worth()) split.reset();
    }
    if (!split) split = leavesBounds(a, b);
    if (!split) return;
    const Reading middle = between(a, b, std::clamp(*split, 0.05, 0.95));
    examine(a, middle, depth + 1);
    examine(middle, b, depth + 1);
  }

  /// Whether the gap is surely higher somewhere inside than at both ends.
  static bool bracketsPeak(const Reading& a, const Reading& b) {
    const bool up = a.rising > 0, down = b.falling < 0;
    return (up && down) || (down && b.gap >= a.gap && b.gap > 0) ||
           (up && a.gap >= b.gap && a.gap > 0);
  }

  /// As high as the gap can reach between two readings, for a gap that bends no more sharply than
  /// its slopes at the ends tell: where the tangents at the ends meet.
  static double ceiling(const Reading& a, const Reading& b) {
    const double h = b.t - a.t, up = std::max(a.rising, 0.0), down = -std::min(b.falling, 0.0);
    if (a.touching && b.touching) {
      // The curve runs along the surface, or through it: as far as the offset along the normal
      // swings between, with a margin for a cubic's guess.
      double swing = 0;
      // Where crossings have no sign, the far end may cross either way.
      for (int turns = Footing::kSignedCrossing ? 1 : 2, k = 0; k < turns; ++k) {
        const double turn = k == 0 ? 1.0 : -1.0;
        const Hermite offset(0, a.crossing * h, 0, turn * b.crossing * h);
        const Hermite below(0, -a.crossing * h, 0, -turn * b.crossing * h);
        for (const Hermite* side : {&offset, &below}) {
          if (const std::optional<double> x = side->interior_max())
            swing = std::max(swing, (*side)(*x));
        }
      }
      return std::max(a.gap, b.gap) + 1.5 * swing;
    }
    const bool held = a.held[0] || a.held[1] || b.held[0] || b.held[1];
    if ((a.touching || b.touching) && !held) {
      // Off the border the gap is the offset along the normal, which passes smoothly through 0
      // where the curve crosses the surface. Its sign at the other end is not known: both serve.
      const Reading& meets = a.touching ? a : b;
      const double gap = a.touching ? b.gap : a.gap,
                   slope = (a.touching ? b.falling : a.rising) * h;
      double swing = 0;
      for (const double across : {meets.crossing * h, -meets.crossing * h}) {
        const Hermite offset =
            a.touching ? Hermite(0, across, gap, slope) : Hermite(gap, slope, 0, across);
        const Hermite below =
            a.touching ? Hermite(0, -across, -gap, -slope) : Hermite(-gap, -slope, 0, -across);
        for (const Hermite* side : {&offset, &below}) {
          if (const std::optional<double> x = side->interior_max())
            swing = std::max(swing, (*side)(*x));
        }
      }
      return std::max(gap, 1.5 * swing);
    }
    // Where the curve leaves the surface's range, the gap turns a corner that no slope foretells.
    if (a.touching || b.touching) {
      return std::max(a.touching ? b.gap + down * h : a.gap, b.touching ? a.gap + up * h : b.gap);
    }
    if (!(up + down > 0)) return std::max(a.gap, b.gap);
    const double x = std::clamp((b.gap - a.gap + down * h) / (up + down), 0.0, h);
    const double ends = std::max(a.gap, b.gap);
    const double tangents = std::max({a.gap + up * x, b.gap + down * (h - x), ends});
    // A gap that weaves bends faster than its slopes tell, and the tangents overshoot: the cubic
    // through the ends, with a margin, is the nearer guess.
    const Hermite cubic(a.gap, a.rising * h, b.gap, b.falling * h);
    const std::optional<double> top = cubic.interior_max();
    return top ? std::min(tangents, ends + 1.5 * std::max(cubic(*top) - ends, 0.0)) : tangents;
  }

  /// Cuts the bracket where its slopes say that the peak is, until the gap can rise no more than a
  /// small part of itself within it.
  void climb(Reading a, Reading b) {
    for (int step = 0; step < kMostClimbSteps && b.t > a.t; ++step) {
      const double top = ceiling(a, b);
      if (top - std::max(a.gap, b.gap) <= kResolution * top + 1e-3 * kNegligible ||
          top <= worth() * (1 + kResolution))
        return;
      const double fraction = a.rising > 0 && b.falling < 0
                                  ? std::clamp(a.rising / (a.rising - b.falling), 0.05, 0.95)
                                  : 0.5;
      const Reading middle = between(a, b, fraction);
      if (middle.rising > 0 && middle.falling > 0) {
        a = middle;
      } else if (middle.rising < 0 && middle.falling < 0) {
        b = middle;
      } else if (bracketsPeak(a, middle) && (!bracketsPeak(middle, b) || a.gap >= b.gap)) {
        b = middle;
      } else {
        a = middle;
      }
    }
  }

  /// Where between two readings the foot would run past a border of the surface's range by enough
  /// to matter, as a cubic through the feet and their rates of motion tells.
  std::optional<double> leavesBounds(const Reading& a, const Reading& b) const {
    const double h = b.t - a.t;
    for (const int d : {0, 1}) {
      const ZEQinterval& range = bounds_.range(d);
      if (!range.finite() || a.held[d] || b.held[d]) continue;
      const double enough = 1e-9 * range.length();
      const std::array<std::array<double, 4>, 2> sides{{
          {a.uv[d] - range.end_pt(), a.duv[d] * h, b.uv[d] - range.end_pt(), b.duv[d] * h},
          {range.start_pt() - a.uv[d], -a.duv[d] * h, range.start_pt() - b.uv[d], -b.duv[d] * h},
      }};
      for (const auto& [f0, d0, f1, d1] : sides) {
        if (Hermite::staysBelow(f0, d0, f1, d1, enough)) continue;
        const Hermite beyond(f0, d0, f1, d1);
        const std::optional<double> x = beyond.interior_max();
        if (x && beyond(*x) > enough) return x;
      }
    }
    return {};
  }

  const Footing& footing_;
  ZEQpar_box bounds_;
  double enough_;
  double best_ = 0;
  std::vector<Reading> readings_;
  /// The first readings of the intervals in which the gap is known to stay low, in order.
  std::vector<size_t> settled_;
  std::vector<Bracket> brackets_;
};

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

/// Where the gaps of a pcurve are taken: from its image on the face's surface to the foot on the
/// edge's curve near the same parameter, within the coedge's range. At the ends the image must keep
/// step too, or one that runs backwards would pass: it is held to the end of the edge unless that
/// lies within the vertex's tolerance.
class PcurveFooting {
 public:
  PcurveFooting(const COEDGE& coedge, const coedge_curve& along, const pcurve& path)
      : coedge_(coedge),
        along_(along),
        path_(path),
        chart_(*coedge.face()),
        bounds_(along.range(), ZEQinterval::unbounded()) {}

  const ZEQpar_box& bounds() const { return bounds_; }
  std::optional<double> ceiling(const Reading&, const Reading&) const { return {}; }
  /// Off a curve the gap has no side: a crossing is only a rate.
  static constexpr bool kSignedCrossing = false;

  Reading read(double t, const Reading*) const {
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

 private:
  /// The foot of `p` on the edge's curve that Newton's method reaches from `s`, with the curve's
  /// derivative there: where the miss is square to the curve, or the foot is held at an end.
  curve_foot footNear(const ZEQposition& p, double s, ZEQvector& derivative) const {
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

  static constexpr int kMostSteps = 12;
  /// A step along the curve shorter than this moves the foot by far less than any gap that counts.
  static constexpr double kSettledStep = 1e-3 * ZEQresabs;

  const COEDGE& coedge_;
  const coedge_curve& along_;
  const pcurve& path_;
  face_chart chart_;
  ZEQpar_box bounds_;
};

/// Where the gaps from one stretch of curve to another are taken: at the nearest point of the
/// second.
class CurveFooting {
 public:
  CurveFooting(const curve& from, const curve& to, const ZEQinterval& toRange)
      : from_(from), to_(to), bounds_(toRange, ZEQinterval::unbounded()) {}

  const ZEQpar_box& bounds() const { return bounds_; }
  std::optional<double> ceiling(const Reading&, const Reading&) const { return {}; }
  /// Off a curve the gap has no side: a crossing is only a rate.
  static constexpr bool kSignedCrossing = false;

  Reading read(double t, const Reading*) const {
    ZEQvector velocity, tangent;
    const ZEQposition p = from_.evaluate(t, {&velocity, 1});
    const curve_foot foot = to_.closest_point(p, bounds_.u_range());
    to_.evaluate(foot.param, {&tangent, 1});
    return readingToCurve(t, p, velocity, foot.param, foot.position, tangent, bounds_.u_range());
  }

 private:
  const curve& from_;
  const curve& to_;
  ZEQpar_box bounds_;
};

}  // namespace

namespace {

double largestGap(const COEDGE& coedge, bool byPcurve,
                  double enough = std::numeric_limits<double>::infinity()) {
  if (!measurable(coedge)) return 0;
  const coedge_curve along(coedge);
  const FaceFooting footing(coedge, along, byPcurve);
  PeakSearch search(footing, enough);
  const surface& surf = footing.surf();
  const curve& edgeCurve = coedge.edge()->geometry()->equation();
  const bool unlimited = !surf.parametric() && !surf.subsetted() && !footing.by_pcurve();
  if (unlimited &&
      ((is_plane(surf) && is_straight(edgeCurve)) || evenlyApart(surf, edgeCurve, along.range()))) {
    // The distance from a plane changes linearly along a line, and the others keep theirs.
    return std::max(distanceTo(surf, along.position(along.range().start_pt())),
                    distanceTo(surf, along.position(along.range().end_pt())));
  }
  const std::vector<double> params =
      subdivided(along.spans(along.range()), kSamplesPerSpan, kLeastSamples);
  const double gap = search.largest(params);
  if (gap >= enough || gap <= kNegligible || surf.parametric() ||
      !is_INTCURVE(coedge.edge()->geometry()))
    return gap;
  // A fitted curve weaves about its surface, several times a span when its degree is high.
  return std::max(gap, search.refined(kWeaveSamples));
}

}  // namespace

double calculate_coedge_error(const COEDGE* coedge) { return largestGap(required(coedge), true); }

double calculate_curve_surface_error(const COEDGE* coedge) {
  return largestGap(required(coedge), false);
}

double calculate_curve_surface_error(const COEDGE* coedge, double enough) {
  return largestGap(required(coedge), false, enough);
}

double calculate_edge_error(const EDGE* edge) {
  double error = 0;
  for (const COEDGE* coedge : coedgesOf(required(edge)))
    error = std::max(error, calculate_coedge_error(coedge));
  return error;
}

double calculate_pcurve_error(const COEDGE* coedge) {
  if (!measurable(required(coedge)) || !coedge->geometry()) return 0;
  const pcurve& path = coedge->geometry()->equation();
  if (path.undefined()) return 0;
  const coedge_curve along(*coedge);
  const PcurveFooting footing(*coedge, along, path);
  PeakSearch search(footing);
  // The gap bends where either curve does.
  std::vector<double> breaks = path.spans(along.range());
  std::ranges::copy(along.spans(along.range()), std::back_inserter(breaks));
  std::ranges::sort(breaks);
  breaks.erase(std::ranges::unique(breaks).begin(), breaks.end());
  const double gap = search.largest(subdivided(breaks, kSamplesPerSpan, kLeastSamples));
  // A fitted pcurve weaves about its edge, as a fitted curve does about its surface.
  return gap <= kNegligible ? gap : std::max(gap, search.refined(kWeaveSamples));
}

double calculate_vertex_error(const VERTEX* vertex) {
  if (!required(vertex).geometry()) return 0;
  const ZEQposition p = vertex->position();
  double error = 0;
  for (const EDGE* edge : edgesOf(vertex)) {
    if (!has_curve(edge)) {
      for (const COEDGE* coedge : coedgesOf(*edge)) {
        if (const surface* surf = surface_of(*coedge))
          error = std::max(error, distanceTo(*surf, p));
      }
      continue;
    }
    error = std::max(error, calculate_end_error(edge, vertex));
  }
  return error;
}

double calculate_end_error(const EDGE* edge, const VERTEX* vertex) {
  if (!has_curve(edge) || !vertex || !vertex->geometry()) return 0;
  const ZEQinterval range = edge->param_range();
  if (range.empty() || !range.finite()) return 0;
  const auto gapAt = [&](double t) {
    return distance(vertex->position(),
                    edge->geometry()->equation().eval_position(edge->sense() == REVERSED ? -t : t));
  };
  return std::max(edge->start() == vertex ? gapAt(range.start_pt()) : 0,
                  edge->end() == vertex ? gapAt(range.end_pt()) : 0);
}

double calculate_curve_tolerance(const curve& a, const ZEQinterval& aRange, const curve& b,
                                 const ZEQinterval& bRange) {
  if (aRange.empty() || bRange.empty() || !aRange.finite() || !bRange.finite())
    sys_error(API_BAD_ARGUMENT);
  const CurveFooting footing(a, b, bRange);
  PeakSearch search(footing);
  return search.largest(subdivided(a.spans(aRange), kSamplesPerSpan, kLeastSamples));
}

outcome api_get_edges_needing_tolerization(const ENTITY_LIST& entities, ENTITY_LIST& needing,
                                           double tol) {
  return errorTrap([&] {
    for (const ENTITY* entity : entities) {
      for (const EDGE* edge : edgesOf(entity)) {
        if (calculate_edge_error(edge) > std::max(tol, edge->get_tolerance())) needing.add(edge);
      }
    }
  });
}
