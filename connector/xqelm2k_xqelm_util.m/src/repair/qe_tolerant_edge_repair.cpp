/*
 * Mends the geometry of tolerant edges. FixTolerantEdgeGeometry runs CheckAndFixTolerantEdge on
 * each entity and turns to splitting at the curve's discontinuities only when that fails. The
 * check tries the TTI fix first and regenerates bad pcurves only if that does not succeed. Pieces
 * of a split go through the same check, but are not split again.
 */
#include <algorithm>

#include "kernel/edits/tolerant_geometry.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytagUtils.h"
#include "qe_standard_repair.h"

namespace {

constexpr int kMostControlPoints = 4000;

/// The edge's first coedge and its partner, as far as it has them.
std::vector<COEDGE*> firstTwoCoedges(const EDGE& edge) {
  std::vector<COEDGE*> coedges = coedgesOf(edge).to_vector();
  coedges.resize(std::min<size_t>(coedges.size(), 2));
  return coedges;
}

/// Switches "new_pcurve" off, for the length of a scope, for an edge that lies on its surfaces.
class HeldPCurveMethod {
 public:
  explicit HeldPCurveMethod(const EDGE& edge) {
    // When one of these coedges misses its surface, the option keeps the value it has.
    if (option_is_on("new_pcurve") &&
        std::ranges::none_of(firstTwoCoedges(edge), CoedgeCurveOffSurface)) {
      off_.emplace("new_pcurve", 0);
    }
  }

 private:
  std::optional<pushed_option> off_;
};

bool FixTolerantEdgeTTI(EDGE& edge) {
  if (!stch_tti_error_present_in_tedge(&edge)) return true;
  const HeldPCurveMethod held(edge);
  return stch_fix_tti(&edge);
}

bool FixTolerantCoedgeBadGeometry(EDGE& edge) {
  const std::vector<COEDGE*> coedges = firstTwoCoedges(edge);
  const HeldPCurveMethod held(edge);
  for (COEDGE* coedge : coedges) {
    if (tm_check_tedge_tcoedge_bad_geom(coedge)) RegenerateCoedgePCurve(coedge, true);
  }
  // Tested again after regenerating: true means that nothing bad is left, also when nothing was
  // bad at the start.
  return std::ranges::none_of(coedges, tm_check_tedge_tcoedge_bad_geom);
}

// 4000 control points pass and 4001 do not; a coedge without a pcurve fails too. Edges that are
// not tolerant or have no curve pass unexamined.
bool TolerantEdgeCurvesWithinLimit(const EDGE& edge) {
  if (!is_TEDGE(&edge) || !edge.geometry()) return true;
  return std::ranges::all_of(firstTwoCoedges(edge), [](const COEDGE* coedge) {
    const bs2_curve bs = coedge->geometry() ? coedge->geometry()->equation().cur() : nullptr;
    return bs && bs->get_cur().count() <= kMostControlPoints;
  });
}

/// Fails when a piece is still inconsistent.
outcome splitAtDiscontinuities(EDGE& edge) {
  if (edge.geometry()->equation().all_discontinuities(3).empty()) return {};
  ENTITY_LIST pieces;
  FixTolerantEdgeAtCoedge(edge.coedge(), &pieces);
  for (EDGE* piece : pieces.to_vector<EDGE>()) {
    for (COEDGE* coedge : firstTwoCoedges(*piece)) RegenerateCoedgePCurve(coedge, true);
    if (!TolerantEdgeCurvesWithinLimit(*piece) || !CheckAndFixTolerantEdge(piece))
      return API_FAILED;
  }
  return {};
}

}  // namespace

bool CheckAndFixTolerantEdge(ENTITY* entity) {
  TEDGE* edge = as<TEDGE>(entity);
  if (!edge || !edge->geometry()) return true;
  bool fixed = false;
  errorTrap([&] { fixed = FixTolerantEdgeTTI(*edge); });
  if (!fixed) errorTrap([&] { fixed = FixTolerantCoedgeBadGeometry(*edge); });
  return fixed;
}

void FixTolerantEdgeGeometry(const ENTITY_LIST& entities) {
  const Qe_RepairOptions options;
  for (ENTITY* entity : entities) {
    // Only a tolerant edge with a curve can fail the check, so the cast never meets a vertex. When
    // a piece cannot be mended, API_FAILED makes the block undo the split.
    if (!CheckAndFixTolerantEdge(entity))
      apiBlock([&] { return splitAtDiscontinuities(*as<EDGE>(entity)); });
  }
}
