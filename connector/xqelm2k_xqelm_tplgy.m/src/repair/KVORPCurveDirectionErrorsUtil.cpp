/*
 * Finds pcurves that run against the curve of their edge on a spline surface, and replaces them.
 * The test compares the velocity of the pcurve's image with that of the curve at four places along
 * the edge; a coedge that fails loses its pcurve and has a new one projected, if the curve is fit
 * for that. Edges are repaired in turn, or, when an environment variable asks for it, those with
 * exact curves go to the thread pool and the rest follow serially.
 */
#include "KVORQelmPoolPass.h"
#include "kernel/checks/geometry_check.h"
#include "kernel/edits/tolerant_geometry.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytagUtils.h"
#include "qe_edgetag.h"
#include "qe_standard_repair.h"
#include "toolkit/base/environment.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/base/thread_pool.h"

namespace {

const bool kFixOnPool =
    KVOREnvironment::GetVariable("NQV_ENABLE_PARALLEL_FIXPCURVEDIRECTIONERRORS");

/// A fraction of the edge at which the direction is tested, and the one to use where it has none.
struct Sample {
  double fraction, fallback;
};
constexpr Sample kSamples[] = {{0, 0.01}, {1.0 / 3, 1.0 / 3}, {2.0 / 3, 2.0 / 3}, {1, 0.99}};

ZEQvector imageVelocity(const spline& on, const pcurve_point& at) {
  const auto along = [&](const surface_point& s) { return s.du * at.d1.du + s.dv * at.d1.dv; };
  // This is the chain rule: with du = (1, 0, 0), dv = (0, 2, 0) and a pcurve rate of (3, 1), the
  // image moves at (3, 2, 0). Where the result nearly vanishes, the surface's B-spline is asked
  // instead, if there is one.
  const ZEQvector velocity = along(on.evaluate(at.position, 1));
  return velocity.len() < ZEQresmch && on.sur() ? along(bs3_surface_eval(at.position, on.sur(), 1))
                                                : velocity;
}

/// `poled` says whether the surface has any pole: without one, no parameter is singular.
bool opposesCurve(const COEDGE& coedge, const spline& on, bool poled, const Sample& sample) {
  const EDGE& edge = *coedge.edge();
  const curve& cu = edge.geometry()->equation();
  const pcurve& pc = coedge.geometry()->equation();
  // Where the senses differ, the pcurve runs backwards along the curve: t = 2 on the curve is -2
  // on the pcurve, and the curve's derivative changes sign to match.
  const double sense = coedge.sense() == edge.sense() ? 1 : -1;

  double t = edge.curve_range().interpolate(sample.fraction);
  const ZEQpar_pos uv = pc.eval_position(sense * t);
  const bool atPole = poled && (on.singular_u(uv.u) || on.singular_v(uv.v));
  if (atPole || cu.eval_deriv(t).is_zero(Gk_Def::FuzzReal)) {
    t = edge.curve_range().interpolate(sample.fallback);
  }
  // An open pcurve that does not reach this parameter cannot be judged here, so the sample reports
  // no error.
  if (!pc.periodic() && !pc.param_range().contains(sense * t, Gk_Def::FuzzKnot)) return false;
  // At a kink both derivatives are taken on the side of the edge's middle.
  const evaluate_curve_side side =
      sample.fraction < 0.5 ? evaluate_curve_above : evaluate_curve_below;
  const pcurve_point at = pc.eval(sense * t, sense > 0 ? side : opposite(side));
  // Velocities that are perpendicular or nearly zero also count as opposed, since the product must
  // reach ZEQresmch to pass.
  return dot(imageVelocity(on, at), sense * cu.eval_deriv(t, side)) < ZEQresmch;
}

bool CurveSelfIntersects(const curve& cu) {
  const pushed_option quickCheck("careful_curve_self_int_check", 0);
  // If the check stops on an error, the curve counts as not crossing itself.
  bool crosses = false;
  errorTrap(
      [&] { crosses = d3_cu_check(cu, {check_self_intersects}).contains(check_self_intersects); });
  return crosses;
}

/// When the projection fails, the old pcurve stays.
void RebuildCoedgePCurve(COEDGE* coedge) {
  std::optional<Qe_RepairOptions> options;
  if (option_is_on("new_pcurve")) options.emplace();
  apiBlock([&] {
    // The old pcurve goes first, to make room for the projected one. All three steps share one
    // block, so a failed projection takes back the removal too.
    sg_rm_pcurves_from_entity(coedge);
    DropEdgeCurveSupports(*coedge->edge(), 0);
    sg_add_pcurve_to_coedge(coedge);
  });
}

/// Whether a pcurve projected from the edge's curve can be trusted.
bool isSoundToProject(const EDGE* edge) {
  // Measured apart from the pcurves, which may be the ones at fault.
  const auto onFace = [](const COEDGE* coedge) {
    return calculate_curve_surface_error(coedge) <= ZEQresabs + ZEQresmch;
  };
  return std::ranges::all_of(coedgesOf(*edge), onFace) &&
         !CurveSelfIntersects(edge->geometry()->equation());
}

void repairEdge(EDGE* edge) {
  // Shared by the coedges of the edge: once its curve proves unfit for projection, no later coedge
  // is rebuilt, though the form of its pcurve is still fixed.
  bool mayFix = true;
  for (COEDGE* coedge : coedgesOf(*edge).to_vector()) {
    errorTrap([&] {
      if (!edge->geometry() && !RecomputeEdgeCurveFromFaces(edge)) return;
      if (is_TCOEDGE(coedge) || edge->param_range().length() < ZEQresmch) return;
      stch_fix_coedge_pcurve_form(coedge);
      if (!mayFix || !HasPCurveDirectionError(coedge) || CoedgeCurveOffSurface(coedge)) return;
      mayFix = isSoundToProject(edge);
      if (mayFix) RebuildCoedgePCurve(coedge);
    });
  }
}

void FixPCurveDirectionErrorsSerial(const std::vector<EDGE*>& edges) {
  for (EDGE* edge : edges) repairEdge(edge);
}

}  // namespace

