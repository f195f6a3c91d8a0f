#include "kernel/queries/measure.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <numbers>
#include <optional>

#include "kernel/queries/boxes.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/face_domain.h"
#include "kernel/state/api_block.h"

namespace {

/// A point of a Gauss rule on [0, 1].
struct GaussPoint {
  double at, weight;
};
constexpr int kHighestOrder = 10;
constexpr double kMostTurns = 1000;

std::vector<GaussPoint> makeGaussRule(int order) {
  std::vector<GaussPoint> rule;
  for (int i = 0; i < order; ++i) {
    double x = std::cos(std::numbers::pi * (i + 0.75) / (order + 0.5)), slope = 1;
    for (int step = 0; step < 8; ++step) {
      const double value = std::legendre(order, x);
      slope = order * (x * value - std::legendre(order - 1, x)) / (x * x - 1);
      x -= value / slope;
    }
    rule.push_back({(1 - x) / 2, 1 / ((1 - x * x) * slope * slope)});
  }
  return rule;
}

const std::vector<GaussPoint>& gaussRule(int order) {
  static const auto rules = [] {
    std::array<std::vector<GaussPoint>, kHighestOrder + 1> all;
    for (int n = 1; n <= kHighestOrder; ++n) all[n] = makeGaussRule(n);
    return all;
  }();
  return rules[order];
}

/// The work that an accuracy calls for.
struct Effort {
  int order;
  /// The most pieces that a line across the surface is cut into.
  size_t pieces;
  /// Whether to follow exact edges by their feet, rather than by their fitted pcurves.
  bool exactFeet;

  static Effort of(double accuracy) {
    if (accuracy >= 1e-2) return {3, 3, false};
    return accuracy >= 1e-4 ? Effort{4, 12, false} : Effort{kHighestOrder, 512, true};
  }
};

/// A density that depends on the surface's normal alone, not on where it is taken.
template <class Density>
concept NormalDensity = std::invocable<const Density&, const ZEQvector&>;

/// Integrates a density over a face by Green's theorem: across the surface in one parameter, from a
/// base line to the boundary, and along the boundary in the other. The density is called with the
/// point and the normal, or with the normal alone.
template <class Density>
class FaceIntegral {
 public:
  FaceIntegral(const FACE& face, double accuracy, Density density)
      : domain_(face),
        chart_(domain_.chart()),
        effort_(Effort::of(accuracy)),
        density_(density),
        x_(domain_.winding_direction().value_or(is_cone(chart_.surf()) ? 1 : 0)),
        y_(1 - x_) {
    // A plane has the same normal everywhere, so such a density is the same everywhere on it.
    if constexpr (NormalDensity<Density>) {
      if (is_plane(chart_.surf())) flatDensity_ = densityAt(chart_.surf().evaluate({}, 1));
    }
  }

  double value() {
    chooseBase();
    double sum = 0;
    for (const boundary_loop& loop : domain_.loops()) {
      for (size_t a = 0; a < loop.arcs.size(); ++a) {
        sum +=
            alongArc(loop.arcs[a]) + alongLine(loop.arcs[a].nodes.back().uv, loop.start_after(a));
      }
    }
    sum *= -chart_.side() * (x_ == 0 ? 1 : -1);
    if (!domain_.whole_surface()) return sum;
    ZEQpar_pos from = domain_.box().high();
    from[x_] = domain_.box().low()[x_];
    return sum + alongLine(from, domain_.box().high());
  }

 private:
  /// A face that runs on to an end of the surface is measured from that end, and one that would run
  /// on for ever from the apex behind it.
  void chooseBase() {
    ZEQinterval extent;
    for (const boundary_loop& loop : domain_.loops()) extent |= loop.box.range(y_);
    base_ = isPole(extent.end_pt()) ? extent.end_pt() : extent.start_pt();
    if (domain_.whole_surface()) {
      if (!domain_.box().finite()) sys_error(API_BAD_GEOMETRY, "the face is unbounded");
      extent |= domain_.box().range(y_);
      base_ = domain_.box().low()[y_];
    } else if (domain_.open_end() != 0) {
      const ZEQinterval& all = chart_.range().range(y_);
      const bool high = all.finite() ? domain_.open_end() > 0 : all.finite_above();
      base_ = high ? all.end_pt() : all.start_pt();
      if (chart_.period(y_) > 0 || !std::isfinite(base_) || std::abs(domain_.open_end()) > 1) {
        sys_error(API_BAD_TOPOLOGY, "the loops do not bound the face");
      }
      extent |= base_;
    }
    breaks_ = breaksIn(y_, extent);
  }

