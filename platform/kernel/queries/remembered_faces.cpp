#include "kernel/queries/remembered_faces.h"

#include <bit>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/checks/face_loops.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/measure.h"
#include "kernel/topology/walk.h"

namespace {

/// The versions of the face and of all that its loops are traced from, in the order of a walk
/// over its loops. Each version is that of one entity in one state, so while the walk meets the
/// same versions, the face is the same, bounded in the same way.
class face_footprint {
 public:
  explicit face_footprint(const FACE& face) {
    note(&face);
    note(face.geometry());
    for (const LOOP* loop : loopsOf(face)) {
      note(loop);
      for (const COEDGE* coedge : coedgesOf(*loop)) noteCoedge(*coedge);
    }
  }

  bool operator==(const face_footprint&) const = default;

 private:
  void note(const ENTITY* entity) { versions_.push_back(entity ? entity->version() : 0); }

  void noteCoedge(const COEDGE& coedge) {
    note(&coedge);
    note(coedge.geometry());
    const EDGE* edge = coedge.edge();
    note(edge);
    if (!edge) return;
    note(edge->geometry());
    for (const VERTEX* end : {edge->start(), edge->end()}) {
      note(end);
      if (end) note(end->geometry());
    }
  }

  std::vector<std::uint64_t> versions_;
};

struct known_area {
  face_footprint footprint;
  double accuracy;
  double area;
};

struct known_check {
  face_footprint footprint;
  outcome verdict;
  loop_counts counts;
};

/// What one thread's outermost open scope keeps.
struct Memory {
  std::unordered_map<const FACE*, known_area> areas;
  std::unordered_map<const FACE*, known_check> checks;
};

thread_local Memory* opened = nullptr;

}  // namespace

remembered_faces::remembered_faces() : outermost_(!opened) {
  if (outermost_) opened = new Memory;
}

remembered_faces::~remembered_faces() {
  if (outermost_) delete std::exchange(opened, nullptr);
}

double remembered_face_area(const FACE* face, double accuracy) {
  Memory* const memory = opened;
  if (!memory || !face) return ent_area_prop(face, accuracy);
  face_footprint footprint(*face);
  const auto known = memory->areas.find(face);
  if (known != memory->areas.end() && known->second.footprint == footprint &&
      std::bit_cast<std::uint64_t>(known->second.accuracy) ==
          std::bit_cast<std::uint64_t>(accuracy))
    return known->second.area;
  // The query only reads: the footprint is the same after it as before.
  const double area = ent_area_prop(face, accuracy);
  memory->areas.insert_or_assign(face, known_area{std::move(footprint), accuracy, area});
  return area;
}

outcome remembered_face_loops_check(const FACE* face, loop_counts* counts) {
  Memory* const memory = opened;
  if (!memory || !face) return api_check_face_loops(face, counts);
  face_footprint footprint(*face);
  const auto known = memory->checks.find(face);
  if (known != memory->checks.end() && known->second.footprint == footprint) {
    if (counts) *counts = known->second.counts;
    return known->second.verdict;
  }
  loop_counts found;
  outcome verdict = api_check_face_loops(face, &found);
  if (counts) *counts = found;
  memory->checks.insert_or_assign(face, known_check{std::move(footprint), verdict, found});
  return verdict;
}
