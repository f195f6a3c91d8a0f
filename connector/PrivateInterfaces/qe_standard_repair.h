#pragma once

// The edge and vertex half of the standard repair.

#include "kernel/edits/tolerant.h"
#include "kernel/state/options.h"
#include "qe_vertexutil.h"

/// Gives cone faces their apex loops, rebuilds reversed pcurves, and tolerizes.
void StandardRepairFacedBody(const Qe_VertexUtil& util);
/// Makes the edges and vertices that have gaps tolerant, and reports each replacement. A gap that
/// no tolerance small enough can cover stays, with a warning.
void StandardRepairBody(BODY* body);
/// The same without the reports. When it fails, nothing has changed and `replaced` is empty.
outcome TolerizeBodyEdges(BODY* body, gap_report& replaced);
/// Warns of each entity of `gaps`, by kind and place, that it keeps its gap.
void WarnOfUncoveredGaps(const std::vector<uncovered_gap>& gaps);

/// Makes vertices tolerant, and flips edges whose curve runs backwards between their vertices.
void StandardRepairWireBody(const Qe_VertexUtil& util);
void FixWireEdgeCurveSense(const Qe_VertexUtil& util);

/// Tolerizes the edges that lie off their faces. "NQV_ENABLE_PARALLEL_CHECK_EDGE" has their errors
/// measured on the pool.
void CheckEdgeErrors(const ENTITY_LIST& edges, gap_report& replaced, const teo_data& data = {});
void CheckEdgeErrorsParallel(const ENTITY_LIST& edges, gap_report& replaced,
                             const teo_data& data = {});

/// Mends inconsistent tolerant edges among `entities`; where nothing else helps, by cutting them at
/// the discontinuities of their curves.
void FixTolerantEdgeGeometry(const ENTITY_LIST& entities);
/// True unless it is a tolerant edge that stays inconsistent.
bool CheckAndFixTolerantEdge(ENTITY* entity);

/// Rebuilds the pcurves that run against their coedges;
/// "NQV_ENABLE_PARALLEL_FIXPCURVEDIRECTIONERRORS" has that done on the pool.
void FixBodyPCurveDirectionErrors(BODY* body);
void FixPCurveDirectionErrorsParallel(const std::vector<EDGE*>& edges);
bool HasPCurveDirectionError(const COEDGE* coedge);

/// Whether the edge's curve, and the surfaces of its pcurves, need no fitted approximation.
bool HasExactEdgeGeometry(const EDGE* edge);
/// Whether the edge's curve runs off the end of the surface of the coedge's face.
bool CoedgeCurveOffSurface(const COEDGE* coedge);

/// The kernel options under which pcurves are rebuilt, for the length of a scope.
class [[nodiscard]] Qe_RepairOptions {
  pushed_option useCoedgeCurve_{"tqh_use_tcoed_3dcur", 1};
  pushed_option checkLevel_{"check_level", 30};
  pushed_option newPCurve_{"new_pcurve", option_is_on("new_pcurve") ? 0.0 : 1.0};
};
