/*
 * Small healing operations that split, repair, merge and test bodies, working on the kernel
 * entities behind the Qe tags. They share no state of their own: each works on the body or face it
 * is given, and the ones that make further bodies hand them back for the caller to store. Warnings
 * go through after_block instead of firing at once, so their lambdas carry copies of the place and
 * the text. A place therefore has to be measured while the geometry still exists.
 */
#include "KVORQelmHealingSteps.h"

#include "KVORQeRepairUtils.h"
#include "KVORQelmLoopRepair.h"
#include "kernel/edits/clean.h"
#include "kernel/edits/separate.h"
#include "kernel/edits/split_edge.h"
#include "kernel/edits/split_face.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/boxes.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_repairloops.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/events/events.h"

ENTITY_LIST entityListOf(const Qe_BodyTags& bodies) {
  ENTITY_LIST list;
  for (Qe_BodyTag* body : bodies) list.add(entityOf(body));
  return list;
}

Qe_BodyTags bodyTagsOf(const ENTITY_LIST& bodies) { return tagsOf(bodies.to_vector<BODY>()); }

Qe_BodyTags splitOffLumps(Qe_BodyTag* body) {
  std::vector<BODY*> pieces;
  // A null body, a point body and a failed separation all give an empty result, just as a body
  // with nothing to split off does.
  if (!body || body->isVertexBody() || !api_separate_body(entityOf(body), pieces).ok()) return {};
  // The body itself must not be among the results, or a caller that appends them to its list would
  // hold it twice.
  std::erase(pieces, entityOf(body));
  return tagsOf(pieces);
}

Qe_BodyTags repairSheetLoops(Qe_BodyTag* body) {
  KVORQelmLoopRepair repair(entityOf(body));
  repair.RepairFaceLoops();
  return repair.GetNewBodies();
}

Qe_BodyTags repairSheetLoopsAndWarn(Qe_BodyTag* body) {
  Qe_BodyTags made = repairSheetLoops(body);
  if (!made.empty()) {
    after_block([count = made.count()] {
      KVORWarningEvent::Fire("%d new body[ies] created in loop repair", count);
    });
  }
  return made;
}

void repairBodyLoops(Qe_BodyTag* body) {
  Qe_RepairLoops loops(body);
  if (!loops.canBeRepaired()) return;
  // classify fills this input and repair consumes it, so the two calls must stay in this order on
  // the same object.
  Qe_FaceRepairInput input;
  loops.classify(input);
  loops.repair(input);
}

std::vector<FACE*> singleLoopFaces(const Qe_BodyTag* body) {
  std::vector<FACE*> faces = facesOf(entityOf(body));
  std::erase_if(faces, [](const FACE* face) { return !face->loop() || face->loop()->next(); });
  return faces;
}

void mergeC1EdgesOf(Qe_BodyTag* body) {
  // Has to be a named local, so that the option still holds during the clean call and ends with
  // this function.
  const pushed_option splinesToo("merge_spline_vertex", 1);
  api_clean_entity(entityOf(body));
}

void KVORQeRepairUtils::mergeC1Edges(Qe_CocoonTag* cocoon) {
  for (Qe_BodyTag* body : cocoon->bodies()) mergeC1EdgesOf(body);
}

bool KVORQeRepairUtils::SplitNonG1FacesUsingQelmAPI(Qe_BodyTag* body) {
  constexpr double kSmoothAngle = 1e-8;
  for (FACE* face : facesOf(entityOf(body))) api_repair_nonG1_face(face, kSmoothAngle);
  return true;
}

bool hasNothingLeft(const Qe_BodyTag* body) {
  if (!body || entityOf(body)->is_lost()) return true;
  // Stops at the first face or wire: it is asked of every body, also on the calling thread.
  for (const LUMP* lump : lumpsOf(*entityOf(body))) {
    for (const SHELL* shell : shellsOf(*lump)) {
      if (shell->face() || shell->wire()) return false;
    }
  }
  return true;
}

ZEQposition placeOfBody(const Qe_BodyTag* body) {
  if (hasNothingLeft(body)) return {};
  // The vertices answer at once; only a body without any needs its surfaces bounded.
  const std::optional<ZEQposition> middle = middleOfVertices(body);
  return middle ? *middle : get_body_box(entityOf(body)).mid();
}

