/*
 * Sorts out which loop of a face bounds it and which are holes, and spreads the loops over sibling
 * faces where no such order can be made. For each face, loops the kernel names as misoriented are
 * reversed first, since the kinds are read after that and steer the choice between leaving,
 * reordering and splitting. Whether the body has several faces is settled once at the start: if
 * so, split-off faces join the shell, otherwise each becomes a body of its own.
 */
#include "KVORQelmLoopRepair.h"

#include <algorithm>

#include "kernel/checks/face_loops.h"
#include "kernel/edits/make.h"
#include "kernel/edits/reverse.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/containment.h"
#include "kernel/queries/face_domain.h"
#include "kernel/queries/loops.h"
#include "kernel/queries/measure.h"
#include "kernel/queries/remembered_faces.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_loopcontainment.h"
#include "qe_sibling_face.h"
#include "qe_vertextag.h"

namespace {

// Pairs a loop with the kind it is taken to have. The kind is not read again from the kernel, so a
// loop reversed without reverse() leaves its record stale.
struct KVORQelmLoopRecord {
  LOOP* loop;
  loop_type kind;

  /// Turns a periphery into a hole, or a hole into a periphery.
  void reverse() {
    reverse_loop(loop);
    // Anything that is not a hole becomes one, a loop of unknown kind included.
    kind = kind == loop_hole ? loop_periphery : loop_hole;
  }

  /// Whether the start of `other` lies within it, whichever way it runs.
  bool encloses(const KVORQelmLoopRecord& other) const {
    // A loop without a start vertex raises an error here, outside the trap; the block around
    // FindEnclosingLoop catches it and no periphery is set.
    const ZEQposition p = required(required(other.loop->start()).start()).position();
    point_containment place = point_unknown;
    errorTrap([&] { place = point_in_loop(p, loop); });
    // A hole runs the other way, so the kernel calls the points within its outline outside.
    return (kind == loop_periphery && place == point_inside) ||
           (kind == loop_hole && place == point_outside);
  }
};

/// The loops of one face, while it is repaired.
class KVORQelmFaceLoopInfo {
 public:
  KVORQelmFaceLoopInfo(FACE* face, bool severalFaces) : face_(face), severalFaces_(severalFaces) {
    const std::vector<loop_type> types = remembered_loop_types(face);
    // Kinds are matched to loops by position, so both lists must have the same order and length.
    std::size_t at = 0;
    for (LOOP* loop : loopsOf(*face)) loops_.push_back({loop, types[at++]});
  }

  bool Repair() {
    // Points bound nothing: a face for each would cover the whole surface again.
    if (loops_.size() > 1 && HasOnlyPointLoops()) return true;
    // On a sphere or a torus a lone loop bounds a face on either side of it, cap or pierced
    // surface: the way it runs is all that tells which is meant.
    if (loops_.size() == 1 && IsOnBorderlessSurface()) return true;
    // `periphery_` is still null here, so every loop of kind periphery is turned into a hole.
    if (std::ranges::any_of(loops_, isSeparation, &KVORQelmLoopRecord::kind))
      return ReverseExtraPeripheries();
    // The pointer leads into `loops_`, which must not grow from here on.
    apiBlock([&] { periphery_ = FindEnclosingLoop(); });
    if (loops_.size() == 1) ChooseOnlyLoop();
    return MakePeripheryFirst() || SplitByLoops();
  }

  const std::vector<FACE*>& GetNewFaces() const { return newFaces_; }

 private:
  bool HasOnlyPointLoops() const { return std::ranges::none_of(edgesOf(face_), &EDGE::geometry); }

  bool IsOnBorderlessSurface() const {
    bool borderless = false;
    errorTrap([&] { borderless = face_chart(*face_).borderless(); });
    return borderless;
  }

  KVORQelmLoopRecord* FindEnclosingLoop() {
    for (auto first = loops_.begin(); first != loops_.end(); ++first) {
      for (auto second = first + 1; second != loops_.end(); ++second) {
        if (second->encloses(*first)) return &*second;
        if (first->encloses(*second)) return &*first;
      }
    }
    // Null when no loop lies within another, as with loops side by side, which leads on to
    // SplitByLoops.
    return nullptr;
  }

  void ChooseOnlyLoop() {
    constexpr double kAccuracy = 0.001;
    periphery_ = &loops_.front();
    double area = 0;
    // The loop is the face's only one, so the sign of the face's area tells which way it runs. An
    // area of -4 makes it a hole, which MakePeripheryFirst then reverses. Off a plane the
    // remembered kind stands.
    if (is_PLANE(face_->geometry()) && api_ent_area(face_, kAccuracy, area).ok())
      periphery_->kind = area > 0 ? loop_periphery : loop_hole;
  }

