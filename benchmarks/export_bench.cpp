// The export of the plates among the models in the folders that QELM_BENCH_MODELS names, under
// the pre-processing of the targets that take B-splines only. Each iteration imports the model
// afresh, with the default healing, and times the export alone: its pre-processing and the
// reading of the exported bodies.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_models.h"
#include "model/capture.h"
#include "model/model_file.h"
#include "toolkit/brep/brep_exporter.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"

namespace {

namespace fs = std::filesystem;

/// The options that switch each target's pre-processing on.
constexpr const char* kPreprocessings[] = {"PreprocessBodyPreProcessVda",
                                           "PreprocessBodyPreProcessY4"};
/// Models whose names start so are plates: flat, with many holes.
constexpr std::string_view kPlate = "plate-";

void exportPreprocessed(benchmark::State& state, const fs::path& file, const char* option) {
  const KVORHandle<model::SourceDocument> source = new model::SourceDocument(model::readFile(file));
  KVOROptions options;
  options.AddOption(option, true);
  const auto readBodies = [](KVORExportRepresentation& exporter) {
    benchmark::DoNotOptimize(model::capture(static_cast<KVORBRepExporter&>(exporter)));
    return KVOR_RESULT_SUCCESS;
  };
  for (auto _ : state) {
    KVORConverter converter;
    KVORQelmDocument document;
    if (!translateInto(state, converter, *source, options, document)) break;
    const auto start = std::chrono::steady_clock::now();
    const KVORResult exported = converter.Export(document, kKVORRepTypeBRep, readBodies);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (exported != KVOR_RESULT_SUCCESS) {
      state.SkipWithError("the export failed");
      break;
    }
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const fs::path& file : benchModelFiles()) {
    const std::string stem = file.stem().string();
    if (!stem.starts_with(kPlate)) continue;
    for (const char* option : kPreprocessings) {
      const std::string name = "export/" + stem + "/" + option;
      benchmark::RegisterBenchmark(name.c_str(), exportPreprocessed, file, option)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
