#include "kernel/queries/remembered_gaps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "kernel/geometry/entities.h"
#include "kernel/queries/gaps.h"
#include "kernel/state/outcome.h"
#include "kernel/topology/face.h"
#include "kernel/topology/walk.h"

namespace {

/// The versions of everything that a coedge's gap is measured on; 0 where there is nothing.
using Footprint = std::array<std::uint64_t, 11>;

std::uint64_t versionOf(const ENTITY* entity) { return entity ? entity->version() : 0; }

Footprint footprintOf(const COEDGE& coedge) {
  Footprint seen{};
  std::size_t next = 0;
  const auto note = [&](const ENTITY* entity) { seen[next++] = versionOf(entity); };
  note(&coedge);
  note(coedge.geometry());
  note(coedge.owner());
  const FACE* face = coedge.face();
  note(face);
  note(face ? face->geometry() : nullptr);
  const EDGE* edge = coedge.edge();
  note(edge);
  note(edge ? edge->geometry() : nullptr);
  // Without a range of its own, an edge runs between its vertices.
  if (edge && !edge->stored_range()) {
    for (const VERTEX* vertex : {edge->start(), edge->end()}) {
      note(vertex);
      note(vertex ? vertex->geometry() : nullptr);
    }
  }
  return seen;
}

struct Remembered {
  Footprint footprint;
  double gap;
};

/// The gaps of one thread's outermost open scope.
struct Memory {
  std::unordered_map<const COEDGE*, Remembered> gaps;
  std::size_t measured = 0;
  double worth = -1;
};

thread_local Memory* opened = nullptr;

}  // namespace

remembered_gaps::remembered_gaps(double worth) : outermost_(!opened) {
  if (!outermost_) return;
  opened = new Memory;
  opened->worth = worth;
}

remembered_gaps::~remembered_gaps() {
  if (outermost_) delete std::exchange(opened, nullptr);
}

std::size_t remembered_gaps::measured() const { return opened ? opened->measured : 0; }

double remembered_coedge_error(const COEDGE* coedge) {
  Memory* const memory = opened;
  if (!memory || !coedge) return calculate_coedge_error(coedge);
  auto& gaps = memory->gaps;
  // Where every gap so far was within its worth, there is nothing to look up.
  const auto found = gaps.empty() ? gaps.end() : gaps.find(coedge);
  if (found != gaps.end() && found->second.footprint == footprintOf(*coedge))
    return found->second.gap;
  const double gap = calculate_coedge_error(coedge);
  ++memory->measured;
  // The measure only reads: the footprint is the same after it as before.
  if (gap > memory->worth) {
    gaps.insert_or_assign(coedge, Remembered{footprintOf(*coedge), gap});
  } else if (found != gaps.end()) {
    gaps.erase(found);
  }
  return gap;
}

double remembered_edge_error(const EDGE* edge) {
  double error = 0;
  for (const COEDGE* coedge : coedgesOf(required(edge)))
    error = std::max(error, remembered_coedge_error(coedge));
  return error;
}
