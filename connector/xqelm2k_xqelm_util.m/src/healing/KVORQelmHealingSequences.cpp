// What each source system's job does to one body.

#include "KVORQeRepairUtils.h"
#include "KVORQelmHealingSteps.h"
#include "kernel/checks/face_loops.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/split_edge.h"
#include "kernel/queries/gap_limit.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_postprocessutil.h"
#include "qe_standard_repair.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// The length below which most jobs remove an edge.
constexpr double kSmallEdge = 5 * Gk_Def::FuzzPos;

void ReplaceVertexInEdges(VERTEX& replaced, VERTEX& kept) {
  std::vector<EDGE*> around = edgesOf(&kept);
  for (EDGE* edge : edgesOf(&replaced)) {
    if (edge->start() == &replaced) edge->set_start(&kept);
    if (edge->end() == &replaced) edge->set_end(&kept);
    if (std::ranges::count(around, edge) == 0) around.push_back(edge);
  }
  set_fans(kept, around);
}

/// Makes consecutive coedges share their vertex, where one vertex may stand for both; a loop whose
/// coedges end further apart keeps its gap, with a warning.
void MergeLoopGapVertices(BODY* body) {
  std::vector<uncovered_gap> apart;
  for (const LOOP* loop : loopsOf(body)) {
    for (const COEDGE* coedge : coedgesOf(*loop)) {
      const COEDGE* next = coedge->next();
      VERTEX* end = coedge->end();
      if (!next || next == coedge || !end || !next->start() || end == next->start()) continue;
      if (!may_merge(*end, *next->start())) {
        if (std::ranges::count(apart, end, &uncovered_gap::entity) == 0)
          apart.push_back({end, distance(end->position(), next->start()->position())});
        continue;
      }
      ReplaceVertexInEdges(*end, *next->start());
      end->lose();
    }
  }
  WarnOfUncoveredGaps(apart);
}

void makeOpenBodyDoubleSided(BODY* body) {
  if (KVORQeRepairUtils::isOpenBody(body)) KVORQeRepairUtils::makeDoubleSided(body);
}

void removeFacesWithoutSurface(BODY* body) {
  for (FACE* face : facesOf(body)) {
    if (!face->geometry()) RemoveFaceAndWarn(face, "it has no surface", api_discard_face);
  }
}

/// Goes on for as long as that lowers the number of edges.
void removeAllSmallTolerantEdges(Qe_BodyTag* body) {
  for (int before = body->getNumberOfEdges();;) {
    Qe_PostProcessUtil(body).removeSmallTolerantEdges(true);
    const int after = body->getNumberOfEdges();
    if (after >= std::exchange(before, after)) return;
  }
}

/// Whether it is one face whose only loop is taken for a hole.
bool isLoneHole(const BODY* body) {
  const std::vector<FACE*> faces = facesOf(body);
  loop_counts counts;
  return faces.size() == 1 && loopsOf(*faces[0]).count() == 1 &&
         !api_check_face_loops(faces[0], &counts).ok() && counts.holes == 1;
}

/// Mends the forms of the curves and, but for a wire, of the surfaces, whose small edges then go.
void fixForms(Qe_PostProcessUtil& util, bool wire) {
  util.fixCurveForms();
  if (wire) return;
  util.fixSurfaceForms();
  util.removeSmallEdges(kSmallEdge, true);
}

/// Removes the small tolerant edges, then mends the loops. A sheet may fall into `newBodies`.
void repairLoopsPastTolerantEdges(Qe_BodyTag* body, Qe_PostProcessUtil& util, bool sheet,
                                  Qe_BodyTags& newBodies) {
  util.removeSmallTolerantEdges(true);
  if (sheet) {
    newBodies = repairSheetLoopsAndWarn(body);
  } else {
    repairBodyLoops(body);
  }
}

/// Removes what the loop repair left doubled or degenerate, mends a wire's free curves and the
/// surfaces' control points, and turns each single loop the right way.
void tidyAfterLoopRepair(Qe_BodyTag* body, Qe_PostProcessUtil& util, bool wire, bool sheet) {
  if (sheet) body->remDuplVerticesByChangeVertGeom();
  util.removeSingleVertexSmallLinearEdge(kSmallEdge);
  if (wire) {
    util.fixfreeCurveIrregularity();
    util.fixfreeCurveSelfInterxn();
  }
  util.fixSurfCntrlPntCoincidence();
  for (FACE* face : singleLoopFaces(body)) util.correctLoopSense(face);
}

/// Removes the faces that are degenerate in uv. Whether any face is left; if none, warns.
bool keepsFacesGoodInUV(Qe_BodyTag* body, Qe_PostProcessUtil& util) {
  util.removeBadUVFaces();
  if (body->getNumberOfFaces() > 0) return true;
  KVORWarningEvent::Fire("1 body containing degenerate face(s) removed");
  return false;
}

/// Mends a sheet's loops, which may split it into `newBodies`, then the self-intersections and
/// doubled vertices that leaves.
void repairSheetLoopsAndCurves(Qe_BodyTag* body, Qe_PostProcessUtil& util, Qe_BodyTags& newBodies) {
  newBodies = repairSheetLoopsAndWarn(body);
  util.fixLeftOverCurveSelfIntTrim();
  body->remDuplVerticesByChangeVertGeom();
}

}  // namespace

