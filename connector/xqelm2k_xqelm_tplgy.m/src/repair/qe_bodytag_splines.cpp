/*
 * Brings spline faces and their pcurves into simpler forms: closed faces are split in two
 * directions, procedural surfaces become B-splines, and pcurves are trimmed to their edges. A
 * split is made only if CheckSplitParameter finds that it would leave no tiny edge. Most kernel
 * edits run in small blocks of their own, so that one failure does not stop the remaining faces or
 * coedges.
 */
#include <algorithm>

#include "kernel/edits/convert.h"
#include "kernel/edits/split_face.h"
#include "kernel/files/save_restore.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_bodytagUtils.h"
#include "qe_coedgetag.h"
#include "qe_export_steps.h"
#include "qe_surfapproxutil.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/qelm/option_doc.h"

namespace {

constexpr double kOnLine = 1e-6;
/// A vertex nearer than this to a split, but not on it, would leave a tiny edge.
constexpr double kTinyGap = 1e-4;
// Caps the fit tolerance asked of the B-spline form, however loose the procedural surface's own
// is.
constexpr double kLoosestFit = 0.1;
/// The pcurves of an older file do not fit the B-spline forms of its procedural surfaces.
constexpr int kFirstVersionWithSoundPCurves = 1600;

double distanceTo(const curve& line, const ZEQposition& p) {
  return distance(p, line.point_perp(p).position);
}

bool PointNearGeometry(const curve& line, const ZEQposition& p) {
  return distanceTo(line, p) < kOnLine;
}

// Tests the two ends and the middle: an arc that only has its ends on the line does not run along
// it. A vertex without a point counts as on the line, a missing vertex does not.
bool runsAlong(const EDGE& edge, const curve& line) {
  const auto onLine = [&](const VERTEX* vertex) {
    return vertex && (!vertex->geometry() || PointNearGeometry(line, vertex->position()));
  };
  return onLine(edge.start()) && onLine(edge.end()) && edge.geometry() &&
         PointNearGeometry(line, edge.mid_pos());
}

// Looks at start vertices only, since in a closed loop the end of one coedge is the start of the
// next. A gap of 5e-5 forbids the split and one of 2e-4 does not; a vertex on the line forbids it
// only if its edge runs along the line.
bool forbidsSplit(const COEDGE* coedge, const curve& line) {
  if (!coedge->start() || !coedge->start()->geometry()) return false;
  const double gap = distanceTo(line, coedge->start()->position());
  return gap < kOnLine ? runsAlong(*coedge->edge(), line) : gap > kOnLine && gap < kTinyGap;
}

void trimPCurve(COEDGE& coedge, const ZEQinterval& edgeRange) {
  pcurve equation = coedge.geometry()->equation();
  if (equation.undefined()) return coedge.set_geometry(nullptr);

  // A pcurve runs with its coedge, so for a reversed coedge the edge range [2, 5] is wanted as
  // [-5, -2]. A pcurve that does not cover this is dropped, except on a tolerant coedge; a longer
  // one is trimmed.
  const ZEQinterval wanted = edgeRange * sign_of(coedge.sense()), has = equation.param_range();
  if (!has.contains(wanted, Gk_Def::FuzzKnot)) {
    if (!is_TCOEDGE(&coedge)) coedge.set_geometry(nullptr);
  } else if (!wanted.contains(has, Gk_Def::FuzzKnot) && equation.trim(wanted)) {
    coedge.set_geometry(new PCURVE(equation));
  }
}

/// The B-spline form of a procedural surface is only near it: the tolerances widen where it leaves
/// an edge further off.
void replaceSurfaceByBSpline(FACE* face, const spline& old) {
  KeepGapsCovered(*face, [&] {
    bs3_surface form = nullptr;
    apiBlock([&] { form = old.sur(std::min(old.fitol(), kLoosestFit)); });
    const bool rational = HasNonUnitWeights(form);

    // Approximation also serves where the kernel gave no form, or a rational one that the option
    // does not allow.
    if (!form || (rational && !Qe_OptionDoc::SplineAsRational.IsOn())) {
      spline rebuilt = old;
      ApproximateSplineSurface(old, rebuilt, face);
      face->set_geometry(make_surface(rebuilt));
    } else {
      spline exact(bs3_surface_copy(form));
      // Negated so that the new surface faces the same way as the old one.
      if (old.left_handed_uv()) exact.negate();
      face->set_geometry(make_surface(exact));
      if (old.kind() == VBL_SURF_id) api_spline_resurface(face);
    }
    if (rational || get_restore_version_number() < kFirstVersionWithSoundPCurves)
      apiBlock([&] { RenewPCurves(*face); });
  });
}

}  // namespace

