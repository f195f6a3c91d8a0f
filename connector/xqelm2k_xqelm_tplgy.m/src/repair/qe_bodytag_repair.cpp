#include <functional>
#include <optional>

#include "kernel/checks/geometry_check.h"
#include "kernel/edits/convert.h"
#include "kernel/edits/reverse.h"
#include "kernel/edits/trim.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/boxes.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_bodytagUtils.h"
#include "qe_facetag.h"
#include "qe_postprocessutil.h"
#include "qe_standard_repair.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// The values of `DoSplineResurface`.
enum SplineRepair { kLeaveSplines = 0, kResurface = 1, kExtendAndResurface = 2 };

/// Resurfacing takes too long on a lone face with so many loops, and on a larger net than this.
constexpr int kTooManyLoops = 100;
constexpr int kMostControlPoints = 9100;

int splineRepair() { return KVOROptionUtils::GetIntValue(Qe_OptionDoc::DoSplineResurface); }

double sliverTolerance() {
  return KVOROptionUtils::GetDoubleValue(Qe_OptionDoc::RemoveSliverFaceTolerance);
}

bool hasNetToResurface(const FACE& face) {
  const SPLINE* surface = as<SPLINE>(face.geometry());
  bs3_surface net = nullptr;
  if (surface) errorTrap([&] { net = surface->equation().sur(); });
  return net && bs3_surface_ncu(net) * bs3_surface_ncv(net) <= kMostControlPoints;
}

/// Where the user finds the body.
ZEQposition placeOf(const BODY* body) {
  ZEQposition at;
  if (body && !body->is_lost()) errorTrap([&] { at = get_body_box(body).mid(); });
  return at;
}

/// Tells the user that a kernel error ended the steps of the standard repair, of which those that
/// had finished keep what they did. Like the other warnings of a repair it is told once the repair
/// is kept: on the pool, in the order of the bodies.
void warnOfEndedRepair(const BODY* body, const outcome& error) {
  after_block([at = placeOf(body), text = error.text()] {
    KVORWarningEvent::Fire(
        "BODY near (%g, %g, %g): the standard repair stopped at a kernel error, keeping the steps "
        "that had finished: %s",
        at.x, at.y, at.z, text.c_str());
  });
}

/// Tells the user that a kernel error ended the standard repair, which has been undone.
void warnOfUndoneRepair(const BODY* body, const outcome& error) {
  after_block([at = placeOf(body), text = error.text()] {
    KVORWarningEvent::Fire("BODY near (%g, %g, %g) left as it was by the standard repair: %s", at.x,
                           at.y, at.z, text.c_str());
  });
}

/// Runs the steps in turn, each as a block of its own, up to one that a kernel error ends: that
/// step is undone, so that the body is as the steps before it left it, and the rest do not run.
outcome runUntilAnError(std::initializer_list<std::function<void()>> steps) {
  for (const std::function<void()>& step : steps) {
    if (outcome done = apiBlock(step); !done.ok()) return done;
  }
  return {};
}

}  // namespace

// A kernel error in the steps is not passed on: it ends them, keeping what those before it did
// and undoing the one that it came from, and a warning says why. One at the very end undoes the
// whole repair.
void Qe_BodyTag::doStandardRepair() {
  const KVORTaskScope task("StandardRepair");
  const outcome repaired = apiBlock([&] {
    std::optional<Qe_VertexUtil> vertices;
    const outcome steps = runUntilAnError({
        [&] {
          if (Qe_OptionDoc::_checkAndFixReverseBody.IsOn()) CheckAndFixReverseBody();
        },
        [&] {
          if (sliverTolerance() > 0) RemoveSliverFacesAndRedundantVertices();
        },
        [&] {
          if (splineRepair() == kExtendAndResurface)
            Qe_PostProcessUtil(this).extendSplineSurf(true);
        },
        [&] { TrimFaces(); },
        [&] {
          if (Qe_OptionDoc::PropEdgeReqd.IsOn()) SplitPeriodicSplineFacesOfBody(getDef());
        },
        [&] {
          // An error of the resurfacing ends only the resurfacing.
          const pushed_option resurfacing("tqh_spline_resurf", 1);
          if (splineRepair() >= kResurface) errorTrap([&] { RepairBadSurfaces(); });
        },
        [&] {
          vertices.emplace(getDef());
          isWireBody() ? StandardRepairWireBody(*vertices) : StandardRepairFacedBody(*vertices);
        },
        [&] { CorrectPlanarFaceSense(); },
    });
    vertices.reset();
    if (!steps.ok()) warnOfEndedRepair(getDef(), steps);
    if (Qe_OptionDoc::FixNullEdgeAtApex.IsOn()) CheckAndFixNullEdgeAtConicalApex();
  });
  if (!repaired.ok()) warnOfUndoneRepair(getDef(), repaired);
}

