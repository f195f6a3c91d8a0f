// Import and post-processing, healed as STEP data, of every model in the folders that the
// environment variable QELM_BENCH_MODELS names, apart by blanks.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_models.h"
#include "model/model_file.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"
#include "translate/request.h"

namespace {

namespace fs = std::filesystem;
using benchmark::Counter;

constexpr int kPoolThreads = 8;
/// This model has bodies enough to keep a pool busy.
constexpr const char* kManyBodies = "bodies-96";

void translation(benchmark::State& state, const fs::path& file, int threads) {
  const KVORHandle<model::SourceDocument> source = new model::SourceDocument(model::readFile(file));
  KVOROptions options;
  host::chooseHealing(options, "Step");
  KVORSingletonThreadPool::SetThreadCount(threads);
  KVORConverter::Timing total;
  for (auto _ : state) {
    KVORConverter converter;
    KVORQelmDocument target;
    if (!translateInto(state, converter, *source, options, target)) break;
    const KVORConverter::Timing& timing = converter.GetTiming();
    state.SetIterationTime(timing.import + timing.postProcess);
    total.import += timing.import;
    total.postProcess += timing.postProcess;
    total.postProcessOwnCpu += timing.postProcessOwnCpu;
  }
  KVORSingletonThreadPool::SetThreadCount(0);

  const auto milliseconds = [](double seconds) {
    return Counter(1e3 * seconds, Counter::kAvgIterations);
  };
  state.counters["import_ms"] = milliseconds(total.import);
  state.counters["postprocess_ms"] = milliseconds(total.postProcess);
  // The calling thread's own share, which no number of workers shortens.
  state.counters["postprocess_own_cpu_ms"] = milliseconds(total.postProcessOwnCpu);
  if (const auto faces = source->model().expected.find("faces");
      faces != source->model().expected.end() && faces->second > 0) {
    state.counters["ms_per_face"] =
        milliseconds((total.import + total.postProcess) / faces->second);
  }
}

void add(const fs::path& file, int threads) {
  std::string name = "translation/" + file.stem().string();
  if (threads > 0) name += "/pool:" + std::to_string(threads);
  benchmark::RegisterBenchmark(name.c_str(), translation, file, threads)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const fs::path& file : benchModelFiles()) {
    add(file, 0);
    if (file.stem() != kManyBodies) continue;
    // One worker shows what the pool's own bookkeeping costs.
    add(file, 1);
    add(file, kPoolThreads);
  }
  return true;
}();

}  // namespace