bool HasPCurveDirectionError(const COEDGE* coedge) {
  if (!coedge || !coedge->face() || !coedge->edge() || !coedge->edge()->geometry()) return false;
  const SPLINE* on = as<SPLINE>(coedge->face()->geometry());
  if (!on || !coedge->geometry() || coedge->geometry()->equation().undefined()) return false;
  // Stays false if an error stops the test, so such a coedge is not rebuilt.
  bool opposes = false;
  errorTrap([&] {
    const spline& surf = on->equation();
    const bool poled = !surf.singularities().empty();
    opposes = std::ranges::any_of(
        kSamples, [&](const Sample& sample) { return opposesCurve(*coedge, surf, poled, sample); });
  });
  return opposes;
}

void FixPCurveDirectionErrorsParallel(const std::vector<EDGE*>& edges) {
  std::vector<EDGE*> exact, others;
  // Making a missing curve reads the neighbouring edges, so it is not for the pool.
  for (EDGE* edge : edges)
    (edge->geometry() && HasExactEdgeGeometry(edge) ? exact : others).push_back(edge);
  const auto repairItem = [&](int index) {
    apiBlock([&] { repairEdge(exact[index]); });
    return KVORResult(KVOR_RESULT_SUCCESS);
  };
  KVORQelmPoolPass{.itemCount = static_cast<int>(exact.size()), .runItem = repairItem}.Run();
  FixPCurveDirectionErrorsSerial(others);
}

void FixBodyPCurveDirectionErrors(BODY* body) {
  const std::vector<EDGE*> edges = edgesOf(body);
  // A body with one edge, or a caller on a thread other than number 0, stays serial even when the
  // pool is enabled.
  if (kFixOnPool && edges.size() >= 2 && KVORSingletonThreadPool::GetCurrentThreadID() == 0) {
    FixPCurveDirectionErrorsParallel(edges);
  } else {
    FixPCurveDirectionErrorsSerial(edges);
  }
}
