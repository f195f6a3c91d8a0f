/*
 * Projects edges onto the surfaces of their faces and attaches the results to coedges as pcurves.
 * On a periodic surface the same curve has an image in every period, so project_coedge picks one
 * from the previous coedge's pcurve, else the next one's, else the loop traced as a whole.
 * Functions that add or remove pcurves change the model; project_coedge only reads it.
 */
#include "kernel/queries/pcurves.h"

#include "kernel/geometry/projection.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/face_domain.h"
#include "kernel/state/api_block.h"

namespace {

/// Where the pcurve of a neighbour meets the coedge at `vertex`; nothing at a pole, where pcurves
/// do not meet.
std::optional<ZEQpar_pos> meetingPoint(const face_chart& chart, const COEDGE* neighbour,
                                       const VERTEX* vertex, bool atItsEnd) {
  if (!neighbour || !has_curve(neighbour->edge()) || !vertex || !vertex->geometry()) return {};
  if (chart.pole_at(vertex->position(), std::max(ZEQresfit, vertex->get_tolerance()))) return {};
  const pcurve* path = covering_pcurve(*neighbour);
  if (!path) return {};
  const ZEQinterval range = neighbour->param_range();
  return path->eval_position(atItsEnd ? range.end_pt() : range.start_pt());
}

/// Where the coedge starts when its whole loop is unrolled; nothing while the loop is half built.
std::optional<ZEQpar_pos> startInLoop(const face_chart& chart, const COEDGE& coedge) {
  boundary_loop loop;
  // Tracing may raise an error, which the trap turns into an empty result so that the projection
  // can go ahead without a start.
  if (!errorTrap([&] { loop = trace_loop(chart, *coedge.loop()); }).ok()) return {};
  const boundary_arc* first = nullptr;
  for (const boundary_arc& arc : loop.arcs) {
    // Several arcs may belong to one coedge; the one with the lowest parameter holds its start.
    if (arc.coedge == &coedge && (!first || arc.nodes.front().t < first->nodes.front().t))
      first = &arc;
  }
  if (!first) return {};
  ZEQpar_pos start = first->nodes.front().uv;
  for (const int d : {0, 1}) {
    if (chart.period(d) == 0) continue;
    const double middle = loop.box.mid()[d];
    // Shifts the loop by whole periods until its middle lies nearest the middle of the range. With
    // a range of 0 to 360 and a loop centred on 400, the shift is -360, and a start at 390 becomes
    // 30. The small excess over 0.5 breaks the tie for a loop centred on the seam.
    start[d] += nearest_period(middle, chart.range().range(d).interpolate(0.5 + ZEQresabs),
                               chart.period(d)) -
                middle;
  }
  return start;
}

pcurve project(const COEDGE& coedge, double tol, std::optional<ZEQpar_pos> start = {}) {
  const curve& own = coedge.edge()->geometry()->equation();
  if (coedge.sense() == coedge.edge()->sense()) {
    return project_curve(own, coedge.param_range(), *surface_of(coedge), tol, start);
  }
  // The negated copy makes the pcurve run the coedge's way and leaves the edge's own curve as it
  // is.
  return project_curve(own.make_copy()->negate(), coedge.param_range(), *surface_of(coedge), tol,
                       start);
}

bool wantsPcurve(const COEDGE& coedge) {
  return !coedge.geometry() && has_curve(coedge.edge()) && surface_of(coedge);
}

}  // namespace

pcurve project_coedge(const COEDGE* coedge, double tol) {
  if (!has_curve(required(coedge).edge()) || !surface_of(*coedge)) return {};
  const face_chart chart(*coedge->face());
  if (chart.period(0) == 0 && chart.period(1) == 0) return project(*coedge, tol);

  // A coedge that is alone in its loop has only itself as neighbour, which can tell nothing.
  if (coedge->previous() != coedge) {
    if (const auto start = meetingPoint(chart, coedge->previous(), coedge->start(), true)) {
      return project(*coedge, tol, start);
    }
    if (const auto end = meetingPoint(chart, coedge->next(), coedge->end(), false)) {
      pcurve path = project(*coedge, tol);
      if (path.undefined()) return path;
      // Only the far end is known here, so the path is projected freely and then moved as a whole:
      // with period 360, an end at 10 that must meet 370 moves by 360.
      const ZEQpar_pos own = path.eval_position(coedge->param_range().end_pt());
      return path += chart.nearest(own, *end) - own;
    }
  }
  return project(*coedge, tol, startInLoop(chart, *coedge));
}

void sg_add_pcurve_to_coedge(COEDGE* coedge, double tol) {
  if (!wantsPcurve(required(coedge))) return;
  const pcurve path = project_coedge(coedge, tol);
  if (path.undefined())
    sys_error(API_NO_CONVERGENCE, "the edge cannot be projected onto its face", {coedge});
  coedge->set_geometry(new PCURVE(path));
}

void sg_add_pcurves_to_entity(ENTITY* entity, bool onAnalytic) {
  for (COEDGE* coedge : coedgesOf(&required(entity))) {
    if (!wantsPcurve(*coedge)) continue;
    // Each pcurve added here can guide the neighbours that come later in the walk.
    if (onAnalytic || isa<TCOEDGE>(coedge) || surface_of(*coedge)->parametric())
      sg_add_pcurve_to_coedge(coedge);
  }
}

void sg_rm_pcurves_from_entity(ENTITY* entity) {
  for (COEDGE* coedge : coedgesOf(&required(entity))) {
    if (coedge->geometry()) coedge->set_geometry(nullptr);
  }
}