bool RepairIgesBody(Qe_BodyTag* body, Qe_BodyTags& newBodies) {
  const bool wire = body->isWireBody(), sheet = body->isTrimBody();
  Qe_PostProcessUtil util(body);

  if (wire) KVORQeRepairUtils::splitWireBody(body, false);
  fixForms(util, wire);
  if (const outcome repaired = errorTrap([&] { body->doStandardRepair(); }); !repaired.ok())
    WarnOfUnhealedBody(body, repaired);
  if (!wire) repairLoopsPastTolerantEdges(body, util, sheet, newBodies);
  tidyAfterLoopRepair(body, util, wire, sheet);
  if (sheet && !Qe_OptionDoc::AcceptBadData.IsOn() && !keepsFacesGoodInUV(body, util)) {
    return false;
  }
  util.fixLeftOverCurveIrreg();
  util.fixLeftOverCurveSelfInt();
  return true;
}

void KVORQeRepairUtils::postProcessRepairPs(Qe_BodyTag* body) {
  if (!body || !Qe_OptionDoc::HealBody.IsOn()) return;
  Qe_PostProcessUtil util(body);
  api_split_edges_at_poles(entityOf(body));
  body->doStandardRepair();
  util.removeSmallEdges(kSmallEdge, false);
  util.removeSliverFaces(ZEQresabs, false);
  util.removeSmallTolerantEdges(true);
  util.fixCurveCntrlPntCoincidence();
  util.fixSurfCntrlPntCoincidence();
  for (FACE* face : singleLoopFaces(body)) util.correctFaceSense(face);
}

void KVORQeRepairUtils::postProcessRepairPSDirect(Qe_BodyTag* body) {
  if (!body) return;
  TrimBodyFaces(body);
  body->doStandardRepair();
}

bool CleanUpUgBody(Qe_BodyTag* body) {
  if (body->isVertexBody()) return true;
  KVORQeRepairUtils::splitWireBody(body, false);
  Qe_PostProcessUtil(body).fixCurveForms();
  removeFacesWithoutSurface(entityOf(body));
  if (body->isWireBody()) body->remDuplVerticesByReplaceVert();
  return body->getNumberOfFaces() > 0 || body->isWireBody();
}

void RepairUgDirectBody(Qe_BodyTag* body) {
  if (!body || body->isVertexBody()) return;
  Qe_PostProcessUtil util(body);
  KVORQeRepairUtils::splitWireBody(body, false);
  util.fixCurveForms();
  util.removeSmallEdges(0, false);
  KVORQeRepairUtils::postProcessRepairPSDirect(body);
  util.removeSmallTolerantEdges(true);
  if (body->isWireBody()) body->remDuplVerticesByReplaceVert();
}

void KVORQeRepairUtils::postProcessRepairProe(Qe_BodyTag* body) {
  if (!body) return;
  MergeLoopGapVertices(entityOf(body));
  api_split_edges_at_poles(entityOf(body));
  Qe_PostProcessUtil(body).removeSmallEdges(1000 * ZEQresabs, false);
  body->doStandardRepair();
  SeparateShellsAndLumps(body);
  body->remDuplVerticesByChangeVertGeom();
  makeOpenBodyDoubleSided(entityOf(body));
}

void KVORQeRepairUtils::postProcessRepairY4(Qe_BodyTag* body, Qe_BodyTags& newBodies) {
  constexpr double kShortEdge = 1e-5;
  if (!body) return;
  TrimBodyFaces(body);
  const outcome repaired = apiBlock([&] {
    Qe_PostProcessUtil util(body);
    util.MakeCurvesClosed();
    util.removeSmallEdges(kShortEdge, true);
    body->doStandardRepair();
    util.removeSmallTolerantEdges(false);
    body->remDuplVerticesByChangeVertGeom();
    if (body->isTrimBody()) {
      newBodies = repairSheetLoops(body);
    } else {
      repairBodyLoops(body);
    }
  });
  if (!repaired.ok()) WarnOfUnhealedBody(body, repaired);
  if (Qe_OptionDoc::SplitAllNonG1ContinuousFaces.IsOn()) SplitNonG1FacesUsingQelmAPI(body);
}

void KVORQeRepairUtils::postProcessRepairY5(Qe_BodyTag* body) {
  if (!body) return;
  Qe_PostProcessUtil(body).removeSmallEdges(kSmallEdge, false);
  body->doStandardRepair();
  if (isEmpty(entityOf(body))) return;
  body->remDuplVerticesByChangeVertGeom();
  makeOpenBodyDoubleSided(entityOf(body));
  cleanup(entityOf(body));
}

bool RepairVdaBody(Qe_BodyTag* body, Qe_BodyTags& newBodies) {
  constexpr double kSliver = 1.5e-5, kShortEdgeOfBadLoop = 5e-5;
  if (body->isVertexBody()) return true;
  if (KVORQeRepairUtils::isWireSmall(body)) return false;
  const bool wire = body->isWireBody(), repairGeometry = Qe_OptionDoc::RepairGeometry.IsOn();
  Qe_PostProcessUtil util(body);

  if (wire) KVORQeRepairUtils::splitWireBody(body, true);
  if (repairGeometry) fixForms(util, wire);
  body->doStandardRepair();

  const bool sheet = body->isTrimBody();
  if (sheet) repairSheetLoopsAndCurves(body, util, newBodies);
  if (repairGeometry && !wire) removeAllSmallTolerantEdges(body);
  if (sheet) {
    util.removeSliverFaces(kSliver, false);
    if (body->getNumberOfFaces() == 0) return false;
  }
  if (isLoneHole(entityOf(body))) util.removeSmallEdges(kShortEdgeOfBadLoop, true);
  return true;
}

void KVORQeRepairUtils::postProcessRepairJT(Qe_BodyTag* body) {
  if (!isEmpty(entityOf(body))) body->remDuplVerticesByChangeVertGeom();
}
