/*
 * Mends loop faults through a chain of agents that share one Qe_FaceRepairInput. The common
 * process() picks the listed faces that its agent can mend, repairs them, lets relist() sort each
 * changed face into the good or the faulty list, and passes the input on while faces remain to be
 * repaired. relist() judges by the region's stored tree and flags, without building them again.
 */
#include "qe_looprepairagents.h"

#include <algorithm>

#include "kernel/edits/split_face.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_looppairquery.h"
#include "qe_sibling_face.h"
#include "toolkit/base/error_manager.h"

namespace {

outcome splitAt(FACE* face, int direction, double value) {
  return api_split_face(face, direction == 0 ? split_at_u : split_at_v, value);
}

}  // namespace

bool Qe_LoopRepairAgent::process(Qe_FaceRepairInput& input) {
  // Works on a copy, because relist() adds to and erases from facesToRepair while the loop runs.
  Faces selected = input.facesToRepair;
  std::erase_if(selected, [&](Qe_FaceTag* face) { return !canRepair(face, input); });
  for (Qe_FaceTag* face : selected) {
    for (Qe_FaceTag* changed : repair(face, input)) relist(regionOf(changed, input), input);
  }
  return handOn(input);
}

bool Qe_LoopRepairAgent::handOn(Qe_FaceRepairInput& input) {
  // Also true at the end of the chain with faces still listed, so true does not mean that all were
  // mended.
  return input.facesToRepair.empty() || !next_ || next_->process(input);
}

Qe_FaceRegion& Qe_LoopRepairAgent::regionOf(const Qe_FaceTag* face,
                                            const Qe_FaceRepairInput& input) {
  const auto found = input.regions.find(face);
  if (found == input.regions.end() || !found->second) Gk_ErrMgr::raise("Unknown_Error");
  return *found->second;
}

void Qe_LoopRepairAgent::relist(const Qe_FaceRegion& region, Qe_FaceRepairInput& input) {
  Qe_FaceTag* const face = tagOf(region.face());
  const bool faulty = region.needsRepair();
  Faces& home = faulty ? input.facesToRepair : input.goodFaces;
  if (!home.contains(face)) home.append(face);
  std::erase(faulty ? input.goodFaces : input.facesToRepair, face);
}

void Qe_LoopRepairAgent::flipSense(Qe_FaceRegion& region) {
  region.face()->set_sense(opposite(region.face()->sense()));
  // The stored classifications belonged to the old normal. The region's records are toggled in
  // step, so that relist() sees the new state without another build.
  for (LOOP* loop : loopsOf(*region.face())) loop->set_classification(loop_unknown);
  region.walk([](Qe_LoopNode& node, int) {
    Qe_LoopRecord::toggle(node.record.first);
    if (node.record.paired()) Qe_LoopRecord::toggle(node.record.second);
    return true;
  });
}

bool Qe_PeriodicSplitAgent::canRepair(Qe_FaceTag* face, Qe_FaceRepairInput& input) {
  const std::vector<Qe_LoopNode>& roots = regionOf(face, input).roots();
  return !roots.empty() && roots.front().record.paired();
}

Qe_LoopRepairAgent::Faces Qe_PeriodicSplitAgent::repair(Qe_FaceTag* tag,
                                                        Qe_FaceRepairInput& input) {
  FACE* const face = entityOf(tag);
  const surface& closed = face->geometry()->equation();
  const int direction = closed.closed_u() ? 0 : 1;
  // The first choice is the end of the closed parameter's range. If that split fails, the line
  // comes from the widest gap between the vertices of both loops.
  if (!splitAt(face, direction, closed.param_range(direction).end_pt()).ok()) {
    const Qe_LoopRecord& band = regionOf(tag, input).roots().front().record;
    const LOOP &first = *band.first.loop, &second = *band.second.loop;
    errorTrap([&] {
      const auto line = Qe_LoopPairQuery(first, second).splitParameter(first, second, false);
      return splitAt(face, line.direction, line.value);
    });
  }
  return {tag};
}

bool Qe_FaceSenseAgent::canRepair(Qe_FaceTag* face, Qe_FaceRepairInput& input) {
  // One sound node ends the walk with false. checkParity() does not mark loops on the failed list,
  // so such a loop normally rules the turn out.
  return regionOf(face, input).walk([](const Qe_LoopNode& node, int) {
    return node.record.first.misoriented &&
           (!node.record.paired() || node.record.second.misoriented);
  });
}

Qe_LoopRepairAgent::Faces Qe_FaceSenseAgent::repair(Qe_FaceTag* face, Qe_FaceRepairInput& input) {
  flipSense(regionOf(face, input));
  return {face};
}

bool Qe_MultiOuterLoopAgent::canRepair(Qe_FaceTag* face, Qe_FaceRepairInput& input) {
  const std::vector<Qe_LoopNode>& roots = regionOf(face, input).roots();
  const auto hasIsland = [](const Qe_LoopNode& hole) { return !hole.children.empty(); };
  return roots.size() > 1 || (!roots.empty() && std::ranges::any_of(roots[0].children, hasIsland));
}

Qe_LoopRepairAgent::Faces Qe_MultiOuterLoopAgent::repair(Qe_FaceTag* face,
                                                         Qe_FaceRepairInput& input) {
  Faces result{face};
  split(regionOf(face, input), input, result);
  return result;
}

void Qe_MultiOuterLoopAgent::split(Qe_FaceRegion& region, Qe_FaceRepairInput& input,
                                   Faces& result) {
  const auto splitOff = [&](std::vector<Qe_LoopNode> nodes) {
    if (nodes.empty()) return;
    Qe_FaceRegion& piece = newFace(region, std::move(nodes), input);
    result.append(tagOf(piece.face()));
    split(piece, input, result);
  };
  std::vector<Qe_LoopNode>& roots = region.roots();
  // Needs at least one root, which canRepair() has checked. Of roots A, B and C, A stays and B and
  // C go to one new face, whose own split() keeps B and sends C to a third.
  splitOff({roots.begin() + 1, roots.end()});
  roots.resize(1);
  // An island at depth 2 becomes a root at depth 0, so its parity and its orientation flag still
  // hold.
  for (Qe_LoopNode& hole : roots.front().children) splitOff(std::exchange(hole.children, {}));
  relink(region);
}

Qe_FaceRegion& Qe_MultiOuterLoopAgent::newFace(const Qe_FaceRegion& from,
                                               std::vector<Qe_LoopNode> nodes,
                                               Qe_FaceRepairInput& input) {
  FACE* const face = makeSiblingFace(*from.face(), from.face()->shell());
  // The piece must be filed in regions, since process() looks up each returned face there and
  // regionOf() raises for one it lacks.
  return *(input.regions[tagOf(face)] = from.cloneWithRoot(face, std::move(nodes)));
}

void Qe_MultiOuterLoopAgent::relink(Qe_FaceRegion& region) {
  std::vector<LOOP*> loops;
  // The walk takes in the failed list too, so loops that could not be placed stay on this face.
  region.walk([&](const Qe_LoopNode& node, int) {
    loops.push_back(node.record.first.loop);
    if (node.record.paired()) loops.push_back(node.record.second.loop);
    return true;
  });
  set_loops(*region.face(), loops);
}
