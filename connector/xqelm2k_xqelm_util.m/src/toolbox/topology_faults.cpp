/*
 * Repairs faults in how a body is put together: neighbouring coedges that name different vertices
 * at one corner, spline faces with no parameter extent, cone faces whose check reports
 * NULL_EDGE_AT_APEX, and wire bodies that fail the kernel's check. Each of these has its own entry
 * method, which finds the fault and mends it without relying on the others. merge_vertex serves
 * FixError_VTX_NOT_SHARED, which collects the vertices that were replaced and loses them once no
 * edge uses them.
 */
#include <algorithm>
#include <set>

#include "kernel/checks/check_entity.h"
#include "kernel/edits/make.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/gap_limit.h"
#include "kernel/queries/pcurves.h"
#include "kernel/topology/copy.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_bodytagUtils.h"
#include "qe_edgetag.h"
#include "qe_facetag.h"
#include "qe_postprocessutil.h"
#include "qe_standard_repair.h"
#include "qe_vertextag.h"
#include "removed_faces_report.h"
#include "toolkit/base/exceptions.h"

namespace {

/// One end of a coedge.
struct CoedgeEnd {
  COEDGE* coedge;
  bool atStart;

  // A reversed coedge ends where its edge starts, so its end gives true here: false equals false.
  bool atEdgeStart() const { return atStart == (coedge->sense() == FORWARD); }
  auto operator<=>(const CoedgeEnd&) const = default;
};

/// The ends that links put at one corner with `first`, whatever vertices they name.
std::vector<CoedgeEnd> cornerOf(const CoedgeEnd& first) {
  std::vector<CoedgeEnd> corner{first};
  std::set<CoedgeEnd> seen{first};
  const auto reach = [&](COEDGE* coedge, bool atStart) {
    if (coedge && seen.insert({coedge, atStart}).second) corner.push_back({coedge, atStart});
  };
  for (size_t i = 0; i < corner.size(); ++i) {
    // A copy, because push_back inside `reach` can move the elements of `corner`.
    const auto [coedge, atStart] = corner[i];
    reach(atStart ? coedge->previous() : coedge->next(), !atStart);
    // Partners of opposite sense meet start to end: from the start of one coedge the walk goes on
    // to the end of the other, while with equal senses it goes to the start.
    if (COEDGE* partner = coedge->partner())
      reach(partner, atStart == (partner->sense() == coedge->sense()));
  }
  return corner;
}

/// A neighbour that merely runs the wrong way is another fault, and is left alone.
bool startsAtUnsharedVertex(const COEDGE& coedge) {
  const COEDGE* previous = coedge.previous();
  if (!previous || !coedge.start() || !previous->end()) return false;
  return coedge.start() != previous->end() && coedge.end() != previous->end() &&
         coedge.start() != previous->start();
}

/// The vertices that coedges still start at while the coedge before them ends too far away for one
/// vertex to stand for both, each once, with how far apart the two are.
std::vector<uncovered_gap> unsharedVertexGaps(const BODY& body) {
  std::vector<uncovered_gap> gaps;
  for (const LOOP* loop : loopsOf(&body)) {
    for (const COEDGE* coedge : coedgesOf(*loop)) {
      if (!startsAtUnsharedVertex(*coedge)) continue;
      VERTEX *start = coedge->start(), *before = coedge->previous()->end();
      // Pairs that may merge are left out, as merge_vertex can join them; the rest are listed once
      // for each start vertex.
      if (!start->geometry() || !before->geometry() || may_merge(*start, *before) ||
          std::ranges::count(gaps, start, &uncovered_gap::entity) > 0) {
        continue;
      }
      gaps.push_back({start, distance(start->position(), before->position())});
    }
  }
  return gaps;
}

void loseOrphans(const std::vector<VERTEX*>& candidates, const BODY* body) {
  const ENTITY_LIST inUse(verticesOf(body));
  for (VERTEX* vertex : candidates) {
    if (vertex->count_edges() > 0) continue;
    // A vertex without edges that the body still reaches must not be lost; the error fails the
    // caller's whole block instead.
    if (inUse.contains(vertex)) sys_error(API_FAILED);
    vertex->lose();
  }
}

bool hasEmptySpan(const FACE* face) {
  if (face->is_lost() || !is_SPLINE(face->geometry())) return false;
  const Gk_Span span = tagOf(face)->getSpan();
  // Put as a negation so that a length that is not a number counts as empty too.
  return !(span.uDomain().length() > 0 && span.vDomain().length() > 0);
}

void RemoveBadUVFace(FACE* face) {
  if (!hasEmptySpan(face)) return;
  const surface& surf = face->geometry()->equation();
  // A closed surface is split first, since part of the face may still have a usable span. If 6
  // faces become 7, the face and the new piece are judged and the other 5 are left alone; if the
  // split yields nothing new, the whole face goes.
  if (surf.closed_u() || surf.closed_v()) {
    const BODY* body = bodyOf(face);
    const ENTITY_LIST before(facesOf(body));
    SplitPeriodicSplineFace(face, surf.closed_u());
    const std::vector<FACE*> after = facesOf(body);
    if (std::ssize(after) > before.count()) {
      for (FACE* piece : after) {
        if ((piece == face || !before.contains(piece)) && hasEmptySpan(piece))
          api_discard_face(piece);
      }
      return;
    }
  }
  api_discard_face(face);
}

bool missesApex(const FACE& face) {
  const CONE* surface = as<CONE>(face.geometry());
  if (!surface || surface->equation().cylinder()) return false;
  insanity_list problems;
  apiBlock([&] { problems = sg_check_conical_face(&face); });
  return problems.exist(NULL_EDGE_AT_APEX);
}

void renewAfterNewCurve(EDGE& edge) {
  // The pcurves follow the old curve, so they are rebuilt before the tolerances are renewed.
  sg_rm_pcurves_from_entity(&edge);
  for (COEDGE* coedge : coedgesOf(edge)) sg_add_pcurve_to_coedge(coedge);
  for (VERTEX* vertex : verticesOf(&edge)) update_vertex_tolerance(vertex);
  if (is_TEDGE(&edge)) {
    update_edge_tolerance(&edge);
  } else {
    tagOf(&edge)->setTolerance(nullptr, true);
  }
}

outcome MakeWireBodyFromEdgeCopy(const EDGE* edge, BODY*& body) {
  return apiBlock([&] {
    EDGE* copy = nullptr;
    check_outcome(api_copy_entity(edge, copy));
    check_outcome(api_make_ewire({copy}, body));
    // Gives the wire the direction in which the source edge's own coedge runs.
    if (edge->coedge() && edge->coedge()->sense() != copy->coedge()->sense())
      copy->coedge()->reverse();
    // The copied edge keeps the coordinates of its owner's local space, so the owner's transform
    // has to come along.
    if (const ZEQtransf place = get_owner_transf(edge); !place.identity())
      body->set_transform(new TRANSFORM(place));
    for (Qe_VertexTag* vertex : tagOf(body)->getWireVertices()) vertex->setTolerance(true);
  });
}

/// A body for each edge of a wire body that fails the check, which is then deleted.
std::vector<BODY*> explodeIfFaulty(BODY& body) {
  if (wiresOf(&body).empty() || !facesOf(&body).empty()) return {};
  insanity_list problems;
  check_outcome(api_check_entity(&body, problems));
  if (problems.empty()) return {};
  std::vector<BODY*> pieces;
  for (const EDGE* edge : edgesOf(&body)) {
    BODY* piece = nullptr;
    if (MakeWireBodyFromEdgeCopy(edge, piece).ok()) pieces.push_back(piece);
  }
  // The source goes only when at least one piece exists, so a total failure leaves it whole.
  if (!pieces.empty()) check_outcome(api_del_entity(&body));
  return pieces;
}

}  // namespace

