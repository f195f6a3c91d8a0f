#include "kernel/geometry/uv_tracer.h"

#include <algorithm>

#include "kernel/geometry/ranges.h"

namespace {

constexpr size_t kMostNodes = 20000;
/// A step that misses the tolerance is still taken once it is the shortest, as at a sharp turn of
/// the feet. A curve that needs more such steps than this does not follow the surface.
constexpr int kMostForcedSteps = 100;
/// A curve further off the surface than this many tolerances does not lie on it: its feet need not
/// even move continuously, and finding each of them takes the searches their longest.
constexpr double kFarthestGap = 1e4;
/// As fractions of the whole range: the shortest step, and the step along a collapsed line.
constexpr double kShortestStep = 1e-7, kPoleStep = 1e-7;
/// Steps no longer than this fraction of the range are short. A sound curve takes a few of them
/// beside a kink of the surface or a pole; a trace that needs more than the most short steps
/// follows feet that race over a surface bending on a far smaller scale than the curve, as one torn
/// by a wild control point does, and it fails there rather than creep on to its limit of nodes.
constexpr double kShortStep = 1e-5;
constexpr int kMostShortSteps = 200;

/// How fast the foot moves in uv when the point, `gap` off the surface, moves with `velocity`.
ZEQpar_vec footVelocity(const surface_point& at, const ZEQvector& gap, const ZEQvector& velocity) {
  const double a = at.du.len_sq() - dot(gap, at.duu), c = at.dv.len_sq() - dot(gap, at.dvv);
  const double b = dot(at.du, at.dv) - dot(gap, at.duv), det = a * c - b * b;
  const double alongU = dot(velocity, at.du), alongV = dot(velocity, at.dv);
  if (det > 1e-14 * std::abs(a * c))
    return {(alongU * c - alongV * b) / det, (alongV * a - alongU * b) / det};
  if (a > c) return {a > 0 ? alongU / a : 0, 0};
  return {0, c > 0 ? alongV / c : 0};
}

}  // namespace

uv_tracer::uv_tracer(const curve& cu, const ZEQinterval& range, const surface& on, double tol)
    : curve_(cu),
      surface_(on),
      range_(range),
      tol_(tol),
      periods_(on.natural_period(0), on.natural_period(1)) {
  // A step is tested at three points, so it must not pass over many spans of the curve.
  const double spansPerStep = is_intcurve(cu) ? 4 : 1;
  longestStep_ =
      range.length() / std::ceil(static_cast<double>(cu.spans(range).size() - 1) / spansPerStep);
}

bool uv_tracer::trace(const std::optional<ZEQpar_pos>& near) {
  const std::vector<Stop> stops = findStops();
  start(stops[0], stops[1].t, near);
  for (size_t i = 1; i < stops.size(); ++i) {
    if (!advanceTo(stops[i])) return false;
    if (i + 1 == stops.size()) break;
    if (stops[i].pole) {
      crossPole(stops[i], stops[i + 1].t);
    } else {
      nodes_.back().out = rateBeside(nodes_.back(), 1);
    }
  }
  return true;
}

/// The ends, the passages through poles, and the kinks.
std::vector<uv_tracer::Stop> uv_tracer::findStops() const {
  std::vector<Stop> stops{{range_.start_pt(), {}}, {range_.end_pt(), {}}};
  for (const surface_singularity& pole : surface_.singularities()) addPoleStops(pole, stops);
  const size_t poleStops = stops.size();
  for (double t : strictly_within(curve_.discontinuities(1), curve_.natural_period(), range_)) {
    const auto coincides = [&](const Stop& stop) {
      return std::abs(stop.t - t) < 10 * kPoleStep * range_.length();
    };
    if (std::none_of(stops.begin(), stops.begin() + poleStops, coincides)) stops.push_back({t, {}});
  }
  std::ranges::sort(stops, {}, &Stop::t);
  return stops;
}

void uv_tracer::addPoleStops(const surface_singularity& pole, std::vector<Stop>& stops) const {
  const ZEQbox box = curve_.bound(range_);
  const double reach = std::min(std::max(tol_ / 2, 2 * ZEQresabs), box.diagonal().len() / 100);
  if (!box.contains(pole.position, reach)) return;

  bool atAnEnd = false;
  for (Stop* end : {&stops[0], &stops[1]}) {
    const double miss = distance(curve_.eval_position(end->t), pole.position);
    if (miss > reach) continue;
    *end = {end->t, pole, miss};
    atAnEnd = true;
  }
  if (atAnEnd) return;
  const auto nearest = curve_.closest_point_within(pole.position, range_, reach);
  if (!nearest) return;
  const auto known = [&](const Stop& stop) { return stop.t == nearest->param; };
  if (std::ranges::none_of(stops, known))
    stops.push_back({nearest->param, pole, distance(nearest->position, pole.position)});
}

