#include "kernel/edits/parameter_line.h"

#include <algorithm>

#include "kernel/edits/surgery.h"

namespace {

constexpr int kCrossingIterations = 50;
/// Parameters along the line that differ by less than this fraction of the box may be one station.
constexpr double kNearFraction = 0.01;

/// An edge's tolerance says how far it is off its faces, not how far it strays within them: for
/// that, it may pass either vertex on either side. What a faulty body lacks adds nothing.
double sidewaysReach(const COEDGE& coedge) {
  const auto reach = [](const auto* entity) { return entity ? reach_of(*entity) : 0.0; };
  return std::max(reach(coedge.edge()), reach(coedge.start()) + reach(coedge.end()));
}

/// Finds where the boundary meets the line x = value, and where it runs along it.
class LineSurvey {
 public:
  LineSurvey(const face_domain& domain, int x, double value)
      : domain_(domain), chart_(domain.chart()), x_(x), y_(1 - x), value_(value) {
    for (const boundary_loop& loop : domain.loops()) {
      for (const boundary_arc& arc : loop.arcs) meet(arc);
      if (loop.degenerate()) meetPoint(*loop.loop);
    }
    for (const surface_singularity& pole : chart_.poles()) {
      if (pole.direction == y_) found_.push_back({pole.value, pole.position});
    }
    const bool hasJoin = period() > 0 && chart_.surf().natural_period(y_) == 0;
    if (hasJoin || (period() > 0 && found_.empty())) addBare(chart_.range().low()[y_]);
  }

  double period() const { return chart_.period(y_); }

  /// Ascending, within one period, each place once.
  std::vector<line_station> stations() const {
    std::vector<line_station> sorted = found_, distinct;
    for (line_station& station : sorted) {
      station.at = wrap_period(station.at, chart_.range().low()[y_], period());
    }
    std::ranges::stable_sort(sorted, {}, &line_station::at);
    for (const line_station& station : sorted) {
      if (distinct.empty() || !absorb(distinct.back(), station)) distinct.push_back(station);
    }
    if (period() > 0 && distinct.size() > 1) {
      line_station last = distinct.back();
      last.at -= period();
      if (absorb(distinct.front(), last)) distinct.pop_back();
    }
    return distinct;
  }

  bool runsInside(const ZEQinterval& stretch) const {
    const double y = stretch.mid_pt();
    const auto covers = [&](const ZEQinterval& along) {
      return along.contains(nearest_period(y, along.mid_pt(), period()), ZEQresnor);
    };
    return std::ranges::none_of(along_, covers) && domain_.contains(pointAt(y));
  }

 private:
  ZEQpar_pos pointAt(double y) const {
    return x_ == 0 ? ZEQpar_pos(value_, y) : ZEQpar_pos(y, value_);
  }

  void addBare(double y) {
    found_.push_back({y, chart_.surf().eval_position(chart_.on_surface(pointAt(y)))});
  }

  static double reachAt(const line_station& station) {
    return station.vertex ? reach_of(*station.vertex)
           : station.edge ? reach_of(*station.edge)
                          : ZEQresabs;
  }

  /// Makes `kept` stand for both when they are one place. A vertex is worth more than an edge.
  bool absorb(line_station& kept, const line_station& other) const {
    const double extent = period() > 0 ? period() : domain_.box().range(y_).length();
    const bool together =
        (kept.vertex && kept.vertex == other.vertex) ||
        same_point(kept.position, other.position, std::max(reachAt(kept), reachAt(other)));
    if (!together || std::abs(kept.at - other.at) > kNearFraction * extent) return false;
    if (!kept.vertex && (other.vertex || (other.edge && !kept.edge))) {
      const bool pinned = !kept.edge;
      const double at = pinned ? kept.at : other.at;
      kept = other;
      kept.at = at;
    }
    return true;
  }

  /// How far the point is from the line in x, in the period nearest to `near`.
  double offset(const ZEQpar_pos& uv, double near) const {
    return uv[x_] - nearest_period(value_, near, chart_.period(x_));
  }

  bool touches(const ZEQpar_pos& uv, double reach) const {
    const surface& on = chart_.surf();
    return same_point(on.eval_position(chart_.on_surface(uv)),
                      on.eval_position(chart_.on_surface(pointAt(uv[y_]))), reach);
  }

  void meetPoint(const LOOP& loop) {
    VERTEX* vertex = loop.start() ? loop.start()->start() : nullptr;
    if (!vertex) return;
    const ZEQpar_pos uv = chart_.surf().param(vertex->position());
    if (touches(uv, reach_of(*vertex))) found_.push_back({uv[y_], vertex->position(), vertex});
  }

  void add(const COEDGE& coedge, const boundary_node& node) {
    line_station station{node.uv[y_], coedge.position_at(node.t)};
    const ZEQinterval range = coedge.param_range();
    const bool nearStart = node.t < range.mid_pt();
    VERTEX* end = nearStart ? coedge.start() : coedge.end();
    const double reach = sidewaysReach(coedge);
    if (same_point(station.position, nearStart ? coedge.start_pos() : coedge.end_pos(), reach)) {
      station.vertex = end;
      station.position = end->position();
    } else {
      station.edge = coedge.edge();
      station.edge_param = sign_of(coedge.sense()) * node.t;
    }
    found_.push_back(station);
  }

