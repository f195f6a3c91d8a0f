/*
 * Measures how far an edge's curve, a coedge's pcurve or a vertex strays from the geometry it
 * should meet, and picks out the edges whose gap exceeds their tolerance. The coedge, pcurve and
 * curve measures share one path: a footing object pairs a point with its counterpart, and a peak
 * search runs over parameters subdivided from the curves' spans. Simple analytic pairs skip that
 * search, and fitted curves get a second, finer pass. The edge measure takes the worst of its
 * coedges. Geometry that is missing or without a finite range counts as a gap of 0, so 0 does not
 * prove a fit.
 */
#include "kernel/queries/gaps.h"

#include <algorithm>
#include <array>
#include <limits>

#include "kernel/geometry/analytic_curves.h"
#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/curve_footings.h"
#include "kernel/queries/face_footing.h"
#include "kernel/queries/peak_search.h"
#include "kernel/state/api_block.h"
#include "kernel/state/entity_list.h"

namespace {

using gap_search::CurveFooting;
using gap_search::FaceFooting;
using gap_search::kNegligible;
using gap_search::PcurveFooting;
using gap_search::PeakSearch;

constexpr int kSamplesPerSpan = 3;
constexpr int kLeastSamples = 12;
constexpr int kWeaveSamples = 5;

// The callers take false as a gap of 0. Checking the curve, the surface and the range here lets
// them build a coedge_curve and its footing without further tests.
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
  // The cross product of two unit vectors is the sine of their angle, so this is the drift over
  // `reach`: 0.001 radians over 50 gives about 0.05. Opposite directions pass as well as equal
  // ones.
  const auto tilt = [](const ZEQunit_vector& a, const ZEQunit_vector& b, double reach) {
    return cross(a, b).len() * reach <= kNegligible;
  };
  if (is_straight(along)) {
    if (!is_cone(surf)) return false;
    const auto& tube = static_cast<const cone&>(surf);
    // On a cone that is not a cylinder, a line parallel to the axis changes its distance as the
    // radius changes, so it must go through the search. The reach is the line's true length, its
    // parameter length times its scale.
    return tube.cylinder() &&
           tilt(static_cast<const straight&>(along).direction, tube.base.normal,
                range.length() * std::abs(static_cast<const straight&>(along).param_scale));
  }
  if (!is_ellipse(along)) return false;
  const auto& rim = static_cast<const ellipse&>(along);
  if (!rim.circular()) return false;
  const double radius = rim.major_axis.len();
  const auto roundAxis = [&](const ZEQposition& centre, const ZEQunit_vector& axis) {
    // The cross product with the unit axis leaves only the centre's offset square to the axis, so
    // the circle may sit at any height along it.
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
      // Every line through a sphere's centre is an axis of it, so no tilt is tested: the circle's
      // own axis need only pass through that centre.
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

// With a finite `enough`, a result at or above it says only that the gap reaches that level, since
// refinement is then skipped; a result below it is the full measure. `byPcurve` lets the footing
// go by the pcurve, which also rules out the analytic shortcut.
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
  // Refinement is spent only on an INTCURVE against a surface that is not parametric, and only
  // while the gap is neither negligible nor already enough.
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
  // Sorting must come first, because unique drops only neighbouring equals. Breaks 0, 0.5, 1 and
  // 0, 0.25, 1 merge into 0, 0.25, 0.5, 1.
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
    // An edge without a curve has no end point to compare, so the vertex is measured against the
    // surfaces of its coedges instead.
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
  // From within the edge: its curve may break apart just at an end.
  const bool reversed = edge->sense() == REVERSED;
  // A reversed edge at t lies at -t on its curve, so the inward side flips too: for a range of 2
  // to 5, the start is evaluated at -2 from below, where the edge's interior lies.
  const auto gapAt = [&](double t, evaluate_curve_side inward) {
    return distance(vertex->position(),
                    edge->geometry()->equation().evaluate(reversed ? -t : t, {},
                                                          reversed ? opposite(inward) : inward));
  };
  // A closed edge has the vertex at both ends, so both are measured and the larger counts. A
  // vertex at neither end gives 0.
  return std::max(edge->start() == vertex ? gapAt(range.start_pt(), evaluate_curve_above) : 0,
                  edge->end() == vertex ? gapAt(range.end_pt(), evaluate_curve_below) : 0);
}

// The measure runs one way, from points of `a` to `b` within `bRange`, so swapping the curves may
// change the result. Unlike the coedge measures, an empty or infinite range is an error here, not
// a gap of 0.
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
        // An edge's own tolerance excuses its gap: with `tol` 0.01 and an edge tolerance of 0.05,
        // an error of 0.03 is not added. `needing` is added to without being cleared first.
        if (calculate_edge_error(edge) > std::max(tol, edge->get_tolerance())) needing.add(edge);
      }
    }
  });
}
