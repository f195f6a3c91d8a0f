/*
 * Answers the toolkit's questions about a loop by walking the kernel loop behind the tag, and
 * hands its coedges, face and vertex back as tags. Nothing is kept here between calls, so each
 * answer follows the kernel loop as it is then. The test for a degenerate loop decides whether
 * there is a vertex to give.
 */
#include "qe_looptag.h"

#include "kernel/geometry/entities.h"
#include "kernel/queries/loops.h"
#include "kernel/topology/walk.h"
#include "qe_chain.h"

namespace {

constexpr double kApexTolerance = 10 * ZEQresabs;

bool startsAtConeApex(const COEDGE& coedge) {
  const CONE* on = coedge.face() ? as<CONE>(coedge.face()->geometry()) : nullptr;
  const VERTEX* start = coedge.start();
  return on && !on->equation().cylinder() && start && start->geometry() &&
         same_point(on->equation().get_apex(), start->position(), kApexTolerance);
}

}  // namespace

int Qe_LoopTag::getNumberOfCoedges() const { return getDef() ? coedgesOf(*getDef()).count() : 0; }

Qe_CoedgeTag* Qe_LoopTag::getCoedgeAt(int index) const {
  return getDef() ? tagAlong(coedgesOf(*getDef()), index) : nullptr;
}

KVORDynamicArray<Qe_CoedgeTag*> Qe_LoopTag::getCoedges() const {
  return getDef() ? tagsOf(coedgesOf(*getDef())) : KVORDynamicArray<Qe_CoedgeTag*>();
}

Qe_FaceTag* Qe_LoopTag::getFace() const { return tagOf(getDef()->face()); }

bool Qe_LoopTag::isOuterLoop() const {
  const LOOP* loop = getDef();
  if (!loop || !loop->face()) return false;
  // A face's single loop is outer without asking the kernel; with several, both queries must
  // succeed and agree.
  if (!loop->face()->loop()->next()) return true;

  loop_type type = loop_unknown;
  bool external = false;
  return api_loop_type(loop, type).ok() && type == loop_periphery &&
         api_loop_external(loop, external).ok() && external;
}

bool Qe_LoopTag::isDegenerate() const {
  const COEDGE* coedge = getDef()->start();
  // A degenerate loop has one coedge, which is its own successor. It then needs a cone's apex as
  // start and no partner, or an edge without a curve.
  if (!coedge || coedge->next() != coedge) return false;
  if (!coedge->partner() && startsAtConeApex(*coedge)) return true;
  return coedge->edge() && !coedge->edge()->geometry();
}

Qe_VertexTag* Qe_LoopTag::getVertex() const {
  return isDegenerate() ? tagOf(getDef()->start()->start()) : nullptr;
}

void Qe_LoopTag::reverse() { getDef()->reverse(); }
