#include "kernel/queries/gaps.h"

#include <algorithm>

#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/face_domain.h"
#include "kernel/state/api_block.h"
#include "kernel/state/entity_list.h"

namespace {

constexpr int kSamplesPerSpan = 3;
constexpr int kLeastSamples = 12;
constexpr int kWeaveSamples = 5;
/// Gaps below this are not worth a closer look.
constexpr double kNegligible = 0.1 * ZEQresabs;

struct Peak {
  double t = 0, gap = 0;
};

/// Climbs from the highest of three points by parabolas through them.
template <class Gap>
Peak climb(Peak left, Peak top, Peak right, Gap&& gapAt) {
  for (int i = 0; i < 3; ++i) {
    const double a = (top.t - left.t) * (top.gap - right.gap),
                 b = (right.t - top.t) * (top.gap - left.gap);
    if (!(a + b > 0)) break;
    const double t = top.t + (b * (right.t - top.t) - a * (top.t - left.t)) / (2 * (a + b));
    if (std::abs(t - top.t) < 0.01 * (right.t - left.t)) break;
    Peak trial{t, gapAt(t)};
    if (trial.gap > top.gap) std::swap(trial, top);
    (trial.t < top.t ? left : right) = trial;
  }
  return top;
}

/// The largest gap at and between `params`. `gapAt` is told the index of a sample near `t` that has
/// been taken, or its own index when that is the first.
template <class Gap>
Peak largestGap(const std::vector<double>& params, Gap&& gapAt) {
  std::vector<Peak> samples;
  samples.reserve(params.size());
  Peak best;
  for (const double t : params) {
    samples.push_back({t, gapAt(t, samples.size())});
    if (samples.size() == 1 || samples.back().gap > best.gap) best = samples.back();
  }
  const double worthClimbing = std::max(kNegligible, 0.7 * best.gap);
  for (size_t i = 1; i + 1 < samples.size(); ++i) {
    const double gap = samples[i].gap;
    if (gap < worthClimbing || gap < samples[i - 1].gap || gap < samples[i + 1].gap) continue;
    const Peak peak =
        climb(samples[i - 1], samples[i], samples[i + 1], [&](double t) { return gapAt(t, i); });
    if (peak.gap > best.gap) best = peak;
  }
  return best;
}

bool measurable(const COEDGE& coedge) {
  if (!has_curve(coedge.edge()) || !surface_of(coedge)) return false;
  const ZEQinterval range = coedge.param_range();
  return !range.empty() && range.finite();
}

double distanceTo(const surface& surf, const ZEQposition& p, std::optional<ZEQpar_pos> guess = {}) {
  return distance(p, surf.point_perp(p, guess).position);
}

/// Follows the feet from sample to sample, and searches the whole spline only if that went astray.
double gapToSpline(const COEDGE& coedge, const coedge_curve& along,
                   const std::vector<double>& params) {
  const face_chart chart(*coedge.face());
  const surface& surf = chart.surf();
  const pcurve* path = covering_pcurve(coedge);
  std::vector<ZEQpar_pos> feet;
  const Peak peak = largestGap(params, [&](double t, size_t index) {
    const ZEQposition p = along.position(t);
    const ZEQpar_pos start = path           ? path->eval_position(t)
                             : feet.empty() ? surf.param(p)
                                            : feet[std::min(index, feet.size() - 1)];
    const ZEQpar_pos foot = chart.follow(p, start);
    if (index == feet.size()) feet.push_back(foot);
    return distance(p, surf.eval_position(chart.on_surface(foot)));
  });
  if (peak.gap <= ZEQresabs || distanceTo(surf, along.position(peak.t)) > 0.9 * peak.gap)
    return peak.gap;
  return largestGap(params, [&](double t, size_t) { return distanceTo(surf, along.position(t)); })
      .gap;
}

/// The distance from `p` to the curve near the parameter `t`.
double distanceNear(const coedge_curve& along, const ZEQposition& p, double t) {
  double least = distance(p, along.position(t));
  for (int i = 0; i < 6 && least > kNegligible; ++i) {
    ZEQvector derivative;
    const ZEQvector miss = p - along.position(t, derivative);
    least = std::min(least, miss.len());
    const double slide = dot(miss, derivative);
    if (std::abs(slide) <= 0.01 * miss.len() * derivative.len()) break;
    t = along.range().clamp(t + slide / derivative.len_sq());
  }
  return least;
}

double oneWayGap(const curve& from, const ZEQinterval& fromRange, const curve& to,
                 const ZEQinterval& toRange) {
  return largestGap(subdivided(from.spans(fromRange), kSamplesPerSpan, kLeastSamples),
                    [&](double t, size_t) {
                      const ZEQposition p = from.eval_position(t);
                      return distance(p, to.closest_point(p, toRange).position);
                    })
      .gap;
}

}  // namespace

double calculate_coedge_error(const COEDGE* coedge) {
  if (!measurable(required(coedge))) return 0;
  const coedge_curve along(*coedge);
  const surface& surf = *surface_of(*coedge);
  const auto gapAt = [&](double t, size_t = 0) { return distanceTo(surf, along.position(t)); };
  if (is_plane(surf) && is_straight(coedge->edge()->geometry()->equation())) {
    return std::max(gapAt(along.range().start_pt()), gapAt(along.range().end_pt()));
  }
  const std::vector<double> params =
      subdivided(along.spans(along.range()), kSamplesPerSpan, kLeastSamples);
  if (surf.parametric()) return gapToSpline(*coedge, along, params);
  const double gap = largestGap(params, gapAt).gap;
  if (gap <= kNegligible || !is_INTCURVE(coedge->edge()->geometry())) return gap;
  // A fitted curve weaves about its surface, several times a span when its degree is high.
  return std::max(gap, largestGap(subdivided(params, kWeaveSamples, 0), gapAt).gap);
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
  const face_chart chart(*coedge->face());
  const coedge_curve along(*coedge);
  const auto image = [&](double t) {
    return chart.surf().eval_position(chart.on_surface(path.eval_position(t)));
  };
  const std::vector<double> params =
      subdivided(path.spans(along.range()), kSamplesPerSpan, kLeastSamples);
  return largestGap(
             params,
             [&](double t, size_t) {
               // At the ends a pcurve must keep step too, or one that runs backwards would pass.
               if (t == params.front() || t == params.back()) {
                 const ZEQposition p = image(t);
                 const double apart = distance(p, along.position(t));
                 const VERTEX* vertex = t == params.front() ? coedge->start() : coedge->end();
                 return vertex && apart <= 2 * vertex->get_tolerance() ? distanceNear(along, p, t)
                                                                       : apart;
               }
               return distanceNear(along, image(t), t);
             })
      .gap;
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
  return oneWayGap(a, aRange, b, bRange);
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
