#include "kernel/geometry/surface_intersection.h"

#include <algorithm>
#include <array>
#include <optional>

#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/hermite.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/ranges.h"
#include "kernel/geometry/recognition.h"
#include "kernel/state/outcome.h"

namespace {

/// How closely the cubic follows the points that are found.
constexpr double kFit = ZEQresabs / 4;
/// Surfaces that meet at a smaller angle than this only touch.
constexpr double kTouching = 1e-4;

/// A point of both surfaces.
struct Station {
  ZEQposition at;
  ZEQunit_vector tangent;
  std::array<ZEQpar_pos, 2> uv;
};

class Marcher {
 public:
  Marcher(const surface& first, const surface& second, const ZEQbox& box)
      : surfaces_{&first, &second}, size_(box.diagonal().len()), box_(box.widened(size_ / 100)) {}

  /// The point of the intersection inside the box that is reached from `p`.
  std::optional<Station> seedNear(const ZEQposition& p) const {
    const auto seed = relax(p, {surfaces_[0]->param(p), surfaces_[1]->param(p)});
    return seed && box_.contains(seed->at) ? seed : std::nullopt;
  }

  /// The whole branch through `seed`; null when it has no length.
  std::unique_ptr<curve> trace(const Station& seed) const {
    std::vector<space_node> nodes{{0, seed.at, seed.tangent, seed.tangent}};
    const bool closed = march(seed, 1, nodes);
    if (!closed) {
      std::ranges::reverse(nodes);
      march(seed, -1, nodes);
      std::ranges::reverse(nodes);
    }
    if (nodes.back().t - nodes.front().t < ZEQresfit) return nullptr;
    bs3_curve bs = &required(make_hermite_bs3(nodes), API_BAD_GEOMETRY);
    if (closed) bs3_curve_set_periodic(bs);
    return std::make_unique<intcurve>(bs, kFit, surfaces_[0], surfaces_[1]);
  }

 private:
  /// Moves `p` to the line in which the tangent planes at its feet meet, until it stays.
  std::optional<Station> relax(ZEQposition p, std::array<ZEQpar_pos, 2> uv) const {
    constexpr int kSteps = 20;
    for (int step = 0; step < kSteps; ++step) {
      std::array<ZEQvector, 2> normal, toFoot;
      for (const int i : {0, 1}) {
        const surface_foot foot = surfaces_[i]->local_perp(p, uv[i]);
        uv[i] = foot.param;
        normal[i] = surfaces_[i]->eval_normal(foot.param);
        toFoot[i] = foot.position - p;
      }
      const ZEQvector tangent = cross(normal[0], normal[1]);
      if (tangent.is_zero(kTouching)) return {};
      const ZEQvector move = (dot(toFoot[0], normal[0]) * cross(normal[1], tangent) +
                              dot(toFoot[1], normal[1]) * cross(tangent, normal[0])) /
                             tangent.len_sq();
      if (move.is_zero(kFit / 100)) {
        // Beyond the end of a spline the planes agree, and the feet stay behind.
        if (!toFoot[0].is_zero(kFit) || !toFoot[1].is_zero(kFit)) return {};
        return Station{p + move, normalise(tangent), uv};
      }
      if (!move.is_zero(2 * size_)) return {};
      p += move;
    }
    return {};
  }

  /// The node at `to`, when the cubic from `last` keeps to the intersection.
  std::optional<space_node> nodeAt(const Station& from, const space_node& last, const Station& to,
                                   int sense) const {
    constexpr double kSharpestTurn = 0.3;
    const double turn = angle_between(from.tangent, to.tangent);
    const double chord = distance(from.at, to.at);
    if (turn > kSharpestTurn || sense * dot(to.at - from.at, from.tangent) <= 0) return {};
    // At this speed a cubic follows a circle best.
    const double length = chord / std::pow(std::cos(turn / 4), 2);
    const space_node node{last.t + sense * length, to.at, to.tangent, to.tangent};
    for (const double f : {0.5, 0.25, 0.75}) {
      const ZEQposition p = hermite_point(last, node, f);
      const auto truth = relax(p, from.uv);
      if (!truth || !same_point(truth->at, p, kFit)) return {};
    }
    return node;
  }

  /// Adds nodes from `seed` on, until the branch leaves the box or ends. True when it comes round.
  bool march(const Station& seed, int sense, std::vector<space_node>& nodes) const {
    constexpr std::size_t kMostNodes = 20000;
    Station here = seed;
    double step = size_ / 50;
    while (box_.contains(here.at) && step > kFit) {
      if (nodes.size() > kMostNodes) sys_error(API_NO_CONVERGENCE, "the intersection has no end");
      const ZEQvector ahead = sense * step * here.tangent, toSeed = seed.at - here.at;
      const bool closing = nodes.size() > 2 && sense > 0 && toSeed.len() <= 1.5 * step &&
                           dot(toSeed, ahead) > 0.9 * toSeed.len() * step &&
                           dot(seed.tangent, here.tangent) > 0;
      const std::optional<Station> next = closing ? seed : relax(here.at + ahead, here.uv);
      const auto node = next ? nodeAt(here, nodes.back(), *next, sense) : std::nullopt;
      if (!node) {
        step /= 2;
        continue;
      }
      nodes.push_back(*node);
      if (closing) return true;
      here = *next;
      step = std::min(1.3 * step, size_ / 10);
    }
    return false;
  }

  std::array<const surface*, 2> surfaces_;
  double size_;
  ZEQbox box_;
};

/// A lattice over the box, and points of the bounded surfaces inside it.
std::vector<ZEQposition> startingPoints(const surface& first, const surface& second,
                                        const ZEQbox& box) {
  constexpr int kSteps = 5;
  const std::vector<double> fractions = subdivided(std::array{0.03, 0.96}, kSteps);
  std::vector<ZEQposition> points;
  for (const double a : fractions) {
    for (const double b : fractions) {
      for (const double c : fractions) {
        points.emplace_back(box.x_range().interpolate(a), box.y_range().interpolate(b),
                            box.z_range().interpolate(c));
      }
      for (const surface* sf : {&first, &second}) {
        if (!sf->param_range().finite()) continue;
        const ZEQposition p = sf->eval_position(sf->param_range().interpolate(a, b));
        if (box.contains(p)) points.push_back(p);
      }
    }
  }
  return points;
}

}  // namespace

std::vector<std::unique_ptr<curve>> d3_sf_sf_int(const surface& first, const surface& second,
                                                 const ZEQbox& box) {
  if (box.empty() || !box.finite()) sys_error(API_BAD_ARGUMENT, "an intersection needs a box");
  const Marcher marcher(first, second, box);
  std::vector<std::unique_ptr<curve>> branches;
  for (const ZEQposition& p : startingPoints(first, second, box)) {
    const std::optional<Station> seed = marcher.seedNear(p);
    if (!seed || std::ranges::any_of(branches, [&](const auto& known) {
          return known->test_point(seed->at, {}, ZEQresfit);
        })) {
      continue;
    }
    std::unique_ptr<curve> branch = marcher.trace(*seed);
    if (!branch) continue;
    std::unique_ptr<curve> simple = recognise_curve(*branch, branch->param_range(), 2 * kFit);
    branches.push_back(std::move(simple ? simple : branch));
  }
  return branches;
}
