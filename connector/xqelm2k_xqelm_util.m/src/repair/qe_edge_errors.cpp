#include <algorithm>

#include "KVORQelmPoolPass.h"
#include "kernel/queries/gaps.h"
#include "kernel/state/algorithmic_versions.h"
#include "kernel/state/api_block.h"
#include "kernel/state/history.h"
#include "kernel/topology/edge.h"
#include "qe_standard_repair.h"
#include "toolkit/base/environment.h"
#include "toolkit/base/thread_pool.h"

namespace {

const bool kCheckOnPool = KVOREnvironment::GetVariable("NQV_ENABLE_PARALLEL_CHECK_EDGE");

/// From this version on, the pool's measuring errors are kernel warnings as well.
constexpr algorithmic_version kWarnsOfMeasuringErrors{12, 0, 0};
/// From this version on, a replacement runs in an API block of its own and measures for itself.
constexpr algorithmic_version kReplacesInItsOwnBlock{15, 0, 0};

/// Lists the problems that `check` meets in the order of the edges they name, whatever order they
/// were met in: the pool measures edges as its threads come free, and the kernel's own check takes
/// up the others after it.
template <class Check>
void listInEdgeOrder(const ENTITY_LIST& edges, Check&& check) {
  std::vector<error_info> met;
  {
    const problems_list_prop pass;
    check();
    met = pass.list().entries();
  }
  // Problems of no edge of the pass keep their places, after those of the edges.
  const auto rank = [&](const error_info& problem) {
    const int index = edges.lookup(problem.entity);
    return index < 0 ? edges.count() : index;
  };
  std::ranges::stable_sort(met, {}, rank);
  for (error_info& problem : met) add_problem_to_current_problems_list(std::move(problem));
}

/// Settles one measured edge by the kernel's rules: with the replace flag, as the kernel's own
/// check tolerizes; without it, as that check lists.
void settleMeasuredEdge(KVORQelmEdgeErrorJob& job, const EdgeErrorRecord& record) {
  if (!job.Replaces()) {
    return settle_edge_error(record.edge, record.error, job.replaced(), gap_action::list,
                             job.tolerance(), job.account());
  }
  const auto replace = [&job](EDGE& edge, double gap, TEDGE*& made) {
    return job.ReplaceEdge(edge, gap, made);
  };
  tolerize_edge_error(record.edge, record.error, job.replaced(), job.tolerance(), job.account(),
                      replace);
}

void CheckExactEdgeErrorsOnPool(KVORQelmEdgeErrorJob& job, const ENTITY_LIST& edges) {
  job.StartRun();
  std::vector<EdgeErrorRecord> records;
  for (EDGE* edge : edges.to_vector<EDGE>()) records.push_back({edge});
  {
    const pool_pass_scope onPool;
    for (EdgeErrorRecord& record : records) KVORSingletonThreadPool::Enqueue(&job, &record);
    KVORSingletonThreadPool::WaitForAllCurrentJobs();
  }

  for (const EdgeErrorRecord& record : records) {
    if (!record.edge || job.Skips(record.edge)) continue;
    if (record.ok || job.RefusedForItsGap(record.edge)) settleMeasuredEdge(job, record);
    const auto& tooLarge = job.replaced().too_large;
    job.ListProblemsOf(record.edge,
                       std::ranges::count(tooLarge, record.edge, &uncovered_gap::entity) > 0);
  }
}

}  // namespace

bool IsKernelOptionOn(const option_header* option) { return option && option->on(); }

KVORQelmEdgeErrorJob::KVORQelmEdgeErrorJob(double tolerance, teo_data& account,
                                           gap_report& replaced, gap_action action)
    : replaced_(&replaced),
      account_(account),
      tolerance_(tolerance),
      action_(action),
      smoothPCurves_(find_option("tqh_c2_pcurve")),
      pcurveFit_(find_option("tqh_pcurve_fit_tol")) {}

bool KVORQelmEdgeErrorJob::Skips(const EDGE* edge) const {
  return is_TEDGE(edge) && account_.get_ignore_Tentities();
}

