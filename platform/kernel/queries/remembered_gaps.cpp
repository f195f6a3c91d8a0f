#include "kernel/queries/remembered_gaps.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "kernel/geometry/entities.h"
#include "kernel/queries/gaps.h"
#include "kernel/state/footprint.h"
#include "kernel/state/outcome.h"
#include "kernel/topology/face.h"
#include "kernel/topology/walk.h"

namespace {

/// What a coedge's gap is a function of: the versions of the coedge, its pcurve, its loop, face
/// and surface and of the edge's curve, with the edge's sense and the coedge's range. Not the
/// versions of the edge and its vertices, which change with their tolerances: their share in the
/// gap is the sense and the range. The gap along the pcurve also takes the tolerances of the
/// coedge's vertices.
using Footprint = version_footprint<11>;

Footprint footprintOf(const COEDGE& coedge, bool withEnds) {
  Footprint seen;
  seen.note(&coedge);
  seen.note(coedge.geometry());
  seen.note(coedge.owner());
  const FACE* face = coedge.face();
  seen.note(face);
  seen.note(face ? face->geometry() : nullptr);
  const EDGE* edge = coedge.edge();
  seen.note(edge ? edge->geometry() : nullptr);
  if (!edge) return seen;
  seen.note_value(edge->sense() == FORWARD ? std::uint64_t{1} : std::uint64_t{2});
  const ZEQinterval range = coedge.param_range();
  seen.note_value(range.start_pt());
  seen.note_value(range.end_pt());
  if (!withEnds) return seen;
  for (const VERTEX* vertex : {coedge.start(), coedge.end()})
    seen.note_value(vertex ? vertex->get_tolerance() : -1);
  return seen;
}

struct Remembered {
  Footprint footprint;
  double gap;
};

/// The gaps of one thread's outermost open scope.
struct Memory {
  std::unordered_map<const COEDGE*, Remembered> gaps, pcurveGaps;
  std::size_t measured = 0;
  double worth = -1;
};

thread_local Memory* opened = nullptr;

/// `measure` of the coedge, from those `kept` where its footprint is the same.
template <double (*measure)(const COEDGE*), bool withEnds>
double remembered(const COEDGE* coedge, std::unordered_map<const COEDGE*, Remembered> Memory::*kept,
                  double worth) {
  Memory* const memory = opened;
  if (!memory || !coedge) return measure(coedge);
  auto& gaps = memory->*kept;
  // Where every gap so far was within its worth, there is nothing to look up.
  const auto found = gaps.empty() ? gaps.end() : gaps.find(coedge);
  if (found != gaps.end() && found->second.footprint == footprintOf(*coedge, withEnds))
    return found->second.gap;
  const double gap = measure(coedge);
  ++memory->measured;
  // The measure only reads: the footprint is the same after it as before.
  if (gap > worth) {
    gaps.insert_or_assign(coedge, Remembered{footprintOf(*coedge, withEnds), gap});
  } else if (found != gaps.end()) {
    gaps.erase(found);
  }
  return gap;
}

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
  return remembered<calculate_coedge_error, false>(coedge, &Memory::gaps,
                                                   opened ? opened->worth : 0);
}

double remembered_pcurve_error(const COEDGE* coedge) {
  // Only tolerant edges are asked for them, and each measure costs many: every one is kept.
  return remembered<calculate_pcurve_error, true>(coedge, &Memory::pcurveGaps, -1.0);
}

double remembered_edge_error(const EDGE* edge) {
  double error = 0;
  for (const COEDGE* coedge : coedgesOf(required(edge)))
    error = std::max(error, remembered_coedge_error(coedge));
  return error;
}
