/*
 * Converts a body's curves and surfaces to B-splines and adjusts the topology to suit. bspline
 * runs the steps in a fixed order: convert, split periodic faces, remove small edges, mend
 * pcurves, trim faces, and last replace the inexact and the rational surfaces. Each step works on
 * what the one before it left, so they cannot be reordered freely. Most kernel calls run in a
 * block or trap of their own, so a face that fails does not stop the rest.
 */
#include <algorithm>
#include <optional>
#include <vector>

#include "kernel/edits/convert.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/split_edge.h"
#include "kernel/edits/split_face.h"
#include "kernel/edits/tolerant.h"
#include "kernel/edits/trim.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/pcurves.h"
#include "kernel/queries/remembered_gaps.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_bodytagUtils.h"
#include "qe_export_steps.h"
#include "qe_postprocessutil.h"
#include "qe_surfapproxutil.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

namespace {

constexpr double kSimplificationTolerance = 0.0025;
constexpr double kQuinticTolerance = 0.001;

// The result speaks for the simplification alone; the quintic conversion runs either way and
// reports nothing. Wire bodies skip the simplification and so return true.
bool convertToQuintics(Qe_BodyTag& body) {
  bool simplified = true;
  if (!body.isWireBody() && Qe_OptionDoc::EnableSurfaceSimplification.IsOn()) {
    const simplify_options options{
        .simplification_tol = kSimplificationTolerance,
        .do_curve_simplification = !Qe_OptionDoc::EnableCurveSimplification.IsOff()};
    simplified = api_simplify_entity(entityOf(&body), options).ok();
  }
  ConvertSplineFacesToQuinticNub(entityOf(&body), true, kQuinticTolerance);
  return simplified;
}

/// The conversion that the options choose; false when it fails.
bool convertGeometry(Qe_BodyTag& body) {
  // Held in an optional so that the option is pushed only when needed, yet stays in force until
  // the function returns and covers whichever conversion is chosen below.
  std::optional<pushed_option> splinesStayWhole;
  if (!KVOROptionUtils::GetBoolValue(
          KVORInternalOptionManager::GetOption(KVOROptionName::XQelm_SplitPeriodicPreProcess))) {
    splinesStayWhole.emplace("split_periodic_splines", 0);
  }
  // No conversion is wanted here, but it counts as success so that the later steps of bspline
  // still run.
  if (Qe_OptionDoc::ScaleBndBoxCnvrtToSpline.IsOn()) return true;
  if (Qe_OptionDoc::ConicAsNUBS.IsOn()) return convertToQuintics(body);
  return apiBlock([&] { convert_to_spline(entityOf(&body)); }).ok();
}

// Edges that lie off the face's surface become tolerant edges, and their tolerances are then
// computed afresh. An error in the check is trapped, and what it had listed by then is still
// handled.
void tolerizeEdgesOffFace(FACE& face) {
  gap_report report;
  errorTrap([&] { check_edge_error(ENTITY_LIST(edgesOf(&face)), report, gap_action::list); });
  for (EDGE* edge : report.found.to_vector<EDGE>()) {
    TEDGE* tolerant = nullptr;
    api_replace_edge_with_tedge(edge, tolerant);
  }
  apiBlock([&] { update_tolerance(&face); });
}

/// The polynomial is only near the rational surface: the tolerances widen where it leaves an edge
/// further off.
void replaceByPolynomial(FACE& face, spline fitted) {
  // A face without loops is a whole closed surface, and stays.
  if (face.loop() && !face.loop()->start()) return sg_remove_face_from_body(&face);
  KeepGapsCovered(face, [&] {
    // The fit reads the face's present equation and writes into the copy, so the surface is
    // swapped only afterwards. The old pcurves belong to the old surface and are renewed last.
    ApproximateSplineSurface(face.geometry()->equation(), fitted, &face);
    face.set_geometry(make_surface(fitted));
    RenewPCurves(face);
  });
}

/// Cuts each surface down to its face, but keeps it whole where that would leave an edge off it:
/// the face's box is only as wide as the pcurves, which may stray from their edges.
void trimFacesKeepingTheirEdges(BODY& body) {
  if (Qe_OptionDoc::UseSurfaceLimits.IsOn()) return;
  for (FACE* face : facesOf(&body))
    KeepGapsCovered(
        *face, [&] { trim_face(face); }, OpenedGap::Undo);
}

}  // namespace