void KVORQelmEdgeErrorJob::ExecuteJob(EdgeErrorRecord* record) {
  if (!record || Skips(record->edge)) return;
  EDGE* edge = record->edge;
  record->error = ZEQresabs;
  const outcome measured = errorTrap([&] {
    record->error = calculate_edge_error(edge);
    // A gap within the tolerance needs no covering.
    if (account_.get_check_max_gap() && record->error > tolerance_ &&
        !account_.covers(edge, record->error))
      sys_error(TOL_GAP_TOO_LARGE, {}, {edge});
  });
  if (measured.ok()) return;

  record->ok = 0;
  const KVORMutex::LockGuard_t lock(mutex_);
  const problems_list_prop onThisPass(met_);
  // Both are told, and stay apart in the list. The warning says that the pass went on past a
  // kernel error, for whoever reads the warnings of the call; the error is the edge's own
  // problem, the reason it keeps its geometry.
  if (GET_ALGORITHMIC_VERSION() >= kWarnsOfMeasuringErrors)
    sys_warning(measured.error_number(), edge, measured.text());
  add_problem_to_current_problems_list(prepare_ent_error_info(measured, edge, problem_error));
}

outcome KVORQelmEdgeErrorJob::ReplaceEdge(EDGE& edge, double gap, TEDGE*& made) const {
  return apiBlock([&] {
    tolerize_options options;
    options.set_make_C2_pcurves(IsKernelOptionOn(smoothPCurves_));
    double fit = -1.0;
    if (pcurveFit_) fit = pcurveFit_->type() == double_option ? pcurveFit_->value() : 0.0;
    options.set_pcurve_req_tol(fit < -ZEQresmch ? gap : fit);

    // The inner block is the error trap; unlike a bare trap, it undoes what it fails in.
    const outcome replaced =
        GET_ALGORITHMIC_VERSION() >= kReplacesInItsOwnBlock
            ? replace_edge_with_tedge(&edge, made, options)
            : apiBlock([&] { replace_edge_with_tedge_internal(&edge, gap, made, options); });
    if (replaced.ok()) return;
    made = nullptr;
    add_problem_to_current_problems_list(prepare_ent_error_info(replaced, &edge, problem_error));
  });
}

bool KVORQelmEdgeErrorJob::RefusedForItsGap(const EDGE* edge) const {
  const KVORMutex::LockGuard_t lock(mutex_);
  return std::ranges::any_of(met_.entries(), [&](const error_info& problem) {
    return problem.entity == edge && problem.error == TOL_GAP_TOO_LARGE;
  });
}

void KVORQelmEdgeErrorJob::ListProblemsOf(const EDGE* edge, bool keepsItsGap) {
  const KVORMutex::LockGuard_t lock(mutex_);
  for (const error_info& problem : met_.entries()) {
    // The kernel's rules list a gap that stays too large after they have renewed stray pcurves.
    if (problem.entity == edge && (keepsItsGap || problem.error != TOL_GAP_TOO_LARGE))
      add_problem_to_current_problems_list(problem);
  }
}

void CheckEdgeErrorsSerial(KVORQelmEdgeErrorJob& job, const ENTITY_LIST& edges) {
  if (job.action() == gap_action::list) {
    return check_edge_error(edges, job.replaced(), gap_action::list, job.tolerance(),
                            job.account());
  }
  tolerize_edge_errors(edges, job.replaced(), job.tolerance(), job.account());
}

void CheckEdgeErrorsParallel(KVORQelmEdgeErrorJob& job, const ENTITY_LIST& edges) {
  listInEdgeOrder(edges, [&] {
    ENTITY_LIST exact, others;
    for (EDGE* edge : edges.to_vector<EDGE>())
      (HasExactEdgeGeometry(edge) ? exact : others).add(edge);
    CheckExactEdgeErrorsOnPool(job, exact);
    CheckEdgeErrorsSerial(job, others);
  });
}

void CheckEdgeErrors(KVORQelmEdgeErrorJob& job, const ENTITY_LIST& edges) {
  if (kCheckOnPool && mayStartPoolPass()) {
    CheckEdgeErrorsParallel(job, edges);
  } else {
    CheckEdgeErrorsSerial(job, edges);
  }
}
