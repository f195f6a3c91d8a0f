#include <algorithm>

#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/face_domain.h"
#include "kernel/state/outcome.h"

namespace {

/// The fraction of an arc's range at which its direction out of a pole is read.
constexpr double kPoleStandOff = 1e-3;
/// The fraction at which it is clear which of two coincident poles an arc comes from.
constexpr double kPoleSide = 0.1;
/// How far a step may differ from the one its end velocities predict, relative to its length.
constexpr double kStepError = 0.25;
constexpr int kNodesPerStep = 48;
constexpr int kTurnIterations = 8;
/// Directions out of a pole that differ by less than this fraction of the period are the same.
constexpr double kSameDirection = 1e-3;

/// The motion in the parameter plane that best follows the motion `d` in space.
ZEQpar_vec pulledBack(const surface_point& at, const ZEQvector& d) {
  const double e = dot(at.du, at.du), f = dot(at.du, at.dv), g = dot(at.dv, at.dv);
  const double a = dot(d, at.du), b = dot(d, at.dv), det = e * g - f * f;
  if (det > 1e-24 * (e + g) * (e + g)) return {(a * g - b * f) / det, (b * e - a * f) / det};
  if (e + g == 0) return {};
  return e > g ? ZEQpar_vec(a / e, 0) : ZEQpar_vec(0, b / g);
}

boundary_node footNode(const face_chart& chart, const coedge_curve& along, double t,
                       const ZEQpar_pos& start) {
  ZEQvector derivative;
  const ZEQposition p = along.position(t, derivative);
  const ZEQpar_pos uv = chart.follow(p, start);
  const surface_point at = chart.surf().evaluate(chart.on_surface(uv), 1);
  return {t, uv, pulledBack(at, derivative)};
}

/// Adds nodes up to `t`, so many that the arc between them holds no surprise.
void advanceTo(const face_chart& chart, const coedge_curve& along, double t,
               std::vector<boundary_node>& nodes) {
  int budget = kNodesPerStep;
  for (double target = t; nodes.back().t < t;) {
    const boundary_node& from = nodes.back();
    const double dt = target - from.t;
    const ZEQpar_pos start = chart.surf().parametric() ? from.uv + from.velocity * dt : from.uv;
    const boundary_node to = footNode(chart, along, target, start);
    const ZEQpar_vec step = to.uv - from.uv;
    const double error = (step - (from.velocity + to.velocity) * (dt / 2)).len();
    if (error > kStepError * step.len() + ZEQresnor && --budget > 0) {
      target = from.t + dt / 2;
    } else {
      nodes.push_back(to);
      target = std::min(t, target + 2 * dt);
      if (budget <= 0 || dt <= 0 || t - target < dt / 4) target = t;
    }
  }
}

/// The node at a pole, from the node `next` that stands off it.
boundary_node poleNode(const face_chart& chart, const coedge_curve& along,
                       const surface_singularity& pole, double t, const boundary_node& next) {
  const boundary_node further = footNode(chart, along, 2 * next.t - t, next.uv);
  boundary_node node{t, next.uv + (next.uv - further.uv), next.velocity};
  node.uv[pole.direction] = pole.value;
  return node;
}

void projectArc(const face_chart& chart, const coedge_curve& along, const ZEQinterval& range,
                std::optional<ZEQpar_pos> guess, boundary_arc& arc) {
  const double standOff = kPoleStandOff * range.length();
  const ZEQinterval clear(range.start_pt() + (arc.start_pole ? standOff : 0),
                          range.end_pt() - (arc.end_pole ? standOff : 0));
  const ZEQpar_pos start = chart.surf().param(along.position(clear.start_pt()), guess);
  const boundary_node first = footNode(chart, along, clear.start_pt(), start);
  if (arc.start_pole)
    arc.nodes.push_back(poleNode(chart, along, *arc.start_pole, range.start_pt(), first));
  arc.nodes.push_back(first);

  const bool freeForm =
      chart.surf().parametric() || is_intcurve(arc.coedge->edge()->geometry()->equation());
  for (const double t : subdivided(along.spans(clear), 1, freeForm ? 4 : 1)) {
    advanceTo(chart, along, t, arc.nodes);
  }
  if (arc.end_pole)
    arc.nodes.push_back(poleNode(chart, along, *arc.end_pole, range.end_pt(), arc.nodes.back()));
}

void sampleArc(const face_chart& chart, const ZEQinterval& range, boundary_arc& arc) {
  std::vector<double> breaks = arc.path->spans(range);
  // A smooth pcurve may cross a crease of its surface, which shows only in the edge's curve.
  const EDGE& edge = *arc.coedge->edge();
  for (const double kink : edge.geometry()->equation().discontinuities(1)) {
    const double t = arc.coedge->sense() == edge.sense() ? kink : -kink;
    const auto next = std::ranges::lower_bound(breaks, t - ZEQresnor);
    if (next != breaks.begin() && next != breaks.end() && *next > t + ZEQresnor)
      breaks.insert(next, t);
  }
  for (const double t : subdivided(breaks, 1, 4)) arc.nodes.push_back(arc.at(chart, 0, t));
}

/// Where the arc turns back in `direction` within a segment, if it does.
std::optional<boundary_node> turningPoint(const face_chart& chart, const boundary_arc& arc,
                                          size_t segment, int direction) {
  boundary_node low = arc.nodes[segment], high = arc.nodes[segment + 1];
  double a = low.velocity[direction], b = high.velocity[direction];
  if (a * b >= 0 || std::min(std::abs(a), std::abs(b)) * (high.t - low.t) < ZEQresnor) return {};
  const double small = 1e-7 * std::abs(a - b);
  boundary_node node;
  for (int i = 0; i < kTurnIterations; ++i) {
    node = arc.at(chart, segment, std::lerp(low.t, high.t, a / (a - b)));
    const double slope = node.velocity[direction];
    if (std::abs(slope) <= small) break;
    (slope * a > 0 ? low : high) = node;
    (slope * a > 0 ? a : b) = slope;
  }
  return node;
}

void makeMonotone(const face_chart& chart, boundary_arc& arc) {
  std::vector<boundary_node> turns;
  for (size_t i = 0; i + 1 < arc.nodes.size(); ++i) {
    for (const int d : {0, 1}) {
      if (const auto turn = turningPoint(chart, arc, i, d)) turns.push_back(*turn);
    }
  }
  if (turns.empty()) return;
  arc.nodes.insert(arc.nodes.end(), turns.begin(), turns.end());
  std::ranges::sort(arc.nodes, {}, &boundary_node::t);
  const auto repeats = std::ranges::unique(arc.nodes, {}, &boundary_node::t);
  arc.nodes.erase(repeats.begin(), repeats.end());
}

/// How near to a pole an edge must come to count as reaching it. Tolerances are measured to the
/// nearest point of the surface, which beside a pole need not be the pole.
double reachOf(const EDGE& edge, const VERTEX* vertex = nullptr) {
  constexpr double kTolerances = 3;
  const double tolerance = std::max(edge.get_tolerance(), vertex ? vertex->get_tolerance() : 0);
  return std::max(10 * ZEQresabs, kTolerances * tolerance);
}

/// The pcurve to follow: one on a spline, that is not left over from other geometry.
const pcurve* trustedPcurve(const face_chart& chart, const COEDGE& coedge,
                            const coedge_curve& along) {
  if (!chart.surf().parametric()) return {};
  const pcurve* path = covering_pcurve(coedge);
  if (!path) return {};
  const double reach = 10 * std::max(ZEQresfit, coedge.edge()->get_tolerance());
  for (const double fraction : {0.0, 0.3, 1.0}) {
    const double t = along.range().interpolate(fraction);
    const ZEQposition image = chart.surf().eval_position(chart.on_surface(path->eval_position(t)));
    if (!same_point(image, along.position(t), reach) &&
        (fraction != 0.3 || !same_point(image, along.closest_point(image).position, reach))) {
      return {};
    }
  }
  return path;
}

/// The ends of the coedge's range and, between them, where it passes through a pole.
std::vector<double> cutsAtPoles(const face_chart& chart, const COEDGE& coedge,
                                const coedge_curve& along) {
  const ZEQinterval& range = along.range();
  const ZEQinterval inner = range.widened(-2 * kPoleStandOff * range.length());
  std::vector<double> cuts{range.start_pt(), range.end_pt()};
  for (const surface_singularity& pole : chart.poles()) {
    const auto foot = along.closest_point_within(pole.position, reachOf(*coedge.edge()));
    if (foot && inner.contains(foot->param)) cuts.push_back(foot->param);
  }
  std::ranges::sort(cuts);
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

/// The pole at the end `t` of an arc, if any. Where two poles are one point, as on a torus that
/// touches its axis, it is the one that the arc leaves by on its way to `otherEnd`.
const surface_singularity* poleAtEnd(const face_chart& chart, const coedge_curve& along, double t,
                                     double otherEnd, double reach) {
  const ZEQposition end = along.position(t);
  const surface_singularity* found = chart.pole_at(end, reach);
  for (const surface_singularity& twin : chart.poles()) {
    if (&twin == found || !same_point(end, twin.position, reach)) continue;
    const ZEQpar_pos uv = chart.surf().param(along.position(std::lerp(t, otherEnd, kPoleSide)));
    if (std::abs(uv[twin.direction] - twin.value) < std::abs(uv[found->direction] - found->value))
      found = &twin;
  }
  return found;
}

bool sharesFaceWithPartner(const COEDGE& coedge) {
  const COEDGE* partner = coedge.partner();
  return partner && partner != &coedge && partner->loop() && partner->sense() != coedge.sense() &&
         partner->face() == coedge.face();
}

/// Whether the coedge has a stretch to trace. A range that is not finite, or that runs round a
/// periodic curve more than twice, is a kernel error.
bool hasRangeToTrace(const COEDGE& coedge, const coedge_curve& along) {
  if (along.range().empty() || !along.range().finite())
    sys_error(API_BAD_GEOMETRY, "an edge has no finite range");
  if (along.range().length() == 0) return false;
  const double period = coedge.edge()->geometry()->equation().natural_period();
  if (period > 0 && along.range().length() > 2 * period) {
    sys_error(API_BAD_GEOMETRY, "an edge runs round its curve again and again");
  }
  return true;
}

void findEndPoles(const face_chart& chart, const coedge_curve& along, double from, double to,
                  boundary_arc& arc) {
  if (chart.poles().empty()) return;
  const EDGE& edge = *arc.coedge->edge();
  arc.start_pole = poleAtEnd(chart, along, from, to, reachOf(edge, arc.coedge->start()));
  arc.end_pole = poleAtEnd(chart, along, to, from, reachOf(edge, arc.coedge->end()));
}

/// The coedge from `from` to `to`: sampled on `path` when there is one, else projected, starting
/// near where the last of `arcs` ended.
boundary_arc traceArc(const face_chart& chart, const COEDGE& coedge, const coedge_curve& along,
                      const pcurve* path, double from, double to,
                      const std::vector<boundary_arc>& arcs) {
  const ZEQinterval range(from, to);
  boundary_arc arc;
  arc.coedge = &coedge;
  arc.path = path;
  arc.two_sided = sharesFaceWithPartner(coedge);
  findEndPoles(chart, along, from, to, arc);
  if (path) {
    sampleArc(chart, range, arc);
  } else {
    std::optional<ZEQpar_pos> guess;
    if (!arcs.empty() && !arc.start_pole) guess = chart.on_surface(arcs.back().nodes.back().uv);
    projectArc(chart, along, range, guess, arc);
  }
  makeMonotone(chart, arc);
  return arc;
}

void traceCoedge(const face_chart& chart, const COEDGE& coedge, std::vector<boundary_arc>& arcs) {
  const coedge_curve along(coedge);
  if (!hasRangeToTrace(coedge, along)) return;

  const pcurve* path = trustedPcurve(chart, coedge, along);
  const std::vector<double> cuts =
      path ? std::vector{along.range().start_pt(), along.range().end_pt()}
           : cutsAtPoles(chart, coedge, along);
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    boundary_arc arc = traceArc(chart, coedge, along, path, cuts[i], cuts[i + 1], arcs);
    if (arc.nodes.size() > 1) arcs.push_back(std::move(arc));
  }
}

void moveArc(boundary_arc& arc, const ZEQpar_vec& by) {
  arc.shift += by;
  for (boundary_node& node : arc.nodes) node.uv += by;
}

/// Where a boundary that reached `from` goes on, given `start` in any period. Along a pole it steps
/// the way that keeps the material on its side, a whole period if it leaves as it came.
ZEQpar_pos continuation(const face_chart& chart, const ZEQpar_pos& from, const ZEQpar_pos& start,
                        const surface_singularity* pole) {
  ZEQpar_pos next = chart.nearest(start, from);
  if (!pole) return next;
  const int x = 1 - pole->direction;
  const bool high = pole == chart.pole_at_end(pole->direction, true);
  const int way = chart.side() * (x == 0 ? 1 : -1) * (high ? -1 : 1);
  if (way * (next[x] - from[x]) <= kSameDirection * chart.period(x))
    next[x] += way * chart.period(x);
  return next;
}

/// Moves each arc into the period where the one before it ends, and finds the winding. A loop
/// through a pole starts there, and closes along it.
void unroll(const face_chart& chart, boundary_loop& loop) {
  std::vector<boundary_arc>& arcs = loop.arcs;
  const auto fromPole =
      std::ranges::find_if(arcs, [](const boundary_arc& arc) { return arc.start_pole; });
  if (fromPole != arcs.end()) std::ranges::rotate(arcs, fromPole);
  for (size_t i = 1; i < arcs.size(); ++i) {
    const ZEQpar_pos start = arcs[i].nodes.front().uv;
    moveArc(arcs[i],
            continuation(chart, arcs[i - 1].nodes.back().uv, start, arcs[i].start_pole) - start);
  }
  if (arcs.front().start_pole) return;
  const ZEQpar_vec travel = arcs.back().nodes.back().uv - arcs.front().nodes.front().uv;
  for (const int d : {0, 1}) loop.winding[d] = nearest_period(0, travel[d], chart.period(d));
}

/// The signed area between a chord and the cubic that has the nodes' velocities.
double bulge(const boundary_node& from, const boundary_node& to) {
  const double third = (to.t - from.t) / 3;
  const ZEQpar_vec p3 = to.uv - from.uv, p1 = from.velocity * third, p2 = p3 - to.velocity * third;
  return 0.15 * (cross(p1, p2) + cross(p1, p3) + 2 * cross(p2, p3));
}

void measure(const face_chart& chart, boundary_loop& loop) {
  const ZEQpar_pos origin = loop.arcs.front().nodes.front().uv;
  double area = 0;
  for (size_t a = 0; a < loop.arcs.size(); ++a) {
    const std::vector<boundary_node>& nodes = loop.arcs[a].nodes;
    for (size_t i = 0; i < nodes.size(); ++i) {
      loop.box |= nodes[i].uv;
      const bool last = i + 1 == nodes.size();
      const ZEQpar_pos next = last ? loop.start_after(a) : nodes[i + 1].uv;
      area += cross(nodes[i].uv - origin, next - origin) / 2;
      if (!last) area += bulge(nodes[i], nodes[i + 1]);
    }
  }
  if (!loop.winds()) loop.area = chart.side() * area;
}

}  // namespace

