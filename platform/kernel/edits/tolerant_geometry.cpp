/*
 * Finds and mends faults in the pcurves that tie a tolerant edge's coedges to their faces, and
 * puts the coedges around an edge in angular order. One classifier of a coedge's pcurve serves
 * both the checks and the repair, so an edge counts as mended only when the same test passes
 * again. Replacements are projected afresh from the edge and, outside that repair, shifted by
 * whole periods to where the old pcurve lay. Edits run in API blocks, where a raised error makes
 * the replacement fail.
 */
#include "kernel/edits/tolerant_geometry.h"

#include <algorithm>
#include <numbers>

#include "kernel/edits/surgery.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/containment.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/pcurves.h"
#include "kernel/queries/remembered_gaps.h"
#include "kernel/state/api_block.h"

namespace {

// The result points into the PCURVE that the coedge holds, so callers copy the curve before they
// give the coedge new geometry. An undefined equation counts as no pcurve.
const pcurve* pcurveOf(const COEDGE* coedge) {
  const PCURVE* held = required(coedge).geometry();
  return held && !held->equation().undefined() ? &held->equation() : nullptr;
}

/// Whether the image of the pcurve is nearer to the coedge run backwards than run forwards.
bool runsBackwards(const COEDGE& coedge, const pcurve& path, const surface& on) {
  const ZEQinterval range = coedge.param_range();
  double forwards = 0, backwards = 0;
  // The fractions mirror each other about 0.5, which is left out because it maps to itself and
  // tells nothing of direction. On a closed edge the ends coincide, so 0.25 and 0.75 decide.
  for (const double fraction : {0.0, 0.25, 0.75, 1.0}) {
    const ZEQposition image = on.eval_position(path.eval_position(range.interpolate(fraction)));
    forwards += distance(image, coedge.position_at(range.interpolate(fraction)));
    backwards += distance(image, coedge.position_at(range.interpolate(1 - fraction)));
  }
  // Backwards must win clearly: with forwards at 8, a backwards sum of 3 counts, but 5 does not.
  return backwards < forwards / 2;
}

// Callers use the result as a truth value, so tti_none has to be zero. Plain edges and coedges
// without a curve or surface to compare pass as tti_none. The range is tested before the
// direction, which evaluates the pcurve over the coedge's whole range.
tti_error errorOf(const COEDGE& coedge) {
  const EDGE* edge = coedge.edge();
  const FACE* face = coedge.face();
  if (!is_TEDGE(edge) || !has_curve(edge) || !face || !face->geometry()) return tti_none;
  const pcurve* path = pcurveOf(&coedge);
  if (!path) return tti_no_pcurve;
  const ZEQinterval range = coedge.param_range();
  if (!path->periodic() && !path->param_range().contains(range, ZEQresfit * range.length())) {
    return tti_range;
  }
  if (runsBackwards(coedge, *path, face->geometry()->equation())) return tti_direction;
  // The edge's tolerance and the pcurve's own fit add up: a tolerance of 0.01 and a fitol of
  // 0.002, if above ZEQresfit, allow 0.012.
  const double allowed = edge->get_tolerance() + std::max(ZEQresfit, path->fitol());
  return remembered_pcurve_error(&coedge) > allowed ? tti_gap : tti_none;
}

/// `fitted` moved by whole periods to where `old` is at the middle of the coedge, and so onto
/// the same side of a seam.
pcurve inPeriodOf(pcurve fitted, const pcurve& old, const COEDGE& coedge) {
  const surface& on = old.surf();
  const double middle = coedge.param_range().mid_pt();
  const ZEQpar_vec away = old.eval_position(middle) - fitted.eval_position(middle);
  ZEQpar_vec shift;
  for (const int d : {0, 1}) {
    // With a period of 6 and the old curve 5.8 further on, the shift is 6, not 5.8: the new curve
    // keeps its shape and its place on the surface.
    if (on.closed(d)) shift[d] = nearest_period(0, away[d], on.param_range(d).length());
  }
  return fitted += shift;
}

}  // namespace

