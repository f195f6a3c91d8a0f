#include "kernel/geometry/descent.h"

#include <algorithm>

#include "kernel/geometry/ranges.h"

namespace {

constexpr int kMostSteps = 200;
constexpr int kMostHalvings = 24;
/// Newton's method converges quadratically, so a step this short is the last that matters.
constexpr double kLastStep = 1e-9;

/// How much longer than `gap` a distance to `p` may come out through rounding alone.
double withRounding(double gap, const ZEQposition& p) {
  return gap + 4e-15 * (gap + std::abs(p.x) + std::abs(p.y) + std::abs(p.z));
}

double limitedStep(double step, double period) {
  return period > 0 ? std::clamp(step, -period / 4, period / 4) : step;
}

/// Newton's step where the distance is convex, else the step that would be exact on a line. Where
/// it is barely convex, as seen from near the centre of a large arc, Newton's step is much the
/// longer; it is taken while the halvings can still bring it down to the other.
double newtonStep(const curve_point& at, const ZEQvector& toTarget) {
  constexpr double kBarelyConvex = 1.0 / (1 << kMostHalvings);
  const double speed2 = at.d1.len_sq();
  const double curved = speed2 - dot(toTarget, at.d2);
  return speed2 > 0 ? dot(toTarget, at.d1) / (curved > kBarelyConvex * speed2 ? curved : speed2)
                    : 0;
}

/// Whether the derivative in `direction` has vanished beside the other.
bool collapsed(const surface_point& at, int direction) {
  return at.d(direction).len_sq() <= 1e-22 * at.d(1 - direction).len_sq();
}

bool pushesOut(double value, double step, const ZEQinterval& bounds) {
  return (step < 0 && value <= bounds.start_pt()) || (step > 0 && value >= bounds.end_pt());
}

/// Newton's step, or Gauss's where the distance is not convex. A parameter that is held at a bound
/// or has collapsed stays put while the other moves alone.
ZEQpar_vec newtonStep(const surface_point& at, const ZEQvector& toTarget, const ZEQpar_pos& uv,
                      const ZEQpar_box& bounds) {
  const ZEQpar_vec pull(dot(toTarget, at.du), dot(toTarget, at.dv));
  const ZEQpar_vec metric(at.du.len_sq(), at.dv.len_sq());
  const ZEQpar_vec curved(metric.du - dot(toTarget, at.duu), metric.dv - dot(toTarget, at.dvv));
  const double skew = dot(at.du, at.dv);

  const auto solve = [&](const ZEQpar_vec& diagonal, double mixed) -> std::optional<ZEQpar_vec> {
    const double det = diagonal.du * diagonal.dv - mixed * mixed;
    if (!(diagonal.du > 0 && det > 1e-13 * metric.du * metric.dv)) return {};
    return ZEQpar_vec(pull.du * diagonal.dv - pull.dv * mixed,
                      pull.dv * diagonal.du - pull.du * mixed) /
           det;
  };
  if (!collapsed(at, 0) && !collapsed(at, 1)) {
    auto step = solve(curved, skew - dot(toTarget, at.duv));
    if (!step) step = solve(metric, skew);
    if (step && !pushesOut(uv.u, step->du, bounds.u_range()) &&
        !pushesOut(uv.v, step->dv, bounds.v_range())) {
      return *step;
    }
  }

  ZEQpar_vec best;
  double bestGain = 0;
  for (int d : {0, 1}) {
    if (collapsed(at, d) || pushesOut(uv[d], pull[d], bounds.range(d))) continue;
    const double step = pull[d] / (curved[d] > 1e-3 * metric[d] ? curved[d] : metric[d]);
    if (step * pull[d] > bestGain) {
      bestGain = step * pull[d];
      best = {};
      best[d] = step;
    }
  }
  return best;
}

struct Descent {
  ZEQpar_pos uv;
  surface_point at;
};

Descent slideDown(const surface& s, const ZEQposition& p, const ZEQpar_pos& start,
                  const ZEQpar_box& bounds) {
  const ZEQpar_vec periods(s.natural_period(0), s.natural_period(1));
  Descent now{start, s.evaluate(start, 2)};
  for (int i = 0; i < kMostSteps; ++i) {
    const ZEQvector toTarget = p - now.at.position;
    ZEQpar_vec step = newtonStep(now.at, toTarget, now.uv, bounds);
    step = {limitedStep(step.du, periods.du), limitedStep(step.dv, periods.dv)};
    const double allowed = withRounding(toTarget.len(), p);
    for (int halvings = 0;; ++halvings, step = step / 2) {
      const ZEQpar_pos next = bounds.clamp(now.uv + step);
      const ZEQvector alongU = now.at.du * (next.u - now.uv.u),
                      alongV = now.at.dv * (next.v - now.uv.v);
      if (alongU.is_zero(kLastStep) && alongV.is_zero(kLastStep)) {
        now.uv = next;
        now.at.position += alongU + alongV;
        return now;
      }
      if (halvings == kMostHalvings || !std::isfinite(next.u + next.v)) return now;
      const surface_point there = s.evaluate(next, 2);
      if (distance(p, there.position) <= allowed) {
        now = {next, there};
        break;
      }
    }
  }
  return now;
}

/// At a pole the free parameter picks the way out, and no derivative says which to pick.
std::optional<ZEQpar_pos> wayOutOfPole(const surface& s, const ZEQposition& p, const Descent& stuck,
                                       const ZEQpar_box& bounds) {
  constexpr int kTries = 24;
  const int free = collapsed(stuck.at, 0) ? 0 : 1, fixed = 1 - free;
  if (!collapsed(stuck.at, free)) return {};
  const ZEQinterval choices =
      bounds.range(free).finite() ? bounds.range(free) : s.natural_range(free);
  if (!choices.finite()) return {};

  std::optional<ZEQpar_pos> best;
  double bestPull = kLastStep;
  for (int i = 0; i < kTries; ++i) {
    ZEQpar_pos uv = stuck.uv;
    uv[free] = choices.interpolate((i + 0.5) / kTries);
    const double pull = dot(p - stuck.at.position, normalise(s.evaluate(uv, 1).d(fixed)));
    if (std::abs(pull) > bestPull && !pushesOut(uv[fixed], pull, bounds.range(fixed))) {
      bestPull = std::abs(pull);
      best = uv;
    }
  }
  return best;
}

}  // namespace