  /// The arc's nodes by the feet of its edge, since a pcurve only comes near them.
  std::vector<boundary_node> exactNodes(const boundary_arc& arc) const {
    std::vector<boundary_node> nodes = arc.nodes;
    const size_t last = nodes.size() - 1;
    for (size_t i = arc.start_pole ? 1 : 0; arc.path && i + (arc.end_pole ? 1 : 0) <= last; ++i) {
      nodes[i] = arc.foot_at(chart_, std::min(i, last - 1), nodes[i].t);
    }
    return nodes;
  }

  boundary_node crossing(const boundary_arc& arc, size_t segment, boundary_node low,
                         boundary_node high) const {
    const double near = (low.uv[x_] + high.uv[x_]) / 2, width = std::abs(high.uv[x_] - low.uv[x_]);
    const bool rising = offset(low.uv, near) < 0;
    double t = std::lerp(low.t, high.t, std::abs(offset(low.uv, near)) / width);
    boundary_node node;
    for (int i = 0; i < kCrossingIterations; ++i) {
      node = arc.foot_at(chart_, segment, t);
      const double miss = offset(node.uv, near);
      if (std::abs(miss) <= ZEQresmch * width) break;
      ((miss < 0) == rising ? low : high) = node;
      t -= miss / node.velocity[x_];
      if (!(t > low.t && t < high.t)) t = (low.t + high.t) / 2;
    }
    return node;
  }

  void meet(const boundary_arc& arc) {
    const COEDGE& coedge = *arc.coedge;
    const std::vector<boundary_node> nodes = exactNodes(arc);
    const std::vector<bool> on = nodesOnLine(nodes, sidewaysReach(coedge));
    if (std::ranges::count(on, false) == 0 && !leavesLine(arc, nodes)) {
      return runAlong(coedge, nodes);
    }

    if (on.front()) add(coedge, nodes.front());
    if (on.back()) add(coedge, nodes.back());
    for (size_t i = 0; i + 1 < nodes.size(); ++i) meetSegment(arc, nodes, on, i);
  }

  std::vector<bool> nodesOnLine(const std::vector<boundary_node>& nodes, double reach) const {
    std::vector<bool> on;
    for (const boundary_node& node : nodes) on.push_back(touches(node.uv, reach));
    return on;
  }

  /// For an arc that lies along the line: the stretch it covers, and its ends.
  void runAlong(const COEDGE& coedge, const std::vector<boundary_node>& nodes) {
    ZEQinterval along;
    for (const boundary_node& node : nodes) along |= node.uv[y_];
    along_.push_back(along);
    add(coedge, nodes.front());
    add(coedge, nodes.back());
  }

  /// For the segment from node `i`: that node where it touches the line alone, the segment where
  /// it runs along the line, and the point where it crosses it.
  void meetSegment(const boundary_arc& arc, const std::vector<boundary_node>& nodes,
                   const std::vector<bool>& on, size_t i) {
    const COEDGE& coedge = *arc.coedge;
    const size_t last = nodes.size() - 1;
    // Beside a pole every line is near.
    const bool besidePole = (i == 1 && arc.start_pole) || (i + 1 == last && arc.end_pole);
    if (i > 0 && on[i] && !besidePole && !(on[i - 1] && on[i + 1])) add(coedge, nodes[i]);
    if (on[i] && on[i + 1])
      along_.push_back(ZEQinterval::between(nodes[i].uv[y_], nodes[i + 1].uv[y_]));
    const double near = (nodes[i].uv[x_] + nodes[i + 1].uv[x_]) / 2;
    if (!on[i] && !on[i + 1] && offset(nodes[i].uv, near) * offset(nodes[i + 1].uv, near) < 0) {
      add(coedge, crossing(arc, i, nodes[i], nodes[i + 1]));
    }
  }

  /// Whether an arc whose nodes are all on the line is off it between them.
  bool leavesLine(const boundary_arc& arc, const std::vector<boundary_node>& nodes) const {
    const size_t segment = (nodes.size() - 1) / 2;
    const double t = (nodes[segment].t + nodes[segment + 1].t) / 2;
    return !touches(arc.foot_at(chart_, segment, t).uv, sidewaysReach(*arc.coedge));
  }

  const face_domain& domain_;
  const face_chart& chart_;
  int x_, y_;
  double value_;
  std::vector<line_station> found_;
  std::vector<ZEQinterval> along_;
};

}  // namespace

clipped_line::clipped_line(const face_domain& domain, int fixed, double value) {
  const face_chart& chart = domain.chart();
  const ZEQinterval& extent = domain.box().range(fixed);
  if (chart.period(fixed) == 0 && !extent.contains(value)) return;
  if (chart.surf().singular(fixed, value)) return;

  const LineSurvey survey(domain, fixed, value);
  stations = survey.stations();
  for (size_t from = 0; from < stations.size(); ++from) {
    const size_t to = (from + 1) % stations.size();
    if (to == 0 && survey.period() == 0) break;
    const ZEQinterval range(stations[from].at, stations[to].at + (to == 0 ? survey.period() : 0));
    if (range.length() > ZEQresnor && survey.runsInside(range))
      stretches.push_back({range, from, to});
  }
}
