/*
 * Prepares a body for export by changing it in place. It first drops faces without geometry, then
 * runs the one recipe that the options choose, and at last turns leftover surfaces into B-splines
 * and, for some recipes, trims spline surfaces to their faces. The recipes draw on shared steps
 * that clean up edges, faces and knots. Where a step here gives a face another surface, it renews
 * the pcurves in the same go, because they are written in the parameters of the old one.
 */
#include <cmath>
#include <optional>

#include "KVORPreprocessQelmUtils.h"
#include "kernel/edits/clean.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/slivers.h"
#include "kernel/edits/trim.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/measure.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_export_steps.h"
#include "qe_facetag.h"
#include "qe_postprocessutil.h"
#include "qe_surfacetag.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/option_doc.h"

namespace {

using Options = Qe_OptionDoc;

bool isOn(const char* path) {
  return KVOROptionUtils::GetBoolValue(KVORInternalOptionManager::GetOption(path));
}
double valueOf(const KVOROption& option) { return KVOROptionUtils::GetDoubleValue(option); }

struct SplineConversion {
  bool curves;
  bool surfaces;
};

SplineConversion ProcessSplineConversionOptions() {
  // The combined option turns on both kinds, whatever the two separate ones say.
  const bool both = Options::ConvertAnalyticalSurfacesAndCurvesToSpline.IsOn();
  return {both || Options::ConvertAnalyticalCurvesToSpline.IsOn(),
          both || Options::ConvertAnalyticalSurfacesToSpline.IsOn()};
}

/// The number of distinct knots in a direction.
int GetUniqueKnots(const bs3_surf_def& net, int direction) {
  std::vector<double> knots = net.get_sur().knots(direction).values();
  // Neighbours that agree count once, multiplicities included: 0, 0, 0, 0, 1, 2, 2, 2, 2 has nine
  // values, six of them repeats, and gives 3.
  const auto repeats = std::ranges::unique(
      knots, [](double a, double b) { return Gk_Func::equal(a, b, Gk_Def::FuzzKnot); });
  return static_cast<int>(knots.size() - repeats.size());
}

/// Stretches a parameter whose many knots are crowded into a tiny range to one unit for each span.
bool spreadCrowdedKnots(spline& on, int direction) {
  constexpr double kTinyRange = 0.001;
  constexpr int kManyKnots = 25;
  const double length = on.param_range(direction).length();
  if (!(length > 0 && length < kTinyRange) || !on.sur()) return false;
  const int knots = GetUniqueKnots(*on.sur(), direction);
  // With 40 distinct knots the range becomes 0 to 39, one unit for each of the 39 spans. An error
  // while stretching gives false.
  return knots > kManyKnots &&
         errorTrap([&] { on.reparam(direction, ZEQinterval(0, knots - 1)); }).ok();
}

void ReparametrizeBadFaces(BODY* body) {
  for (FACE* face : facesOf(body)) {
    const SPLINE* geometry = as<SPLINE>(face->geometry());
    if (!geometry) continue;
    // The changes go to a copy of the equation, so the face stays as it was until the block below.
    spline on = geometry->equation();
    // Both directions are handled before the test; joining the calls with || would skip v once u
    // had been spread.
    const bool spreadU = spreadCrowdedKnots(on, 0);
    const bool spreadV = spreadCrowdedKnots(on, 1);
    if (!spreadU && !spreadV) continue;
    // One block: the old pcurves do not hold on the new surface.
    apiBlock([&] {
      face->set_geometry(make_surface(on));
      RenewPCurves(*face);
    });
  }
}

/// An offset takes its normal from its progenitor, which need not be that of its own parameters.
bool opposesItsBSpline(const SURFACE* geometry) {
  const SPLINE* on = as<SPLINE>(geometry);
  return on && on->equation().kind() == off_spl_sur_id &&
         on->equation().reversed() != on->equation().left_handed_uv();
}

/// A face keeps its surface and its pcurves when no B-spline can be made. The B-spline is only near
/// the surface, and the tolerances widen where it leaves an edge further off.
void SplineConvertTranzelUnsupportedSurfaces(BODY* body) {
  for (FACE* face : facesOf(body)) {
    if (!face->geometry() || tagOf(face->geometry())->typeId() != Gk_SurfaceType3::None) continue;
    KeepGapsCovered(*face, [&] {
      // Without a net the face is left before anything on it has changed.
      bs3_surface_ptr net = tagOf(face)->getSurface()->bspline_bs3(tagOf(face)->getSpan());
      if (!net) return;
      spline fitted(net.release());
      // The normal must stay where it was, or the face would turn inside out, so the B-spline is
      // flipped where its own normal runs the other way.
      if (opposesItsBSpline(face->geometry())) fitted.negate();
      face->set_geometry(make_surface(fitted));
      RenewPCurves(*face);
    });
  }
}

/// A face keeps its whole surface where the part that its box keeps would leave an edge off it: the
/// box is only as wide as the pcurves, which may stray from their edges.
void TrimSplineSurfacesToFaceLimits(BODY* body) {
  for (FACE* face : facesOf(body)) {
    const SPLINE* on = as<SPLINE>(face->geometry());
    // Splines that are not exact and those closed in u or v are left whole.
    if (!on || !on->equation().exact() || on->equation().closed_u() || on->equation().closed_v())
      continue;
    KeepGapsCovered(
        *face,
        [&] {
          // The trim goes by the box of the pcurves, so these must be fresh before it. The trimmed
          // surface then needs new ones again.
          RenewPCurves(*face);
          trim_face(face);
          RenewPCurves(*face);
        },
        OpenedGap::Undo);
  }
}

void giveBodyTheLabelOfItsOnlyFace(BODY* body) {
  const std::vector<FACE*> faces = facesOf(body);
  // A body that has a label keeps it; a missing label and an empty one are treated alike.
  if (faces.size() != 1 || !Qe_AttribTransfer::getLabel(body).value_or("").empty()) return;
  const KVORString label = Qe_AttribTransfer::getLabel(faces[0]).value_or("");
  if (!label.empty()) Qe_AttribTransfer::setLabel(body, label);
}

bool CleanBody(BODY* body) {
  return apiBlock([&] { return api_clean_body(body); }).ok();
}

/// Removes the faces that one coedge bounds and that have no area, unless the body has one face.
void removeEmptyOneCoedgeFaces(BODY* body) {
  constexpr double kAreaAccuracy = 0.001;
  // The faces are gathered up front, so removing one does not disturb the loop.
  const std::vector<FACE*> faces = facesOf(body);
  if (faces.size() <= 1) return;
  for (FACE* face : faces) {
    if (loopsOf(*face).count() != 1 || coedgesOf(*face->loop()).count() != 1) continue;
    apiBlock([&] {
      // The size of the area matters and not its sign, hence the absolute value.
      if (std::abs(ent_area_prop(face, kAreaAccuracy)) < ZEQresnor) sg_remove_face_from_body(face);
    });
  }
}

void removeShortEdges(BODY* body) {
  double tolerance = valueOf(Options::RemoveSmallEdgeTolerance);
  // The smaller of the configured tolerance and the one worked out from the body applies. If
  // working it out fails, the configured one stands.
  errorTrap([&] { tolerance = std::min(tolerance, determine_sliver_tolerance(body)); });
  ENTITY_LIST left;
  api_detect_short_edges(body, left, tolerance, detect_and_remove);
}

}  // namespace

