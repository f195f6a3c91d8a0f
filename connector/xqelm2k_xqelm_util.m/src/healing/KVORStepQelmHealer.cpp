/*
 * Heals one body in place, then hands back the pieces it falls into. Edges, vertices and
 * tolerances are mended first, then faces are split at creases, pcurves are added or dropped to
 * suit the resulting faces, and each face is turned, removed or split by its area or its loop
 * counts. Breaking up and shell separation come last, because they work on the body as the earlier
 * steps leave it. The face helpers share one set of loop counts taken by the loops check, so those
 * counts describe the face before any of them edits it.
 */
#include "KVORStepQelmHealer.h"

#include "KVORQeRepairUtils.h"
#include "KVORQelmHealingSteps.h"
#include "kernel/checks/check_entity.h"
#include "kernel/checks/insanity.h"
#include "kernel/edits/remove.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/remembered_faces.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_facetag.h"
#include "qe_fixpcurve.h"
#include "qe_postprocessutil.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/base/option_names.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Leaves pcurves on the coedges that need one, and on no others.
void keepNeededPCurves(BODY* body) {
  for (const FACE* face : facesOf(body)) {
    if (!face->geometry()) continue;
    for (COEDGE* coedge : coedgesOf(face)) {
      // A coedge needs a pcurve when its face is a spline or when it is itself tolerant. Needed
      // pcurves that already exist are kept without a check of their quality.
      if (!is_SPLINE(face->geometry()) && !is_TCOEDGE(coedge)) {
        if (coedge->geometry()) coedge->set_geometry(nullptr);
      } else if (!coedge->geometry()) {
        Qe_FixPCurve::addPCurve(coedge);
      }
    }
  }
}

// A missing option counts as on, so wires stay whole only if at least one of the two options
// exists and is off.
bool mayExplodeWires() {
  const auto isOff = [](std::string_view path) {
    const KVOROption* option = KVORInternalOptionManager::GetOption(path);
    return option && !option->IsOn();
  };
  return !isOff(KVOROptionName::XStep_Import_Explode_Class2Wires) &&
         !isOff(KVOROptionName::XStep_Import_Explode_Class3Wires);
}

/// The bodies that loop repair and wire explosion make of `body`, with itself if it stays.
Qe_BodyTags breakUp(Qe_BodyTag* body, bool explodeWires) {
  ENTITY_LIST pieces;
  if (body->isTrimBody()) {
    pieces = entityListOf(repairSheetLoops(body));
    pieces.add(entityOf(body));
  }
  if (explodeWires && body->isWireBody())
    apiBlock([&] { Qe_PostProcessUtil(body).ExplodeFaultyWireBody(pieces); });
  for (ENTITY* piece : pieces) {
    if (piece->is_lost()) pieces.remove(piece);
  }
  // The body stands in for itself only when no piece is left and it still has a lump; otherwise
  // the result may be empty.
  if (pieces.empty() && !entityOf(body)->is_lost() && entityOf(body)->lump())
    pieces.add(entityOf(body));
  return bodyTagsOf(pieces);
}

const cone* coneOf(const FACE* face) {
  const CONE* entity = as<CONE>(face->geometry());
  return entity ? &entity->equation() : nullptr;
}

void removeOrTurnByArea(FACE* face) {
  constexpr double kAccuracy = 0.001;
  const double area = remembered_face_area(face, kAccuracy);
  // The size is tested before the sign, so a tiny negative area removes the face instead of
  // turning its surface.
  if (std::abs(area) < ZEQresabs * ZEQresabs) {
    RemoveFaceAndWarn(face, "it has no area", api_remove_face);
  } else if (area < -Gk_Def::FuzzReal) {
    KVORStepQelmHealer::negateFaceGeom(face);
  }
}

}  // namespace

