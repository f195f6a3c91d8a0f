// The deep copy that the pool's healing makes of each body, on one thread: every body of each
// model in the folders that QELM_BENCH_MODELS names, imported without healing, is copied with its
// lookup inside one API block, as a pool item copies its body. Only the copying is timed; the
// copies are undone and freed between iterations.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "KVORQelmDeepCopyWithLookup.h"
#include "bench_models.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/body.h"
#include "model/model_file.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"

namespace {

namespace fs = std::filesystem;

void deepCopy(benchmark::State& state, const fs::path& file) {
  const KVORHandle<model::SourceDocument> source = new model::SourceDocument(model::readFile(file));
  KVOROptions options;
  options.AddOption("HealBody", false);
  KVORConverter converter;
  KVORQelmDocument document;
  if (!translateInto(state, converter, *source, options, document)) return;
  std::vector<ENTITY*> bodies;
  for (ENTITY* entity : *document.GetNativeEntityList()) {
    if (is_BODY(entity)) bodies.push_back(entity);
  }

  long entities = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bool copiedAll = true;
    // Undone at once, as a failed block is: the copies are lost, and freed below.
    apiBlock([&] {
      for (ENTITY* body : bodies) {
        KVORQelmDeepCopyWithLookup copier;
        copier.Add(body);
        copiedAll = copiedAll && copier.DeepCopy().ok();
        entities += copier.CountCopies();
      }
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.SetIterationTime(elapsed);
      seconds += elapsed;
      sys_error(API_FAILED);
    });
    if (!copiedAll) {
      state.SkipWithError("a body could not be copied");
      break;
    }
    free_lost_entities();
  }
  if (entities > 0) state.counters["ns_per_entity"] = 1e9 * seconds / entities;
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const fs::path& file : benchModelFiles()) {
    const std::string name = "copy/" + file.stem().string();
    benchmark::RegisterBenchmark(name.c_str(), deepCopy, file)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