void KVORPreprocessQelmUtils::PreProcessBody(Qe_BodyTag* body) {
  if (!body) return;
  RemoveFacesWithNoGeometry(entityOf(body), kFaceWithoutGeometryWarning);

  // A conversion to splines trims the surfaces itself.
  const bool unconverted = !Options::ConvertSpline.IsOn();
  const struct System {
    bool chosen;
    void (*prepare)(Qe_BodyTag&);
    bool trimsSurfaces;
  } systems[] = {
      {Options::PreprocessBodyPreProcessY4.IsOn(), PreProcessBodyY4, false},
      {Options::PreprocessBodyPreProcessY5.IsOn(), PreProcessBodyY5, false},
      {Options::PreprocessBodyPreProcessStep.IsOn(), PreProcessBodyStep, true},
      {Options::PreprocessBodyPreProcessVda.IsOn(), PreProcessBodyVda, false},
      {Options::PreprocessBodyPreProcessIges.IsOn(), PreProcessBodyIges, unconverted},
      {Options::PreprocessBodyPreProcessGeneric.IsOn(), PreProcessBodyGeneric, true},
      {true, PreProcessBodyDefault, unconverted},
  };
  // The first chosen row wins, so the order of the table is the priority: with the Step and Iges
  // options both on, the Step recipe runs. The last row is chosen unconditionally, so the search
  // cannot come up empty.
  const System& system = *std::ranges::find_if(systems, &System::chosen);
  system.prepare(*body);

  // This follows the recipe, so it also sees the faces and surfaces that the recipe made.
  SplineConvertTranzelUnsupportedSurfaces(entityOf(body));
  if (system.trimsSurfaces && !Options::UseSurfaceLimits.IsOn())
    TrimSplineSurfacesToFaceLimits(entityOf(body));
}