// Appends to `results` without clearing it, and returns false only for a null body.
bool KVORStepQelmHealer::xstep_heal_body(Qe_BodyTag* body, Qe_BodyTags& results) {
  if (!body) return false;
  // The steps judge many faces by their areas and loops more than once, mostly unchanged.
  const remembered_faces judged;
  Qe_PostProcessUtil util(body);
  util.removeSmallEdges(10 * Gk_Def::FuzzPos, false);
  util.FixError_VTX_NOT_SHARED();
  body->doStandardRepair();
  util.removeSmallTolerantEdges(true);
  makeVertTolIfReqd(entityOf(body), true);
  // With the option off, spline surfaces that are exact are passed over.
  splitG1DiscFaces(body, !Qe_OptionDoc::SplitAllNonG1ContinuousFaces.IsOn());
  // Has to follow the split, so that the coedges of the faces it made are covered too.
  keepNeededPCurves(entityOf(body));
  apiBlock([&] { qe_repair_face_loops(entityOf(body)); });
  body->remDuplVerticesByChangeVertGeom();

  const bool explodeWires = mayExplodeWires();
  Qe_BodyTags pieces = breakUp(body, explodeWires);
  results.appendAll(pieces);
  // Wire bodies are already in `results` at this point; they are only withheld from the shell
  // separation.
  if (!explodeWires)
    std::erase_if(pieces, [](const Qe_BodyTag* piece) { return piece->isWireBody(); });
  ENTITY_LIST separated;
  KVORQeRepairUtils::qe_separate_shells(entityListOf(pieces), separated);
  results.appendAll(bodyTagsOf(separated));
  return true;
}

void KVORStepQelmHealer::qe_repair_face_loops(BODY* body) {
  for (FACE* face : facesOf(body)) {
    if (is_PLANE(face->geometry())) {
      removeOrTurnByArea(face);
      continue;
    }
    loop_counts counts;
    if (!remembered_face_loops_check(face, &counts).ok()) {
      // A true from either helper leaves the surface as it is; it is negated only when both
      // decline.
      if (!removeFaceIfNeeded(face, counts) && !needsSplineFaceSplit(face, counts))
        negateFaceGeom(face);
    } else if (const cone* conical = coneOf(face)) {
      // A cone with no periphery and one v separation goes to the area test; with two v
      // separations it does not.
      if (counts.peripheries != 1 && counts.v_separations != 2) {
        removeOrTurnByArea(face);
      } else if (!conical->cylinder()) {
        checkAndFixNullEdgeAtApexProb(face);
      }
    }
  }
}

// Tells of a face without peripheries that is a cylinder with one v separation, or a torus with
// one separation in u or in v. A cone that is no cylinder gives false.
bool KVORStepQelmHealer::removeFaceIfNeeded(const FACE* face, const loop_counts& counts) {
  if (!face || counts.peripheries != 0) return false;
  if (const cone* conical = coneOf(face)) return conical->cylinder() && counts.v_separations == 1;
  return is_TORUS(face->geometry()) && (counts.u_separations == 1 || counts.v_separations == 1);
}

bool KVORStepQelmHealer::needsSplineFaceSplit(FACE* face, const loop_counts& counts) {
  // A lone separation, total 1, is declined and the caller turns the surface; one separation
  // beside one periphery, total 2, is processed. True means that processForPeriodicity has already
  // been called.
  if (!face || !is_SPLINE(face->geometry()) || counts.u_separations + counts.v_separations == 0 ||
      counts.total() == 1)
    return false;
  tagOf(face)->processForPeriodicity(false);
  return true;
}

void KVORStepQelmHealer::negateFaceGeom(FACE* face) {
  if (!face || !face->geometry()) return;
  // Other faces may lie on the same surface.
  if (face->geometry()->use_count() > 1)
    face->set_geometry(make_surface(face->geometry()->equation()));
  face->geometry()->equation_for_update().negate();
  // Which side of a loop is inside depends on the surface normal, so the stored classifications no
  // longer hold.
  for (LOOP* loop : loopsOf(*face)) loop->set_classification(loop_unknown);
}

void KVORStepQelmHealer::checkAndFixNullEdgeAtApexProb(FACE* face) {
  bool misplaced = false;
  apiBlock([&] { misplaced = sg_check_conical_face(face).exist(NULL_EDGE_AT_APEX); });
  // The curves of all edges of the face are replaced, not just the one at the apex.
  if (misplaced) changeEdgeCrvToExactIntCurves(ENTITY_LIST(edgesOf(face)));
}

void KVORStepQelmHealer::changeEdgeCrvToExactIntCurves(const ENTITY_LIST& edges) {
  Qe_PostProcessUtil::ReplaceEdgeCrvWithExactIntCurves(edges);
}
