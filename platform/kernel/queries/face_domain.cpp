#include "kernel/queries/face_domain.h"

#include <algorithm>

#include "kernel/topology/walk.h"

namespace {

/// Where the boundary crosses a parameter line, and whether the material begins (1) or ends (-1).
struct Crossing {
  double at;
  int change;
};

/// The other parameter where a segment of an arc reaches `value` in the direction `x`.
double solveCrossing(const face_chart& chart, const boundary_arc& arc, size_t segment, int x,
                     double value) {
  constexpr int kIterations = 40;
  const boundary_node &from = arc.nodes[segment], &to = arc.nodes[segment + 1];
  const bool rising = to.uv[x] > from.uv[x];
  double low = from.t, high = to.t;
  double t = std::lerp(low, high, (value - from.uv[x]) / (to.uv[x] - from.uv[x]));
  boundary_node node;
  for (int i = 0; i < kIterations; ++i) {
    node = arc.at(chart, segment, t);
    const double miss = node.uv[x] - value;
    if (std::abs(miss) <= ZEQresnor * std::abs(to.uv[x] - from.uv[x])) break;
    ((miss < 0) == rising ? low : high) = t;
    t -= miss / node.velocity[x];
    if (!(t > low && t < high)) t = (low + high) / 2;
  }
  return node.uv[1 - x];
}

/// Looks from a point both ways along the parameter line on which `x` is fixed.
class LineProbe {
 public:
  LineProbe(const face_chart& chart, const ZEQpar_pos& point, int x)
      : chart_(chart), point_(point), x_(x), y_(1 - x) {}

  void meet(const boundary_loop& loop) {
    if (loop.degenerate()) return;
    extent_ |= loop.box.range(y_);
    if (chart_.period(x_) == 0 && !loop.box.range(x_).contains(point_[x_])) return;
    for (size_t a = 0; a < loop.arcs.size(); ++a) {
      const boundary_arc& arc = loop.arcs[a];
      for (size_t i = 0; !arc.two_sided && i + 1 < arc.nodes.size(); ++i) {
        meet(arc.nodes[i].uv, arc.nodes[i + 1].uv, &arc, i);
      }
      if (!arc.end_pole) meet(arc.nodes.back().uv, loop.start_after(a), nullptr, 0);
    }
  }

  /// From 1 when the rest of the line is all off the material and the point on it, to -1 for the
  /// opposite; 0 when no boundary tells. A sum over the line is proof against crossings that
  /// coincide, as at a vertex that the line only touches.
  double verdict() const {
    if (crossings_.empty()) return 0;
    const double y = point_[y_], period = chart_.period(y_);
    ZEQinterval window = extent_ | ZEQinterval(y, y);
    window = period > 0 ? ZEQinterval(y - period / 2, y + period / 2)
                        : window.widened(window.length() + ZEQresabs);
    double sum = 0;
    for (const Crossing& crossing : crossings_) {
      const double at = nearest_period(crossing.at, y, period);
      sum += crossing.change * ((at > y ? at - window.end_pt() : at - window.start_pt()));
    }
    return sum / window.length();
  }

 private:
  /// A segment of an arc, or without one a straight step over a gap.
  void meet(const ZEQpar_pos& from, const ZEQpar_pos& to, const boundary_arc* arc, size_t segment) {
    const ZEQinterval span = ZEQinterval::between(from[x_], to[x_]);
    const double x = wrap_period(point_[x_], span.start_pt(), chart_.period(x_));
    if (x < span.start_pt() || x >= span.end_pt()) return;
    const double at = arc ? solveCrossing(chart_, *arc, segment, x_, x)
                          : std::lerp(from[y_], to[y_], (x - from[x_]) / (to[x_] - from[x_]));
    crossings_.push_back({at, chart_.side() * (x_ == 0 ? 1 : -1) * (to[x_] > from[x_] ? 1 : -1)});
  }

