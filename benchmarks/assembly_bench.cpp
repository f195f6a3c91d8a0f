#include <benchmark/benchmark.h>

#include "support/connector/assembly_source.h"
#include "support/connector/featured_source.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"

namespace {

/// The cost of an instance should not grow with their number. The warm-up keeps the first touch of
/// fresh memory, which only the larger size would pay for in every sample, out of the figures.
void InstancesOfOnePart(benchmark::State& state) {
  AssemblySource source;
  auto& top = source.define("Top");
  auto& part = source.define("Part", new FeaturedSource(testModel("solids/unit-cube")));
  for (int i = 0; i < state.range(0); ++i)
    top.components.push_back({KVORStringFromInteger(i), &part, shiftedBy(2 * i)});
  source.roots.push_back({"", &top});

  for (auto _ : state) {
    KVORConverter converter;
    KVORQelmDocument document;
    converter.Convert(source, document);
    state.SetIterationTime(converter.GetTiming().import);
  }
}
BENCHMARK(InstancesOfOnePart)
    ->Arg(1000)
    ->Arg(10000)
    ->MinWarmUpTime(1.5)
    ->MinTime(1.5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