curve_foot descend(const curve& cu, const ZEQposition& p, double start, const ZEQinterval& bounds) {
  const double period = cu.natural_period();
  double t = bounds.clamp(start);
  curve_point at = cu.eval(t);
  for (int i = 0; i < kMostSteps; ++i) {
    const ZEQvector toTarget = p - at.position;
    const double allowed = withRounding(toTarget.len(), p);
    double step = limitedStep(newtonStep(at, toTarget), period);
    for (int halvings = 0;; ++halvings, step /= 2) {
      const double next = bounds.clamp(t + step);
      const ZEQvector move = at.d1 * (next - t);
      if (move.is_zero(kLastStep)) return {at.position + move, next};
      if (halvings == kMostHalvings || !std::isfinite(next)) return {at.position, t};
      const curve_point there = cu.eval(next);
      if (distance(p, there.position) <= allowed) {
        t = next;
        at = there;
        break;
      }
    }
  }
  return {at.position, t};
}

surface_foot descend(const surface& s, const ZEQposition& p, const ZEQpar_pos& start,
                     const ZEQpar_box& bounds, surface_point* at) {
  Descent found = slideDown(s, p, bounds.clamp(start), bounds);
  if (!same_point(p, found.at.position, kLastStep)) {
    if (const auto wayOut = wayOutOfPole(s, p, found, bounds))
      found = slideDown(s, p, *wayOut, bounds);
  }
  if (at) *at = found.at;
  return {found.at.position, found.uv};
}

std::vector<curve_foot> sample_curve(const curve& cu, const ZEQinterval& range) {
  const std::vector<double> spans = cu.spans(range);
  std::vector<curve_foot> samples;
  for (double t : subdivided(spans, spans.size() < 4 ? 12 : 4))
    samples.push_back({cu.eval_position(t), t});
  return samples;
}

curve_foot nearest_from_samples(const curve& cu, const ZEQposition& p,
                                std::span<const curve_foot> samples, double within) {
  // A point that is about as far from many pieces as from the nearest, as the centre of a huge
  // arc is, would otherwise descend into every one of them. Beyond this many descents the nearest
  // foot found so far stands.
  constexpr size_t kMostDescents = 64;
  curve_foot best = *std::ranges::min_element(
      samples, {}, [&](const curve_foot& sample) { return (sample.position - p).len_sq(); });
  double bestGap = distance(p, best.position);

  // Between samples the curve stays within a third of the chord's length of the chord, which
  // bounds how near each piece may come. The pieces are searched nearest first, and the search
  // ends at the first that cannot come nearer than the best foot.
  struct Piece {
    size_t first;
    double along, nearest;
  };
  std::vector<Piece> pieces;
  for (size_t i = 0; i + 1 < samples.size(); ++i) {
    const ZEQposition &a = samples[i].position, &b = samples[i + 1].position;
    const ZEQvector chord = b - a;
    const double length2 = chord.len_sq();
    const double along = length2 > 0 ? std::clamp(dot(p - a, chord) / length2, 0.0, 1.0) : 0.5;
    const double nearest = distance(a + along * chord, p) - std::sqrt(length2) / 3;
    if (nearest <= std::min(bestGap, within)) pieces.push_back({i, along, nearest});
  }
  std::ranges::stable_sort(pieces, {}, &Piece::nearest);

  for (size_t descents = 0; const Piece& piece : pieces) {
    if (bestGap <= ZEQresmch || piece.nearest > std::min(bestGap, within) ||
        descents++ == kMostDescents)
      break;
    // Starting off the ends avoids a kink, or a point where the derivative vanishes.
    const ZEQinterval range(samples[piece.first].param, samples[piece.first + 1].param);
    const curve_foot foot =
        descend(cu, p, range.interpolate(std::clamp(piece.along, 0.02, 0.98)), range);
    if (const double gap = distance(p, foot.position); gap <= bestGap) {
      best = foot;
      bestGap = gap;
    }
  }
  return best;
}