void Qe_PostProcessUtil::merge_vertex(COEDGE* coedge, bool atStart, ENTITY_LIST& replaced) {
  VERTEX* kept = atStart ? coedge->start() : coedge->end();
  for (const CoedgeEnd& end : cornerOf({coedge, atStart})) {
    VERTEX* old = end.atStart ? end.coedge->start() : end.coedge->end();
    if (!old || old == kept) continue;
    if (!may_merge(*old, *kept)) continue;
    EDGE& edge = *end.coedge->edge();
    end.atEdgeStart() ? edge.set_start(kept) : edge.set_end(kept);
    // The old vertex must have no edges left before loseOrphans will lose it, so the edge is taken
    // off its list here.
    old->delete_edge(&edge);
    replaced.add(old);
  }
}

void Qe_PostProcessUtil::FixError_VTX_NOT_SHARED() {
  if (!body_) return;
  apiBlock([&] {
    ENTITY_LIST replaced;
    for (const LOOP* loop : loopsOf(entityOf(body_))) {
      for (COEDGE* coedge : coedgesOf(*loop)) {
        if (startsAtUnsharedVertex(*coedge)) merge_vertex(coedge, true, replaced);
      }
    }
    if (!replaced.empty()) loseOrphans(replaced.to_vector<VERTEX>(), entityOf(body_));
  });
  // Outside the block, so it runs also when the merge failed, and reads the body as that left it.
  WarnOfUncoveredGaps(unsharedVertexGaps(*entityOf(body_)));
}

void Qe_PostProcessUtil::removeBadUVFaces() {
  if (!hasBody()) return;
  const RemovedFacesReport report(body_, "they had no extent in their surfaces' parameters");
  for (FACE* face : facesOf(entityOf(body_))) RemoveBadUVFace(face);
}

void Qe_PostProcessUtil::CheckAndFixNullEdgeAtApexProb() {
  for (const FACE* face : facesOf(entityOf(body_))) {
    kvorRunDroppingExceptions([&] {
      if (missesApex(*face))
        apiBlock([&] { ReplaceEdgeCrvWithExactIntCurves(ENTITY_LIST(edgesOf(face))); });
    });
  }
}

void Qe_PostProcessUtil::ReplaceEdgeCrvWithExactIntCurves(const ENTITY_LIST& edges) {
  std::vector<EDGE*> inexact = edges.to_vector<EDGE>();
  std::erase_if(inexact,
                [](const EDGE* edge) { return !IntcurveOf(edge) || IntcurveOf(edge)->exact(); });
  // All curves are made exact before any tolerance is renewed: a vertex shared by two of these
  // edges would otherwise be measured against a curve about to change.
  for (EDGE* edge : inexact) MakeEdgeCurveExact(*edge, ZEQresabs);
  for (EDGE* edge : inexact) renewAfterNewCurve(*edge);
}

bool Qe_PostProcessUtil::ExplodeFaultyWireBody(ENTITY_LIST& bodies) {
  BODY* body = entityOf(body_);
  if (!body) return false;
  std::vector<BODY*> pieces;
  apiBlock([&] { pieces = explodeIfFaulty(*body); });
  // Without pieces the body was not split, and it is handed on itself if it has a lump. After a
  // split, the pieces stand in for the deleted body.
  if (pieces.empty() && body->lump()) pieces.push_back(body);
  bodies.add_all(pieces);
  return true;
}