tti_error stch_tti_error_in_tedge(const EDGE* edge) {
  for (const COEDGE* coedge : coedgesOf(required(edge))) {
    if (const tti_error error = errorOf(*coedge)) return error;
  }
  return tti_none;
}

// The tolerance is measured first, since widening it may already settle a tti_gap without a new
// pcurve. Success of the block is not enough: the edge is classified again at the end, as a gap
// beyond the tolerable limit leaves the tolerance unchanged.
bool stch_fix_tti(EDGE* edge) {
  const outcome renewed = apiBlock([&] {
    update_edge_tolerance(&required(edge));
    bool renewed = false;
    for (COEDGE* coedge : coedgesOf(*edge)) {
      if (!errorOf(*coedge)) continue;
      renew_pcurve(*coedge);
      renewed = true;
    }
    // The gap is taken where the pcurves put the edge, so new ones may need another tolerance.
    if (renewed) update_edge_tolerance(edge);
  });
  return renewed.ok() && !stch_tti_error_present_in_tedge(edge);
}

bool stch_check_and_fix_tedges_in_entity(ENTITY* entity) {
  bool sound = true;
  for (EDGE* edge : edgesOf(entity)) {
    // A failed repair does not stop the loop, so the remaining edges still get theirs.
    if (stch_tti_error_present_in_tedge(edge) && !stch_fix_tti(edge)) sound = false;
  }
  return sound;
}

bool tm_check_tedge_tcoedge_bad_geom(const COEDGE* coedge) { return coedge && errorOf(*coedge); }

outcome api_simplify_pcurve(COEDGE* coedge, double tol) {
  return apiBlock([&] {
    const pcurve old = required(pcurveOf(coedge), API_BAD_GEOMETRY);
    const pcurve fitted = project_coedge(coedge, tol);
    // Only a strictly smaller count is accepted: a fit with 12 in place of 12 fails, one with 11
    // replaces the old.
    if (fitted.undefined() || fitted.cur()->get_cur().count() >= old.cur()->get_cur().count()) {
      sys_error(API_FAILED, "the pcurve is as simple as it can be");
    }
    coedge->set_geometry(new PCURVE(inPeriodOf(fitted, old, *coedge)));
  });
}

void check_hull_curve_enclosure(COEDGE* coedge) {
  const pcurve* path = pcurveOf(coedge);
  if (!path || !coedge->edge() || !has_curve(coedge->edge())) return;
  const double slack = coedge->edge()->get_tolerance();
  const double before = calculate_pcurve_error(coedge);
  // Only the error beyond the edge's tolerance counts: an error of 0.05 with a tolerance of 0.01
  // leaves 0.04, which a fitol of 0.02 does not explain.
  if (before - slack <= std::max(path->fitol(), ZEQresabs)) return;

  // Only the shape can make the pcurve follow its edge; where a fresh projection does no better,
  // the old one stays as it was, and the checks still see its error.
  const pcurve old = *path;
  const double asked = std::min(ZEQresfit, reach_of(*coedge->edge()));
  apiBlock([&] {
    const pcurve fitted = project_coedge(coedge, asked);
    if (fitted.undefined()) sys_error(API_NO_CONVERGENCE, "the edge cannot be projected afresh");
    const pcurve placed = inPeriodOf(fitted, old, *coedge);
    PCURVE* refit = new PCURVE(placed);
    // The new pcurve must be on the coedge before the error is measured, because the measurement
    // takes only the coedge.
    coedge->set_geometry(refit);
    const double after = calculate_pcurve_error(coedge);
    // Written as a negation so that a NaN error is refused too.
    if (!(after < before)) sys_error(API_FAILED, "a fresh projection is no closer to the edge");
    // The fitol grows to cover what the tolerance does not: an error of 0.04 with a slack of 0.01
    // gives at least 0.03, so a repeated call finds nothing to do.
    refit->set_def(
        pcurve(placed.make_bs2(), std::max(placed.fitol(), after - slack), placed.surf()));
  });
}