/// A start on the seam of a closed surface has two feet: a point further on tells which is meant.
void uv_tracer::start(const Stop& first, double nextStop, const std::optional<ZEQpar_pos>& near) {
  const ZEQposition inside = curve_.eval_position(first.t + (nextStop - first.t) / 64);
  const surface_foot foot = surface_.point_perp(inside, near);
  gap_ = distance(inside, foot.position);
  nodes_ = {first.pole ? poleNode(first, nextStop, foot.param)
                       : nodeAt(first.t, foot.param, evaluate_curve_above)};
  if (!near) return;
  for (int d : {0, 1}) nodes_[0].at[d] = nearest_period(nodes_[0].at[d], (*near)[d], periods_[d]);
}

void uv_tracer::crossPole(const Stop& stop, double nextStop) {
  uv_node& arrival = nodes_.back();
  uv_node departure = poleNode(stop, nextStop, arrival.at);
  departure.t += std::min(kPoleStep * range_.length(), (nextStop - stop.t) / 2);
  departure.at += departure.out * (departure.t - stop.t);
  arrival.out = departure.in = (departure.at - arrival.at) / (departure.t - arrival.t);
  nodes_.push_back(departure);
}

/// The derivative is taken just beside a kink, where the surface is on the same side of any
/// break of its own.
ZEQpar_vec uv_tracer::rateBeside(const uv_node& kink, double sense) {
  return nodeAt(kink.t + sense * kShortestStep * range_.length(), kink.at, evaluate_curve_unknown)
      .out;
}

bool uv_tracer::advanceTo(const Stop& stop) {
  const double shortest = kShortestStep * range_.length();
  double step = longestStep_;
  while (nodes_.back().t < stop.t) {
    const uv_node from = nodes_.back();
    const double stepsLeft = std::ceil((stop.t - from.t) / step - 1e-6);
    const bool last = stepsLeft <= 1;
    const double t = last ? stop.t : from.t + (stop.t - from.t) / stepsLeft;
    step = t - from.t;

    const uv_node to = nodeAtStep(from, t, stop, last);
    const double error = stepError(from, to);
    if (!std::isfinite(error) || nodes_.size() > kMostNodes || gap_ > kFarthestGap * tol_)
      return false;

    const bool good = error <= tol_ + stop.miss && !turnsTooFar(from, to);
    if (good || step <= shortest) {
      if (error > 10 * std::max({tol_, gap_, ZEQresfit})) return false;
      if (!good && ++forcedSteps_ > kMostForcedSteps) return false;
      if (step <= kShortStep * range_.length() && ++shortSteps_ > kMostShortSteps) return false;
      nodes_.push_back(to);
      achieved_ = std::max(achieved_, error);
    }
    step = nextStep(step, error, good, shortest);
  }
  return true;
}

/// The node at `t`, its foot guessed on from `from` and kept within a quarter period of it. The
/// `last` node, at the stop, takes the curve's rate from below the stop.
uv_node uv_tracer::nodeAtStep(const uv_node& from, double t, const Stop& stop, bool last) {
  ZEQpar_pos guess = from.at + from.out * (t - from.t);
  for (int d : {0, 1}) {
    if (periods_[d] > 0)
      guess[d] = std::clamp(guess[d], from.at[d] - periods_[d] / 4, from.at[d] + periods_[d] / 4);
  }
  uv_node to = last && stop.pole
                   ? poleNode(stop, from.t, guess)
                   : nodeAt(t, guess, last ? evaluate_curve_below : evaluate_curve_unknown);
  if (last && !stop.pole && t < range_.end_pt()) to.in = rateBeside(to, -1);
  return to;
}

/// The step after one of `error`: grown after a `good` step, shrunk after a bad one.
double uv_tracer::nextStep(double step, double error, bool good, double shortest) const {
  const double ideal = 0.85 * std::sqrt(std::sqrt(tol_ / std::max(error, ZEQresmch)));
  return std::clamp(step * (good ? std::clamp(ideal, 1.0, 4.0) : std::clamp(ideal, 0.2, 0.5)),
                    shortest / 2, longestStep_);
}

double uv_tracer::stepError(const uv_node& from, const uv_node& to) const {
  // The peak of the error may lie between the tested points.
  constexpr double kSafety = 1.25;
  double worst = 0;
  for (double f : {0.5, 0.22, 0.78}) {
    const ZEQpar_pos uv = hermite_point(from, to, f);
    const ZEQposition image = surface_.eval_position(uv);
    const ZEQposition target = curve_.eval_position(from.t + f * (to.t - from.t));
    double error = distance(image, target);
    if (error > tol_ / 4) error = distance(image, surface_.local_perp(target, uv).position);
    if (!(error <= worst)) worst = error;
    if (!(kSafety * worst <= tol_)) break;
  }
  return kSafety * worst;
}

