#include "kernel/queries/remembered_faces.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/checks/face_loops.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/face_domain.h"
#include "kernel/queries/loops.h"
#include "kernel/queries/measure.h"
#include "kernel/state/api_block.h"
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

/// A face's traced domain, when it could be traced, and the verdict on its loops.
struct known_loops {
  face_footprint footprint;
  std::shared_ptr<const face_domain> domain;
  outcome verdict;
  loop_counts counts;
};

/// What one thread's outermost open scope keeps.
struct Memory {
  std::unordered_map<const FACE*, known_area> areas;
  std::unordered_map<const FACE*, known_loops> loops;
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

namespace {

known_loops judgedLoops(const FACE& face, face_footprint footprint) {
  std::shared_ptr<const face_domain> domain;
  loop_counts counts;
  const outcome verdict = errorTrap([&] {
    domain = std::make_shared<const face_domain>(face);
    return check_face_loops(*domain, &counts);
  });
  return {std::move(footprint), std::move(domain), verdict, counts};
}

/// What is known of the face's loops, worked out afresh where the face has changed.
const known_loops& knownLoops(Memory& memory, const FACE& face) {
  face_footprint footprint(face);
  const auto known = memory.loops.find(&face);
  if (known != memory.loops.end() && known->second.footprint == footprint) return known->second;
  return memory.loops.insert_or_assign(&face, judgedLoops(face, std::move(footprint)))
      .first->second;
}

/// The loop's type from its face's domain, as `api_loop_type` finds it from the loop alone.
loop_type typeIn(const face_domain& domain, const LOOP& loop) {
  const auto traced = std::ranges::find(domain.loops(), &loop, &boundary_loop::loop);
  if (traced == domain.loops().end()) return loop_unknown;
  if (!traced->degenerate()) return type_of(*traced);
  return domain.chart().poles().empty() ? loop_hole : type_of(*traced, domain);
}

}  // namespace

outcome remembered_face_loops_check(const FACE* face, loop_counts* counts) {
  Memory* const memory = opened;
  if (!memory || !face) return api_check_face_loops(face, counts);
  const known_loops& known = knownLoops(*memory, *face);
  if (counts) *counts = known.counts;
  return known.verdict;
}

std::vector<loop_type> remembered_loop_types(FACE* face) {
  std::vector<LOOP*> loops = loopsOf(required(face)).to_vector();
  const std::shared_ptr<const face_domain> domain =
      opened ? knownLoops(*opened, *face).domain : nullptr;
  std::vector<loop_type> types;
  for (LOOP* loop : loops) {
    loop_type type = loop_unknown;
    if (domain) {
      type = typeIn(*domain, *loop);
    } else {
      api_loop_type(loop, type);
    }
    types.push_back(type);
  }
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (types[i] != loop_unknown) loops[i]->set_classification(types[i]);
  }
  return types;
}