Qe_BodyTag* Qe_BodyTag::bspline(bool split, bool forceRational) {
  const KVORTaskScope task("PreprocessBsplineConv");
  // The steps measure the same edges' gaps again and again, mostly on geometry that has not
  // changed.
  const remembered_gaps gaps;
  // The same tag is returned whether or not the conversion works, so a caller cannot tell from it
  // that the later steps were skipped.
  if (!convertGeometry(*this)) return this;

  // Splitting creates new edges, so small ones are removed after it.
  if (split) splitPeriodics();
  Qe_PostProcessUtil(this).removeSmallEdges(
      KVOROptionUtils::GetDoubleValue(Qe_OptionDoc::RemoveSmallEdgeTolerance), true);
  // Trimming follows the extent of the pcurves, so they are mended first.
  FixPCurveHullDistances(getDef());
  trimFacesKeepingTheirEdges(*getDef());
  replaceInexactSurf();
  // Rational surfaces survive only when SplineAsRational is on and forceRational is false; despite
  // its name, the flag forces their replacement.
  if (forceRational || !Qe_OptionDoc::SplineAsRational.IsOn())
    apiBlock([&] { replaceRationalSurf(); });
  return this;
}

KVORResult Qe_BodyTag::ConvertAnalyticsToSpline(bool edges, bool faces) {
  const KVORTaskScope task("ConvertAnalyticsToSpline");
  return kvorResultOf(api_convert_to_spline(getDef(), {.do_edges = edges, .do_faces = faces}).ok());
}

void Qe_BodyTag::splitPeriodics() {
  const KVORTaskScope task("PreprocessSplitPeriodic");
  // The option has the last word: with it off, bspline splits nothing here even when asked to.
  if (!Qe_OptionDoc::SplitPeriodicPreProcess.IsOn()) return;
  BODY* body = getDef();
  const bool forY5 = Qe_OptionDoc::PreprocessBodyPreProcessY5.IsOn();

  api_split_periodic_faces(body);
  SplitPeriodicSplineFacesOfBody(body);
  api_split_edges_at_poles(body);
  if (forY5) {
    SplitIntcurveEdgesAtDiscontinuities(body);
    TrimWireEdgeGeometry(body);
  }
  // Edges cut by the splits above are trimmed before pcurves are added, so that the pcurves are
  // made for the shortened edges.
  TrimEdgeGeometryAfterSplit(body);
  AddPCurvesOnSplineFaces(body);
  if (forY5) SplitSkinnedSplineFaces(body);
}

void Qe_BodyTag::replaceRationalSurf() {
  for (FACE* face : facesOf(getDef())) {
    const SPLINE* on = as<SPLINE>(face->geometry());
    // With all weights equal to 1 a surface is already polynomial and needs no replacement.
    if (on && on->equation().exact() && HasNonUnitWeights(on->equation().sur()))
      replaceByPolynomial(*face, on->equation());
  }
}

void Qe_BodyTag::removeScribes(bool allEdges) { RemoveScribeEdges(getDef(), allEdges); }

void AddPCurvesOnSplineFaces(BODY* body) {
  // Existing pcurves are cut to their edges' ranges before the missing ones are added.
  for (const Qe_EdgeTag* edge : tagOf(body)->getEdges()) TrimPCurveToEdgeRange(entityOf(edge));
  for (FACE* face : facesOf(body)) {
    if (is_SPLINE(face->geometry())) apiBlock([&] { sg_add_pcurves_to_entity(face); });
  }
}

void ConvertSplineFacesToQuinticNub(BODY* body, bool repairEdges, double tolerance) {
  api_split_periodic_faces(body);
  api_split_edges_at_poles(body);
  for (FACE* face : facesOf(body)) {
    // Comes after the splits, so that the edges made by them are checked too, and before the
    // conversion of the whole body.
    if (repairEdges && is_SPLINE(face->geometry())) tolerizeEdgesOffFace(*face);
  }
  apiBlock([&] { sg_convert_to_spline_quintic_nub(body, tolerance); });
}