  const face_chart& chart_;
  ZEQpar_pos point_;
  int x_, y_;
  ZEQinterval extent_;
  std::vector<Crossing> crossings_;
};

double probe(const face_chart& chart, std::span<const boundary_loop> loops, ZEQpar_pos uv, int x) {
  // Off the round numbers where boundaries join, which rounding in other periods could let slip.
  uv[x] += 0.7310585e-12 * std::max(chart.period(x), std::abs(uv[x]));
  LineProbe line(chart, uv, x);
  for (const boundary_loop& loop : loops) line.meet(loop);
  return line.verdict();
}

/// A value of v at which a line along u is sure to cross the boundary.
std::optional<double> crossingLevel(std::span<const boundary_loop> loops) {
  ZEQinterval tallest;
  for (const boundary_loop& loop : loops) {
    for (const boundary_arc& arc : loop.arcs) {
      for (size_t i = 0; !arc.two_sided && i + 1 < arc.nodes.size(); ++i) {
        const auto rise = ZEQinterval::between(arc.nodes[i].uv.v, arc.nodes[i + 1].uv.v);
        if (rise.length() > tallest.length()) tallest = rise;
      }
    }
  }
  return tallest.empty() ? std::nullopt : std::optional(tallest.mid_pt());
}

void moveNear(const face_chart& chart, boundary_loop& loop, const ZEQpar_pos& target) {
  if (loop.box.empty()) return;
  const ZEQpar_vec by = chart.nearest(loop.box.mid(), target) - loop.box.mid();
  if (by != ZEQpar_vec()) loop.move(by);
}

/// The middle of the range in the closed directions, a little low so that ties go one way.
ZEQpar_pos home(const face_chart& chart) {
  ZEQpar_pos middle;
  for (const int d : {0, 1}) {
    if (chart.period(d) > 0) middle[d] = chart.range().range(d).interpolate(0.5 + ZEQresabs);
  }
  return middle;
}

}  // namespace

bool on_material_side(const face_chart& chart, std::span<const boundary_loop> loops,
                      const ZEQpar_pos& uv) {
  constexpr double kTelling = 1e-9, kPlain = 0.1;
  double verdict = probe(chart, loops, uv, 0);
  if (std::abs(verdict) < kPlain) {
    const double other = probe(chart, loops, uv, 1);
    if (std::abs(other) > std::abs(verdict)) verdict = other;
  }
  if (std::abs(verdict) > kTelling) return verdict > 0;
  // Nothing changes along the line at this u, so any of its points will do.
  const std::optional<double> level = crossingLevel(loops);
  return !level || probe(chart, loops, {uv.u, *level}, 1) >= 0;
}

face_domain::face_domain(const FACE& face) : chart_(face) {
  for (const LOOP* loop : loopsOf(face)) loops_.push_back(trace_loop(chart_, *loop));
  for (const boundary_loop& loop : loops_) {
    if (!loop.winds()) continue;
    if (!around_) around_ = loop.winding.dv != 0 ? 1 : 0;
    openEnd_ += material_above(loop) ? 1 : -1;
  }
  around_ ? frame_band() : frame_patch();
}

bool face_domain::material_above(const boundary_loop& loop) const {
  return chart_.side() * (around_ == 0 ? loop.winding.du : -loop.winding.dv) > 0;
}

void face_domain::frame_band() {
  const int x = *around_, y = 1 - x;
  auto floor =
      std::ranges::find_if(loops_, [&](const auto& l) { return l.winds() && material_above(l); });
  if (floor == loops_.end()) floor = std::ranges::find_if(loops_, &boundary_loop::winds);
  moveNear(chart_, *floor, home(chart_));

  ZEQpar_pos above = home(chart_);
  above[y] = floor->box.mid()[y] + chart_.period(y) * (0.5 + ZEQresabs);
  for (boundary_loop& loop : loops_) {
    if (&loop != &*floor) moveNear(chart_, loop, above);
    if (!loop.degenerate()) box_ |= loop.box;
  }
  box_.range(x) = chart_.range().range(x);
  if (openEnd_ == 0) return;
  const ZEQinterval& all = chart_.range().range(y);
  box_.range(y) = chart_.period(y) > 0 ? all
                  : openEnd_ > 0       ? ZEQinterval(box_.low()[y], all.end_pt())
                                       : ZEQinterval(all.start_pt(), box_.high()[y]);
}

void face_domain::frame_patch() {
  const auto largest =
      std::ranges::max_element(loops_, {}, [](const auto& l) { return std::abs(l.area); });
  const bool unbounded = std::ranges::all_of(loops_, &boundary_loop::degenerate);
  const bool holesOnly = std::ranges::none_of(loops_, [](const auto& l) { return l.area > 0; });
  // A loop that fills a closed surface the wrong way round leaves nothing to be a hole in.
  const auto fillsSurface = [&] {
    const ZEQpar_box& all = chart_.range();
    return -largest->area > (1 - ZEQresfit) * all.u_range().length() * all.v_range().length();
  };
  whole_ = unbounded || (chart_.borderless() && holesOnly && !fillsSurface());
  if (whole_) {
    for (boundary_loop& loop : loops_) moveNear(chart_, loop, home(chart_));
    box_ = chart_.surf().param_range();
    return;
  }

  moveNear(chart_, *largest, home(chart_));
  for (boundary_loop& loop : loops_) {
    moveNear(chart_, loop, largest->box.mid());
    if (!loop.degenerate()) box_ |= loop.box;
  }
  for (const int d : {0, 1}) {
    const double period = chart_.period(d);
    if (period > 0 && box_.range(d).length() > period)
      box_.range(d) = {box_.low()[d], box_.low()[d] + period};
  }
}