// Returns true only when a new pcurve was put in place and brought the edge strictly nearer its
// face.
bool renew_stray_pcurve(COEDGE* coedge) {
  const pcurve* path = pcurveOf(coedge);
  if (!path || !coedge->edge() || !has_curve(coedge->edge())) return false;
  // A pcurve strays when it alone makes the gap: the curve lies far nearer the surface.
  constexpr double kStrayShare = 2;
  const double before = remembered_coedge_error(coedge);
  // With a coedge error of 0.5, a curve 0.25 or more from the surface shares the blame and the
  // pcurve stays; at 0.1 the pcurve alone is at fault.
  if (before <= ZEQresabs ||
      calculate_curve_surface_error(coedge, before / kStrayShare) * kStrayShare >= before) {
    return false;
  }
  const pcurve old = *path;
  const double asked = std::min(ZEQresfit, reach_of(*coedge->edge()));
  return apiBlock([&] {
           const pcurve fitted = project_coedge(coedge, asked);
           if (fitted.undefined()) {
             sys_error(API_NO_CONVERGENCE, "the edge cannot be projected afresh");
           }
           coedge->set_geometry(new PCURVE(inPeriodOf(fitted, old, *coedge)));
           if (!(remembered_coedge_error(coedge) < before)) {
             sys_error(API_FAILED, "a fresh projection puts the edge no nearer its face");
           }
         })
      .ok();
}

// Makes the form flag of the 2D curve agree with whether its ends meet in parameter space.
void stch_fix_coedge_pcurve_form(COEDGE* coedge) {
  const pcurve* path = pcurveOf(coedge);
  if (!path) return;
  const ZEQinterval range = path->param_range();
  const ZEQpar_pos start = path->eval_position(range.start_pt());
  const ZEQpar_pos end = path->eval_position(range.end_pt());
  const bool meets = (end - start).len() <= ZEQresabs;
  // A periodic pcurve once around a cylinder ends a full period from its start in parameters, yet
  // at the same point in space; such a curve keeps its form.
  const bool goesRound = path->periodic() && same_point(path->surf().eval_position(start),
                                                        path->surf().eval_position(end), ZEQresfit);
  if (goesRound || meets == bs2_curve_closed(path->cur())) return;
  bs2_curve bs = path->make_bs2();
  bs->get_cur().setForm(meets ? bspline::Form::Closed : bspline::Form::Open);
  coedge->set_geometry(new PCURVE(pcurve(bs, path->fitol(), path->surf())));
}

void sort_coedges(EDGE* edge) {
  // Two coedges have only one cyclic order, so there is nothing to sort below three.
  if (coedgesOf(required(edge)).count() < 3 || !has_curve(edge)) return;
  std::vector<COEDGE*> ring = coedgesOf(*edge).to_vector();
  if (!std::ranges::all_of(ring, [](COEDGE* c) { return c->face() && c->face()->geometry(); })) {
    return;
  }
  const double middle = edge->param_range().mid_pt();
  const ZEQposition point = edge->position_at(middle);
  // Angles are measured about the edge's direction at its middle, starting from the first coedge's
  // face.
  const ZEQvector x = into_face(ring.front(), point), y = cross(edge->direction_at(middle), x);
  // The first coedge stays in front as the zero of the angles, and coedges at equal angles keep
  // their order.
  std::stable_sort(ring.begin() + 1, ring.end(), [&](const COEDGE* a, const COEDGE* b) {
    const auto angle = [&](const COEDGE* coedge) {
      const ZEQvector inward = into_face(coedge, point);
      // atan2 gives negative angles for half the turn; wrapped, a face at -90 degrees becomes 270
      // and sorts after one at 90.
      return wrap_period(std::atan2(dot(inward, y), dot(inward, x)), 0, 2 * std::numbers::pi);
    };
    return angle(a) < angle(b);
  });
  set_partner_ring(*edge, ring);
}
