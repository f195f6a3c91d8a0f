/*
 * Enlarges the spline surface under a face so that it covers the parameter area that the face's
 * edges use. The required box comes from the pcurves of the loops, or from a single point on one
 * pcurve, and extend_surface stretches a copy of the spline, which then becomes the face's
 * geometry. The iterative variant also measures how far the edges lie from the surface and widens
 * the box pass by pass. The variants for a given face go through extendIfSmooth, which can refuse
 * the result.
 */
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/extension.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_postprocessutil.h"
#include "toolkit/base/gk_def.h"

namespace {

constexpr int kMostPasses = 25, kPassesWithoutProgress = 4;
/// What a pass adds on each side, as shares of the box.
constexpr double kGrowthInU = 1.0 / 20, kGrowthInV = 1.0 / 50;
/// How far beyond a point a border moves, as a share of the point's coordinate.
constexpr double kMarginBeyondPoint = 0.01;
constexpr double kSampleFractions[] = {0.005, 0.205, 0.405, 0.605, 0.805, 0.995};

const spline* splineOf(const FACE* face) {
  const SPLINE* surface = face ? as<SPLINE>(face->geometry()) : nullptr;
  return surface ? &surface->equation() : nullptr;
}

const pcurve* pcurveOf(const COEDGE* coedge) {
  return coedge && coedge->geometry() && !coedge->geometry()->equation().undefined()
             ? &coedge->geometry()->equation()
             : nullptr;
}

ZEQpar_box GetCoedgePCurveBox(const COEDGE* coedge) {
  return pcurveOf(coedge) ? pcurveOf(coedge)->bound() : ZEQpar_box();
}

void UnitePCurveBoxesOfLoop(const LOOP& loop, ZEQpar_box& box) {
  for (const COEDGE* coedge : coedgesOf(loop)) box |= GetCoedgePCurveBox(coedge);
}

ZEQpar_box loopBoxOf(const FACE& face) {
  ZEQpar_box box;
  for (const LOOP* loop : loopsOf(face)) UnitePCurveBoxesOfLoop(*loop, box);
  return box;
}

// The pcurves are rebuilt because they refer to the surface that has just been replaced.
void ExtendFaceSurfaceToBox(FACE& face, const ZEQpar_box& box) {
  spline extended = *splineOf(&face);
  errorTrap([&] { extend_surface(extended, box); });
  face.set_geometry(make_surface(extended));
  sg_rm_pcurves_from_entity(&face);
  sg_add_pcurves_to_entity(&face);
}

/// The face keeps its surface when the extension breaks the derivative just above its degree.
void extendIfSmooth(FACE& face, const ZEQpar_box& box) {
  spline extended = *splineOf(&face);
  surface_extension result;
  errorTrap([&] { result = extend_surface(extended, box); });
  // Entry 0 of the info is for u and entry 1 for v. On a cubic, a break of order 4 in either
  // direction makes the face keep what it has.
  const bs3_surface bs = extended.sur();
  if (bs && (result.info[0].break_order == bs3_surface_degree_u(bs) + 1 ||
             result.info[1].break_order == bs3_surface_degree_v(bs) + 1)) {
    return;
  }
  face.set_geometry(make_surface(extended));
}

/// The first sampled distance from the first loop to the surface that exceeds its edge's tolerance.
double EdgeDeviationFromSurface(const FACE& face) {
  constexpr double kFit = ZEQresfit + ZEQresmch;
  if (!face.loop()) return 0;
  const spline& surface = *splineOf(&face);
  for (const COEDGE* coedge : coedgesOf(*face.loop())) {
    const EDGE& edge = *coedge->edge();
    const ZEQinterval range = edge.param_range();
    if (!edge.geometry() || !range.finite() || range.length() <= ZEQresabs) return 0;
    // Edges with less than the fitting tolerance are allowed twice that, so that fitting noise
    // alone does not count as a gap.
    const double tolerance = edge.get_tolerance() < kFit ? 2 * kFit : edge.get_tolerance();
    for (const double fraction : kSampleFractions) {
      const double t = range.interpolate(fraction);
      const ZEQposition point = edge.position_at(t);
      std::optional<ZEQpar_pos> guess;
      // A reversed coedge runs its pcurve against the edge, hence the sign; the point found serves
      // as a first guess for the projection.
      if (const pcurve* path = pcurveOf(coedge))
        guess = path->eval_position(sign_of(coedge->sense()) * t);
      const double gap = distance(point, surface.point_perp(point, guess).position);
      if (gap > tolerance) return gap;
    }
  }
  return 0;
}

void extendUntilEdgesFit(FACE& face) {
  ZEQpar_box box = loopBoxOf(face);
  double previous = 0;
  for (int pass = 0, stable = 0; pass < kMostPasses; ++pass) {
    const double deviation = EdgeDeviationFromSurface(face);
    // `stable` counts repeats over the whole run and is not reset when the deviation changes; the
    // fourth repeat ends the loop.
    if (Gk_Func::equal(previous, deviation, Gk_Def::FuzzPos) && ++stable == kPassesWithoutProgress)
      return;
    if (deviation <= Gk_Def::FuzzPos) return;
    previous = deviation;
    // The shares are of the box as it stands, so growth compounds: a u-length of 10 becomes 11 and
    // then 12.1, a v-length of 10 becomes 10.4 and then 10.816.
    box = {box.u_range().widened(kGrowthInU * box.u_range().length()),
           box.v_range().widened(kGrowthInV * box.v_range().length())};
    ExtendFaceSurfaceToBox(face, box);
  }
}

}  // namespace

void Qe_PostProcessUtil::extendSplineSurf(FACE* face, COEDGE* coedge, double t) {
  if (!splineOf(face) || !pcurveOf(coedge)) return;
  ZEQpar_box box = splineOf(face)->param_range();
  const ZEQpar_pos point = pcurveOf(coedge)->eval_position(t);
  if (box.contains(point)) return;
  for (const int direction : {0, 1}) {
    ZEQinterval& range = box.range(direction);
    // With a range of 0 to 10, a point at 12 moves the upper border to 12.12. A point at 0 gets no
    // margin, so a border moved there ends on it.
    const double at = point[direction], margin = std::abs(kMarginBeyondPoint * at);
    if (at < range.start_pt()) range |= at - margin;
    if (at > range.end_pt()) range |= at + margin;
  }
  extendIfSmooth(*face, box);
}

void Qe_PostProcessUtil::extendSplineSurf(bool iterative) {
  if (!hasBody()) return;
  for (FACE* face : facesOf(entityOf(body_))) {
    if (!splineOf(face)) continue;
    apiBlock([&] {
      iterative ? extendUntilEdgesFit(*face) : ExtendFaceSurfaceToBox(*face, loopBoxOf(*face));
    });
  }
}

void Qe_PostProcessUtil::extendSplineSurf(FACE* face) {
  if (!splineOf(face)) return;
  // Lengths are compared, not positions: a box that is shifted but no longer than the surface's
  // range causes no extension.
  const ZEQpar_box box = loopBoxOf(*face), range = splineOf(face)->param_range();
  const auto longer = [&](int direction) {
    return box.range(direction).length() > range.range(direction).length() + Gk_Def::FuzzKnot;
  };
  if (longer(0) || longer(1)) extendIfSmooth(*face, box);
}