  /// A pole makes the best base: how an edge with a gap swings round it then counts for nothing.
  bool isPole(double y) const {
    return std::ranges::any_of(chart_.poles(), [&](const surface_singularity& pole) {
      return pole.direction == y_ && std::abs(pole.value - y) <= ZEQresabs;
    });
  }

  /// The ends of `range`, and where the surface is best cut between them.
  std::vector<double> breaksIn(int direction, const ZEQinterval& range) const {
    std::vector<double> breaks{range.start_pt()};
    if (range.length() > ZEQresabs && !is_plane(chart_.surf()))
      addSpanEnds(direction, range, breaks);
    return thinnedToEffort(breaks, range.end_pt());
  }

  /// The ends of the surface's spans inside `range`, in every period that it reaches.
  void addSpanEnds(int direction, const ZEQinterval& range, std::vector<double>& breaks) const {
    const double period = chart_.period(direction);
    if (period > 0 && !(range.length() <= kMostTurns * period)) {
      sys_error(API_BAD_GEOMETRY, "the boundary winds round the surface without end");
    }
    const ZEQinterval all = period > 0 ? chart_.range().range(direction) : range;
    const std::vector<double> spans = chart_.surf().spans(direction, all);
    double shift = wrap_period(all.start_pt(), range.start_pt() - period, period) - all.start_pt();
    do {
      for (const double t : spans) {
        if (t + shift > breaks.back() + ZEQresnor && t + shift < range.end_pt())
          breaks.push_back(t + shift);
      }
      shift += period;
    } while (period > 0 && all.start_pt() + shift < range.end_pt());
  }

  /// Every so many of `breaks`, so that there are no more pieces than the effort allows, and `end`.
  std::vector<double> thinnedToEffort(const std::vector<double>& breaks, double end) const {
    const size_t stride = (breaks.size() + effort_.pieces - 1) / effort_.pieces;
    std::vector<double> kept;
    for (size_t i = 0; i < breaks.size(); i += stride) kept.push_back(breaks[i]);
    kept.push_back(end);
    return kept;
  }

  /// The integral from the base line to `uv`.
  double across(const ZEQpar_pos& uv) const {
    const ZEQinterval reach = ZEQinterval::between(base_, uv[y_]);
    const bool ruled = is_plane(chart_.surf()) || (is_cone(chart_.surf()) && y_ == 0);
    double sum = 0, from = reach.start_pt();
    for (auto next = std::ranges::upper_bound(breaks_, from); from < reach.end_pt(); ++next) {
      const bool last = next == breaks_.end() || next + 1 == breaks_.end();
      const double to = last ? reach.end_pt() : std::min(*next, reach.end_pt());
      for (const GaussPoint& g : gaussRule(ruled ? 2 : effort_.order)) {
        ZEQpar_pos at = uv;
        at[y_] = std::lerp(from, to, g.at);
        const double density = flatDensity_
                                   ? *flatDensity_
                                   : densityAt(chart_.surf().evaluate(chart_.on_surface(at), 1));
        sum += g.weight * (to - from) * density;
      }
      if (last) break;
      from = to;
    }
    return uv[y_] < base_ ? -sum : sum;
  }

  double densityAt(const surface_point& p) const {
    const ZEQvector normal = cross(p.du, p.dv) * chart_.side();
    if constexpr (NormalDensity<Density>) {
      return density_(normal);
    } else {
      return density_(p.position, normal);
    }
  }

  double alongLine(const ZEQpar_pos& from, const ZEQpar_pos& to) const {
    if (std::abs(to[x_] - from[x_]) < ZEQresmch) return 0;
    const std::vector<double> breaks = breaksIn(x_, ZEQinterval::between(from[x_], to[x_]));
    double sum = 0;
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
      for (const GaussPoint& g : gaussRule(effort_.order)) {
        const double x = std::lerp(breaks[i], breaks[i + 1], g.at);
        sum += g.weight * (breaks[i + 1] - breaks[i]) *
               across(from + (to - from) * ((x - from[x_]) / (to[x_] - from[x_])));
      }
    }
    return to[x_] > from[x_] ? sum : -sum;
  }

