#pragma once

// The edge and vertex half of the standard repair.

#include "kernel/edits/tolerant.h"
#include "kernel/state/options.h"
#include "kernel/state/problems.h"
#include "qe_vertexutil.h"
#include "toolkit/base/mutex.h"
#include "toolkit/base/thread_pool.h"

/// Gives cone faces their apex loops, rebuilds reversed pcurves, and tolerizes.
void StandardRepairFacedBody(const Qe_VertexUtil& util);
/// Makes the edges and vertices that have gaps tolerant, and reports each replacement. A gap that
/// no tolerance small enough can cover stays, with a warning, as does each problem met.
void StandardRepairBody(BODY* body);
/// The same without the reports; the outcome carries the problems met. When it fails, nothing has
/// changed and `replaced` is empty.
outcome TolerizeBodyEdges(BODY* body, gap_report& replaced);
/// Warns of each entity of `gaps`, by kind and place, that it keeps its gap.
void WarnOfUncoveredGaps(const std::vector<uncovered_gap>& gaps);
/// Warns of each problem that tolerizing met, by the kind and place of its entity; a gap refused
/// at an entity of `warned` is not warned of again.
void WarnOfProblems(const std::vector<error_info>& problems,
                    const std::vector<uncovered_gap>& warned);

/// Makes vertices tolerant, and flips edges whose curve runs backwards between their vertices.
void StandardRepairWireBody(const Qe_VertexUtil& util);
void FixWireEdgeCurveSense(const Qe_VertexUtil& util);

/// One edge of an edge-error pass on the pool: its gap, unless it could not be measured.
struct EdgeErrorRecord {
  EDGE* edge = nullptr;
  double error = ZEQresabs;
  int ok = 1;
};

/// The edge-error pass of one tolerizing: where its replacements go, what limits them, and the
/// problems that its pool threads meet. It owns none of them but those problems. A pass that is
/// only to list finds the edges with gaps and changes nothing.
class KVORQelmEdgeErrorJob : public KVORThreadJob {
 public:
  KVORQelmEdgeErrorJob(double tolerance, teo_data& account, gap_report& replaced,
                       gap_action action = gap_action::tolerize);

  /// Measures the record's edge, on a pool thread. An edge that cannot be measured, or whose gap
  /// no tolerance may cover, is marked not ok, and is a problem of the pass.
  void ExecuteJob(EdgeErrorRecord* record);
  void Run(void* item) override { ExecuteJob(static_cast<EdgeErrorRecord*>(item)); }

  double tolerance() const { return tolerance_; }
  teo_data& account() { return account_; }
  gap_report& replaced() const { return *replaced_; }
  gap_action action() const { return action_; }
  /// Sets the replace flag from what the pass is to do; each run on the pool starts with it.
  void StartRun() { replace_ = action_ == gap_action::tolerize ? 1 : 0; }
  /// Whether this run makes tolerant edges, or only lists.
  bool Replaces() const { return replace_ != 0; }
  /// What the kernel's own check would replace the edge with, under the pass's kernel options, in a
  /// nested block. A kernel error there is a problem of the edge, the block undoes what the
  /// replacement had half done, and nothing is made; the block itself succeeds.
  outcome ReplaceEdge(EDGE& edge, double gap, TEDGE*& made) const;
  /// Moves the problems met at the edge to the current problems list. A refusal of its gap goes
  /// only while the edge keeps the gap: the kernel's rules judge it again.
  void ListProblemsOf(const EDGE* edge, bool keepsItsGap);
  /// Whether the pool refused the edge only for its gap, which the kernel's rules judge again.
  bool RefusedForItsGap(const EDGE* edge) const;
  /// Whether the pass leaves the edge alone: a tolerant one, when the account ignores tolerant
  /// edges.
  bool Skips(const EDGE* edge) const;

 private:
  gap_report* replaced_;
  teo_data& account_;
  double tolerance_;
  gap_action action_;
  int replace_ = 0;
  option_header* smoothPCurves_;
  option_header* pcurveFit_;
  mutable KVORMutex mutex_;
  problems_list met_;
};

/// Tolerizes the edges that lie off their faces. "NQV_ENABLE_PARALLEL_CHECK_EDGE" has their errors
/// measured on the pool; either way the problems met are listed in the order of `edges`.
void CheckEdgeErrors(KVORQelmEdgeErrorJob& job, const ENTITY_LIST& edges);
/// The kernel's own check.
void CheckEdgeErrorsSerial(KVORQelmEdgeErrorJob& job, const ENTITY_LIST& edges);
/// The edges of exact geometry measured on the pool, then the others by the kernel's own check.
void CheckEdgeErrorsParallel(KVORQelmEdgeErrorJob& job, const ENTITY_LIST& edges);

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

/// Whether the option's value is a logical or an integer one that is not zero.
bool IsKernelOptionOn(const option_header* option);

/// Whether the edge's curve, and the surfaces of its pcurves, need no fitted approximation.
bool HasExactEdgeGeometry(const EDGE* edge);
/// Whether the edge's curve runs off the end of the surface of the coedge's face.
bool CoedgeCurveOffSurface(const COEDGE* coedge);

/// The kernel options under which pcurves are rebuilt, for the length of a scope.
class [[nodiscard]] Qe_RepairOptions {
  pushed_option useCoedgeCurve_{"tqh_use_tcoed_3dcur", 1};
  pushed_option checkLevel_{"check_level", 30};
  pushed_option newPCurve_{"new_pcurve", IsKernelOptionOn(find_option("new_pcurve")) ? 0.0 : 1.0};
};