point_containment Qe_BodyTag::CheckContainmentOf() const {
  constexpr ZEQvector kBeyondTheBox(1.2345, 2.3456, 3.4567);
  point_containment answer = point_unknown;
  errorTrap([&] {
    const ZEQbox box = get_body_box(&required(getDef())) * get_owner_transf(getDef());
    if (!box.empty()) api_point_in_body(box.high() + kBeyondTheBox, getDef(), answer);
  });
  return answer;
}

void Qe_BodyTag::CheckAndFixReverseBody() {
  if (CheckContainmentOf() == point_inside) api_reverse_body(getDef());
}

void Qe_BodyTag::RemoveSliverFacesAndRedundantVertices() {
  constexpr std::string_view kStart = "RemoveSliverFacesAndRedundantVerticesStart";
  constexpr std::string_view kEnd = "RemoveSliverFacesAndRedundantVerticesEnd";
  ZEQCStartTaskEvent::Fire(kStart, kStart);
  Qe_VertexUtil(getDef()).removeRedundantVertices();
  Qe_PostProcessUtil(this).removeSliverFaces(sliverTolerance(), false);
  KVOREndTaskEvent::Fire(kEnd, kEnd);
}

void Qe_BodyTag::TrimFaces() {
  if (!Qe_OptionDoc::TrimFace.IsOn()) return;
  const KVORTaskScope task("TrimFaces");
  for (Qe_FaceTag* face : getFaces()) face->trim();
}

void Qe_BodyTag::RepairBadSurfaces() {
  const std::vector<FACE*> faces = facesOf(getDef());
  if (faces.size() == 1 && loopsOf(*faces[0]).count() >= kTooManyLoops) return;

  const KVORTaskScope task("Resurfacing");
  const pushed_option keptCheckLevel("check_level", find_option("check_level")->value());
  for (FACE* face : faces) {
    if (hasNetToResurface(*face)) RepairBadSurfaces_guts(face);
  }
}

void Qe_BodyTag::RepairBadSurfaces_guts(FACE* face) {
  apiBlock([&] {
    if (!CheckSurfaceErrorsOrTrim(face)) return;
    for (EDGE* edge : edgesOf(face)) ReplaceProceduralEdgeGeometry(edge);
    const surface& before = face->geometry()->equation();
    const bool periodic = before.periodic_u() || before.periodic_v();
    if (!api_spline_resurface(face).ok() && !periodic) trim_face(face);
  });
}

bool Qe_BodyTag::ReplaceProceduralEdgeGeometry(EDGE* edge) {
  const intcurve* procedural = IntcurveOf(edge);
  if (!procedural || procedural->exact() || !procedural->cur() ||
      !check_bs3_curve_self_intersections(procedural->cur())) {
    return false;
  }
  MakeEdgeCurveExact(*edge, 0);
  return true;
}

void Qe_BodyTag::CorrectPlanarFaceSense() {
  const KVORTaskScope task("CorrectPlanarFaceSense");
  if (sliverTolerance() <= 0) return;
  Qe_PostProcessUtil util(this);
  for (FACE* face : facesOf(getDef())) util.correctFaceSense(face);
}

void Qe_BodyTag::CheckAndFixNullEdgeAtConicalApex() {
  Qe_PostProcessUtil(this).CheckAndFixNullEdgeAtApexProb();
}

void Qe_BodyTag::remDuplVerticesByChangeVertGeom() {
  Qe_VertexUtil(getDef()).remDuplVerticesByChangeVertGeom();
}

void Qe_BodyTag::remDuplVerticesByReplaceVert() {
  Qe_VertexUtil(getDef()).remDuplVerticesByReplaceVert();
}