std::optional<ZEQposition> middleOfVertices(const Qe_BodyTag* body) {
  const std::vector<VERTEX*> vertices = verticesOf(entityOf(body));
  if (vertices.empty()) return std::nullopt;
  // Starting from a real vertex needs no sentinel values, but relies on the empty check above.
  ZEQposition low = vertices.front()->position(), high = low;
  for (const VERTEX* vertex : vertices) {
    const ZEQposition at = vertex->position();
    low = {std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z)};
    high = {std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z)};
  }
  // The middle of the extremes, not the average: vertices at x = 0, 1 and 10 give 5.
  return ZEQbox(low, high).mid();
}

// A removal is told only once it is kept: a block that fails undoes it, and drops its warning.
void WarnOfRemovedBody(const ZEQposition& at, const char* why) {
  after_block([at, why = std::string(why)] {
    KVORWarningEvent::Fire("BODY near (%g, %g, %g) removed in healing: %s", at.x, at.y, at.z,
                           why.c_str());
  });
}

// Told as the block around it keeps what it says, which on the pool puts it in the bodies' order.
void WarnOfUnhealedBody(const Qe_BodyTag* body, const outcome& error) {
  // Place and text are taken now, since the body may have changed by the time the message is
  // fired.
  after_block([at = placeOfBody(body), text = error.text()] {
    KVORWarningEvent::Fire("BODY near (%g, %g, %g) left unhealed: %s", at.x, at.y, at.z,
                           text.c_str());
  });
}

void RemoveFaceAndWarn(FACE* face, const char* why, outcome (*remove)(FACE*)) {
  // Measured before the removal, after which the face can no longer be asked; if the removal
  // fails, no warning is queued.
  const ZEQposition at = get_face_box(face).mid();
  if (!remove(face).ok()) return;
  after_block([at, why = std::string(why)] {
    KVORWarningEvent::Fire("FACE near (%g, %g, %g) removed in healing: %s", at.x, at.y, at.z,
                           why.c_str());
  });
}

void KVORQeRepairUtils::splitWireBody(Qe_BodyTag* body, bool fixVertices) {
  if (!body) return;
  if (body->isWireBody()) {
    ENTITY_LIST newEdges;
    for (Qe_EdgeTag* edge : body->getWireEdges()) api_split_edge_at_disc(entityOf(edge), newEdges);
  }
  // Applies to bodies that are not wires too.
  if (fixVertices) body->remDuplVerticesByChangeVertGeom();
}

void KVORQeRepairUtils::makeDoubleSided(FACE* face) {
  if (!face) return;
  face->set_sides(DOUBLE_SIDED);
  face->set_cont(BOTH_OUTSIDE);
}

void KVORQeRepairUtils::makeDoubleSided(BODY* body) {
  // One block spans all the faces, so a failure midway undoes the ones already changed.
  apiBlock([&] {
    for (FACE* face : facesOf(body)) makeDoubleSided(face);
  });
}

void KVORQeRepairUtils::cleanup(BODY* body) { api_reset_boxes(body); }

bool KVORQeRepairUtils::isEmpty(const BODY* body) {
  // Looks only at the first shell of the first lump, whereas hasNothingLeft walks them all, so the
  // two can differ on a body of several shells.
  const SHELL* shell = body && body->lump() ? body->lump()->shell() : nullptr;
  return !shell || (!shell->face() && !shell->wire());
}

bool KVORQeRepairUtils::isOpenBody(const BODY* body) {
  // A body without shells counts as not open, because all_of holds for an empty range.
  return !std::ranges::all_of(shellsOf(body), &SHELL::is_closed);
}

bool KVORQeRepairUtils::isWireSmall(const Qe_BodyTag* body) {
  // The count is checked before edge 0 is fetched. A length equal to the tolerance still counts as
  // small, but two tiny edges do not.
  return body && body->isWireBody() && body->getNumberOfWireEdges() == 1 &&
         entityOf(body->getWireEdgeAt(0))->length() <= Gk_Def::FuzzPos;
}

bool KVORQeRepairUtils::needsTrimming(const FACE* face) {
  return face && is_SPLINE(face->geometry());
}

void KVORQeRepairUtils::TrimBodyFaces(Qe_BodyTag* body) {
  if (body) body->TrimBodyFaces("trim");
}