bool CheckSplitParameter(FACE* face, double t, bool alongU) {
  if (!face || !face->geometry()) return false;
  if (!Qe_OptionDoc::ChkForSmallEdges.IsOn()) return true;
  const surface& on = face->geometry()->equation();
  // A split at u = t runs in v, so it follows the v line at that u.
  const std::unique_ptr<curve> line = alongU ? on.v_param_line(t) : on.u_param_line(t);
  return !line || std::ranges::none_of(coedgesOf(face), [&](const COEDGE* coedge) {
    return forbidsSplit(coedge, *line);
  });
}

void SplitPeriodicSplineFace(FACE* face, bool inU) {
  const int direction = inU ? 0 : 1;
  if (!face || !is_SPLINE(face->geometry()) || !face->geometry()->equation().closed(direction))
    return;
  const ZEQinterval range = face->geometry()->equation().param_range(direction);
  // For a range of [0, 4] the splits are at 2 and at the seam, 4. The range is read before the
  // first split changes the face.
  for (double t : {range.mid_pt(), range.end_pt()}) {
    apiBlock([&] {
      if (CheckSplitParameter(face, t, inU))
        sg_split_face_at_parameter(face, inU ? split_at_u : split_at_v, t);
    });
  }
}

void SplitPeriodicSplineFacesOfBody(BODY* body) {
  for (bool inU : {true, false}) {
    // The faces are gathered again for the second direction, so that pieces made by the first are
    // split too.
    for (FACE* face : facesOf(body)) SplitPeriodicSplineFace(face, inU);
  }
}

void TrimPCurveToEdgeRange(EDGE* edge) {
  ZEQinterval range;
  if (!edge || !apiBlock([&] { range = edge->param_range(); }).ok()) return;
  for (COEDGE* coedge : coedgesOf(*edge)) {
    if (coedge->geometry()) apiBlock([&] { trimPCurve(*coedge, range); });
  }
}

bool HasNonUnitWeights(const bs3_surf_def* bs) {
  if (!bs || !bs->get_sur().rational()) return false;
  for (int i = 0; i < bs3_surface_ncu(bs); ++i) {
    for (int j = 0; j < bs3_surface_ncv(bs); ++j) {
      // A surface may be marked rational with all its weights at 1; it then counts as not
      // rational.
      if (!Gk_Func::equal(bs->get_sur().weight(i, j), 1, Gk_Def::FuzzReal)) return true;
    }
  }
  return false;
}

void Qe_BodyTag::replaceInexactSurf() {
  for (FACE* face : facesOf(getDef())) {
    const SPLINE* entity = as<SPLINE>(face->geometry());
    // The spline is passed as a copy, because the face's own surface is replaced while the old one
    // is still being read.
    if (entity && !entity->equation().exact())
      replaceSurfaceByBSpline(face, spline(entity->equation()));
  }
}

void FixPCurveHullDistances(BODY* body) {
  for (FACE* face : facesOf(body)) {
    const SURFACE* on = face->geometry();
    if (!on || !(on->equation().periodic_u() || on->equation().periodic_v())) continue;
    for (COEDGE* coedge : coedgesOf(face)) apiBlock([&] { tagOf(coedge)->fixHullDistance(); });
  }
}