boundary_node boundary_arc::at(const face_chart& chart, size_t segment, double t) const {
  if (!path) return foot_at(chart, segment, t);
  const pcurve_point point = path->eval(t);
  return {t, point.position + shift, point.d1};
}

boundary_node boundary_arc::foot_at(const face_chart& chart, size_t segment, double t) const {
  // Next to a pole the smallest gap swings the foot round it, so that stretch is taken as straight.
  if (!path && ((start_pole && segment == 0) || (end_pole && segment + 2 == nodes.size()))) {
    const boundary_node &from = nodes[segment], &to = nodes[segment + 1];
    const ZEQpar_vec velocity = (to.uv - from.uv) / (to.t - from.t);
    return {t, from.uv + velocity * (t - from.t), velocity};
  }
  const boundary_node &from = nodes[segment], &to = nodes[segment + 1];
  const ZEQpar_pos start = path ? path->eval_position(t) + shift
                                : from.uv + (to.uv - from.uv) * ((t - from.t) / (to.t - from.t));
  return footNode(chart, coedge_curve(*coedge), t, start);
}

ZEQpar_pos boundary_loop::start_after(size_t index) const {
  return index + 1 < arcs.size() ? arcs[index + 1].nodes.front().uv
                                 : arcs.front().nodes.front().uv + winding;
}

void boundary_loop::move(const ZEQpar_vec& by) {
  for (boundary_arc& arc : arcs) moveArc(arc, by);
  box = box + by;
}

boundary_loop trace_loop(const face_chart& chart, const LOOP& loop) {
  boundary_loop traced;
  traced.loop = &loop;
  const COEDGE* last = nullptr;
  for (const COEDGE* coedge : coedgesOf(loop)) {
    if (has_curve(coedge->edge())) traceCoedge(chart, *coedge, traced.arcs);
    last = coedge;
  }
  if (last && last->next() != loop.start() && !traced.degenerate()) {
    sys_error(API_BAD_TOPOLOGY, "a loop is not closed");
  }
  if (!traced.degenerate()) {
    unroll(chart, traced);
    measure(chart, traced);
  } else if (last && last->edge() && last->start() && last->start()->geometry()) {
    traced.box |= chart.surf().param(last->start()->position());
  }
  return traced;
}