  double alongArc(const boundary_arc& arc) const {
    const bool byFeet = effort_.exactFeet && arc.coedge->edge()->get_tolerance() <= ZEQresabs;
    double sum = 0;
    for (size_t i = 0; i + 1 < arc.nodes.size(); ++i) {
      const boundary_node &from = arc.nodes[i], &to = arc.nodes[i + 1];
      if (std::abs(to.uv[x_] - from.uv[x_]) < ZEQresmch) continue;
      const int pieces = piecesBetween(from, to);
      const double dt = (to.t - from.t) / pieces;
      for (int k = 0; k < pieces; ++k) {
        for (const GaussPoint& g : gaussRule(effort_.order)) {
          const double t = from.t + (k + g.at) * dt;
          const boundary_node node = byFeet ? arc.foot_at(chart_, i, t) : arc.at(chart_, i, t);
          sum += g.weight * dt * node.velocity[x_] * across(node.uv);
        }
      }
    }
    return sum;
  }

  /// A simple pcurve may cross many pieces of its spline.
  int piecesBetween(const boundary_node& from, const boundary_node& to) const {
    if (!effort_.exactFeet || !chart_.surf().parametric()) return 1;
    return static_cast<int>(breaksIn(x_, ZEQinterval::between(from.uv[x_], to.uv[x_])).size()) - 1;
  }

  face_domain domain_;
  const face_chart& chart_;
  Effort effort_;
  Density density_;
  int x_, y_;
  double base_ = 0;
  std::vector<double> breaks_;
  std::optional<double> flatDensity_;
};

/// A point near the faces, to measure from without losing digits.
ZEQposition pointAmong(const std::vector<FACE*>& faces) {
  constexpr size_t kSampled = 16;
  ZEQbox box;
  for (size_t i = 0; i < faces.size(); i += faces.size() / kSampled + 1)
    box |= get_loop_box(faces[i]->loop());
  return box.empty() ? ZEQposition() : box.mid();
}

}  // namespace

double ent_area_prop(const ENTITY* entity, double accuracy) {
  const auto density = [](const ZEQvector& normal) { return normal.len(); };
  double area = 0;
  for (const FACE* face : facesOf(&required(entity)))
    area += FaceIntegral(*face, accuracy, density).value();
  return area;
}

double face_parameter_area(const FACE* face, double accuracy) {
  const auto density = [](const ZEQvector&) { return 1.0; };
  return FaceIntegral(required(face), accuracy, density).value();
}

outcome api_ent_area(const ENTITY* entity, double accuracy, double& area) {
  return errorTrap([&] { area = ent_area_prop(entity, accuracy); });
}

double ent_volume(const ENTITY* entity, double accuracy) {
  const std::vector<FACE*> faces = facesOf(&required(entity));
  const ZEQposition origin = pointAmong(faces);
  const auto density = [origin](const ZEQposition& p, const ZEQvector& normal) {
    return dot(p - origin, normal) / 3;
  };
  double volume = 0;
  for (const FACE* face : faces) {
    if (face->sides() == SINGLE_SIDED) volume += FaceIntegral(*face, accuracy, density).value();
  }
  return volume;
}

namespace {

double sliverToleranceOfSize(double size) {
  constexpr double kShareOfSize = 2e-3, kLargest = 0.1;
  return std::clamp(kShareOfSize * size, ZEQresabs, kLargest);
}

}  // namespace

double determine_sliver_tolerance(const ENTITY* body) {
  // The edges tell the size at a fraction of the cost, unless a ball or the like has none.
  ZEQbox box;
  for (const FACE* face : facesOf(&required(body))) {
    if (!face->loop() || is_SPHERE(face->geometry())) box |= get_face_box(face);
  }
  for (const EDGE* edge : edgesOf(body)) box |= get_edge_box(edge);
  return sliverToleranceOfSize(box.diagonal().len());
}

double sliver_tolerance_within(const ENTITY* body, double ceiling) {
  // The box of the edges holds their vertices, so theirs is no larger.
  ZEQbox vertices;
  for (const EDGE* edge : edgesOf(&required(body))) {
    for (const VERTEX* end : {edge->start(), edge->end()}) {
      if (end && end->geometry()) vertices |= end->position();
    }
  }
  if (ceiling <= sliverToleranceOfSize(vertices.diagonal().len())) return ceiling;
  return std::min(ceiling, determine_sliver_tolerance(body));
}