bool KVORPreprocessQelmUtils::removeScarEdges(Qe_BodyTag* body) {
  const KVORTaskScope task("RemoveScarEdges");
  ENTITY_LIST scars;
  for (const COEDGE* coedge : coedgesOf(entityOf(body))) {
    // A coedge whose partner belongs to the same loop has one face on both sides of its edge,
    // which therefore separates nothing. Both coedges lead to that edge, and the list keeps it
    // once.
    if (coedge->partner() && coedge->partner()->owner() == coedge->owner())
      scars.add(coedge->edge());
  }
  if (scars.empty()) return false;
  // The attributes that forbid merging have to go first, or the cleaning would leave these edges
  // in place.
  api_remove_no_merge_attrib(scars);
  api_clean_list_of_entities(scars);
  // True tells that scars were found, not that they are gone.
  return true;
}

void KVORPreprocessQelmUtils::PreProcessBodyY4(Qe_BodyTag& body) {
  removeScarEdges(&body);
  ReparametrizeBadFaces(entityOf(&body));
}

void KVORPreprocessQelmUtils::PreProcessBodyY5(Qe_BodyTag& body) {
  giveBodyTheLabelOfItsOnlyFace(entityOf(&body));
  if (Options::SplitBody.IsOn() || Options::SplitPeriodic.IsOn()) {
    // Trimming is forced on just for the split; the old setting returns at the end of this block.
    const KVORScopedOption trimAll(Options::TrimAllEdgesAfterSplit, true);
    body.splitPeriodics();
  }
  Qe_PostProcessUtil(&body).removeSmallEdges(valueOf(Options::RemoveSmallEdgeTolerance), false);
  const bool enlarged = get_owner_transf(entityOf(&body)).scaling() > 1.0;
  Qe_PostProcessUtil(&body).removeSliverFaces(valueOf(Options::RemoveSliverFaceTolerance),
                                              enlarged);
  // The knots are looked at last, on the surfaces that the splits and removals have left.
  ReparametrizeBadFaces(entityOf(&body));
}

void KVORPreprocessQelmUtils::PreProcessBodyStep(Qe_BodyTag& body) {
  removeScarEdges(&body);
  // Without spline conversion, removing the scars is the whole recipe.
  if (!Options::ConvertSpline.IsOn()) return;
  const auto [curves, surfaces] = ProcessSplineConversionOptions();
  body.ConvertAnalyticsToSpline(curves, surfaces);
}

void KVORPreprocessQelmUtils::PreProcessBodyVda(Qe_BodyTag& body) { removeScarEdges(&body); }

void KVORPreprocessQelmUtils::PreProcessBodyIges(Qe_BodyTag& body) {
  body.removeScribes(true);
  body.splitPeriodics();
  body.applyTrans();
  Qe_PostProcessUtil(&body).removeSliverFaces(ZEQresabs, true);

  if (Options::ConvertSpline.IsOn()) {
    const auto [curves, surfaces] = ProcessSplineConversionOptions();
    // The analytic conversion needs a chosen kind and the flavour option off. Otherwise the
    // general B-spline conversion takes over, so some conversion runs in either case.
    if ((curves || surfaces) && !isOn(KVOROptionName::XIges_JAMAFlavor)) {
      body.ConvertAnalyticsToSpline(curves, surfaces);
    } else {
      body.bspline(true, false);
    }
  }
  removeScarEdges(&body);
}

void KVORPreprocessQelmUtils::PreProcessBodyGeneric(Qe_BodyTag& body) {
  // The option governs both the cleaning and the scar removal, while empty faces are removed
  // regardless.
  const bool clean = isOn(KVOROptionName::XQelm_Export_Preprocess_CleanModel);
  if (clean) CleanBody(entityOf(&body));
  removeEmptyOneCoedgeFaces(entityOf(&body));
  if (clean) removeScarEdges(&body);
}

void KVORPreprocessQelmUtils::PreProcessBodyDefault(Qe_BodyTag& body) {
  // A tolerance of zero or less switches off the removal of short edges along with that of sliver
  // faces.
  if (const double sliver = valueOf(Options::RemoveSliverFaceTolerance); sliver > 0) {
    Qe_PostProcessUtil(&body).removeSliverFaces(sliver, false);
    removeShortEdges(entityOf(&body));
  }
  if (Options::ConvertSpline.IsOn()) body.bspline(true, false);
}