/// Near a pole a step can meet the tolerance and still leave in doubt which way round it went.
bool uv_tracer::turnsTooFar(const uv_node& from, const uv_node& to) const {
  for (int d : {0, 1}) {
    const double swing =
        std::max(std::abs(to.at[d] - from.at[d]),
                 std::max(std::abs(from.out[d]), std::abs(to.in[d])) * (to.t - from.t) / 2);
    if (periods_[d] > 0 && swing > 0.3 * periods_[d]) return true;
  }
  return false;
}

/// Searches the whole surface only when the local foot is much further off than those before it.
surface_foot uv_tracer::footNear(const ZEQposition& p, const ZEQpar_pos& guess) const {
  const surface_foot foot = surface_.local_perp(p, guess);
  if (!surface_.parametric() || same_point(p, foot.position, 2 * gap_ + ZEQresfit)) return foot;
  const surface_foot searched = surface_.point_perp(p, guess);
  return distance(p, searched.position) < distance(p, foot.position) / 2 ? searched : foot;
}

uv_node uv_tracer::nodeAt(double t, const ZEQpar_pos& guess, evaluate_curve_side side) {
  ZEQvector velocity;
  const ZEQposition p = curve_.evaluate(t, {&velocity, 1}, side);
  const surface_foot foot = footNear(p, guess);
  const surface_point at = surface_.eval(foot.param);
  const ZEQvector gap = p - foot.position;
  ZEQpar_vec rate = footVelocity(at, gap, velocity);
  for (int d : {0, 1}) {
    speeds_[d] = std::max(speeds_[d], at.d(d).len());
    // A curve that runs beyond the edge of a spline has its feet along that edge.
    if (!surface_.parametric() || std::abs(dot(gap, at.d(d))) <= ZEQresabs * at.d(d).len())
      continue;
    const ZEQvector& along = at.d(1 - d);
    rate[d] = 0;
    rate[1 - d] = along.is_zero(0) ? 0 : dot(velocity, along) / along.len_sq();
  }
  gap_ = std::max(gap_, gap.len());
  return {t, foot.param, rate, rate};
}

/// The free parameter has no value at a pole: it takes its limit from the side `towards`.
uv_node uv_tracer::poleNode(const Stop& stop, double towards, const ZEQpar_pos& guess) const {
  const double length = distance(curve_.eval_position((stop.t + towards) / 2), stop.pole->position);
  const double h =
      (towards - stop.t) * std::clamp(100 * stop.miss / std::max(length, ZEQresabs), 1e-3, 0.2);
  const ZEQpar_pos far = surface_.point_perp(curve_.eval_position(stop.t + 2 * h), guess).param;
  const ZEQpar_pos close = surface_.local_perp(curve_.eval_position(stop.t + h), far).param;

  const int fixed = stop.pole->direction, free = 1 - fixed;
  const ZEQinterval fixedRange = surface_.natural_range(fixed);
  uv_node node{stop.t, {}, {}, {}};
  // Both ends of a range may collapse to the same point.
  const bool bothEnds =
      fixedRange.finite() && std::abs(close[fixed] - stop.pole->value) > fixedRange.length() / 2;
  node.at[fixed] = bothEnds ? 2 * fixedRange.mid_pt() - stop.pole->value : stop.pole->value;
  node.at[free] = 2 * close[free] - far[free];
  if (periods_[free] == 0) node.at[free] = surface_.param_range(free).clamp(node.at[free]);
  node.out[fixed] = (4 * close[fixed] - far[fixed] - 3 * node.at[fixed]) / (2 * h);
  node.out[free] = (far[free] - close[free]) / h;
  node.in = node.out;
  return node;
}

bool uv_tracer::linear() const {
  const uv_node &first = nodes_.front(), &last = nodes_.back();
  const ZEQpar_vec rate = (last.at - first.at) / range_.length();
  // A run from pole to pole has met no point that shows the speeds.
  const surface_point middle = surface_.evaluate(first.at + rate * (range_.length() / 2), 1);
  const ZEQpar_vec speeds(std::max(speeds_.du, middle.du.len()),
                          std::max(speeds_.dv, middle.dv.len()));
  const auto small = [&](const ZEQpar_vec& off) {
    return std::abs(off.du) * speeds.du + std::abs(off.dv) * speeds.dv <=
           std::min(tol_, ZEQresabs) / 4;
  };
  for (size_t i = 0; i + 1 < nodes_.size(); ++i) {
    const uv_node &a = nodes_[i], &b = nodes_[i + 1];
    const double reach = (b.t - a.t) / 4;
    if (!small(a.at - (first.at + rate * (a.t - first.t))) || !small((a.out - rate) * reach) ||
        !small((b.in - rate) * reach)) {
      return false;
    }
  }
  return true;
}
