#include "KVORQelmPoolPass.h"
#include "kernel/queries/gaps.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/edge.h"
#include "qe_standard_repair.h"
#include "toolkit/base/environment.h"
#include "toolkit/base/thread_pool.h"

namespace {

const bool kCheckOnPool = KVOREnvironment::GetVariable("NQV_ENABLE_PARALLEL_CHECK_EDGE");

struct EdgeErrorRecord {
  EDGE* edge = nullptr;
  /// Nothing when it could not be measured.
  std::optional<double> error;
};

/// Only reads the model, so it needs no history.
class KVORQelmEdgeErrorJob : public KVORThreadJob {
  void Run(void* item) override {
    auto& record = *static_cast<EdgeErrorRecord*>(item);
    errorTrap([&] { record.error = calculate_edge_error(record.edge); });
  }
};

void CheckExactEdgeErrorsOnPool(std::vector<EdgeErrorRecord>& records, gap_report& replaced,
                                const teo_data& data) {
  KVORQelmEdgeErrorJob job;
  for (EdgeErrorRecord& record : records) KVORSingletonThreadPool::Enqueue(&job, &record);
  KVORSingletonThreadPool::WaitForAllCurrentJobs();
  for (const EdgeErrorRecord& record : records) {
    if (record.error) {
      settle_edge_error(record.edge, *record.error, replaced, gap_action::tolerize, ZEQresabs,
                        data);
    }
  }
}

}  // namespace

void CheckEdgeErrorsParallel(const ENTITY_LIST& edges, gap_report& replaced, const teo_data& data) {
  std::vector<EdgeErrorRecord> exact;
  ENTITY_LIST others;
  for (EDGE* edge : edges.to_vector<EDGE>()) {
    if (HasExactEdgeGeometry(edge)) {
      exact.push_back({edge, {}});
    } else {
      others.add(edge);
    }
  }
  CheckExactEdgeErrorsOnPool(exact, replaced, data);
  check_edge_error(others, replaced, gap_action::tolerize, ZEQresabs, data);
}

void CheckEdgeErrors(const ENTITY_LIST& edges, gap_report& replaced, const teo_data& data) {
  if (kCheckOnPool && mayStartPoolPass()) {
    CheckEdgeErrorsParallel(edges, replaced, data);
  } else {
    check_edge_error(edges, replaced, gap_action::tolerize, ZEQresabs, data);
  }
}