  bool MakePeripheryFirst() {
    if (!periphery_) return false;
    if (periphery_->kind == loop_hole) periphery_->reverse();
    ReverseExtraPeripheries();
    if (face_->loop() != periphery_->loop) {
      std::vector<LOOP*> order = loopsOf(*face_).to_vector();
      // Stable, so the holes keep their order behind the periphery.
      std::ranges::stable_partition(order,
                                    [&](const LOOP* loop) { return loop == periphery_->loop; });
      set_loops(*face_, order);
    }
    // Of four loops three must be holes by now. If one is of another kind, a lone face is split
    // instead, while a face among several is accepted as it is.
    const auto holes = std::ranges::count(loops_, loop_hole, &KVORQelmLoopRecord::kind);
    return holes == std::ssize(loops_) - 1 || severalFaces_;
  }

  bool ReverseExtraPeripheries() {
    for (KVORQelmLoopRecord& record : loops_) {
      if (record.kind == loop_periphery && &record != periphery_) record.reverse();
    }
    return true;
  }

  /// The last loop stays on the face itself.
  bool SplitByLoops() {
    // Goes by the classification stored on the loops, not by the records. For loops A, B and C, A
    // and B each get a new face and C stays; holes are reversed first, since each now bounds a
    // face alone.
    const std::vector<LOOP*> loops = loopsOf(*face_).to_vector();
    if (loops.empty()) return false;
    if (loops.front()->get_classification() == loop_periphery &&
        std::ranges::count(loops, loop_unknown, &LOOP::get_classification) > 0) {
      return false;
    }
    for (LOOP* loop : loops) {
      if (loop->get_classification() == loop_hole) reverse_loop(loop);
      if (loop == loops.back()) break;
      // Without a shell the new face belongs to no body yet, so that MakeBodyOf can build one from
      // it.
      newFaces_.push_back(makeSiblingFace(*face_, severalFaces_ ? face_->shell() : nullptr));
      set_loops(*newFaces_.back(), {loop});
    }
    set_loops(*face_, {loops.back()});
    return true;
  }

  FACE* face_;
  bool severalFaces_;
  std::vector<KVORQelmLoopRecord> loops_;
  std::vector<FACE*> newFaces_;
  /// The loop that encloses the others, when one has been found.
  KVORQelmLoopRecord* periphery_ = nullptr;
};

void reverseLoopsThatTheKernelNames(const FACE* face) {
  const outcome verdict = remembered_face_loops_check(face);
  if (verdict.error_number() != GEOMHUSK_MISORIENTED_LOOP &&
      verdict.error_number() != GEOMHUSK_MISORIENTED_LOOPS) {
    return;
  }
  // Reversing applies only to these two verdicts; other errors may name loops that run the right
  // way.
  for (ENTITY* named : verdict.get_entities_alive()) {
    if (LOOP* loop = as<LOOP>(named)) reverse_loop(loop);
  }
}

void minimizeVertexReferals(const BODY* body) {
  for (Qe_VertexTag* vertex : tagOf(body)->getVertices()) vertex->minimizeReferals();
}

}  // namespace

bool KVORQelmLoopRepair::RepairFaceLoops() {
  // A copy taken up front, so faces added to the shell during the repair are not visited
  // themselves.
  const std::vector<FACE*> faces = facesOf(body_);
  severalFaces_ = faces.size() > 1;
  KVORDynamicArray<FACE*> newFaces;
  for (FACE* face : faces) {
    reverseLoopsThatTheKernelNames(face);
    KVORQelmFaceLoopInfo info(face, severalFaces_);
    info.Repair();
    newFaces.appendAll(info.GetNewFaces());
  }
  if (!severalFaces_) {
    // One block for each face, so a body that cannot be made does not stop the others.
    for (FACE* face : newFaces) apiBlock([&] { MakeBodyOf(face); });
  } else if (!newFaces.empty()) {
    minimizeVertexReferals(body_);
  }
  return true;
}

void KVORQelmLoopRepair::MakeBodyOf(FACE* face) {
  BODY* body = nullptr;
  // Raises on failure, so only a finished body gets into `newBodies_`.
  check_outcome(api_mk_by_faces({face}, body));
  minimizeVertexReferals(body);
  newBodies_.append(tagOf(body));
}
