// The entity list on its own: adding, looking up and removing as many distinct entities as the
// argument says, a short list among them, which is searched without its hash. The entities are
// blocks of an entity's size, in the order of their making, as a walk over a model meets them.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/state/entity_list.h"

namespace {

struct EntitySized {
  std::byte bytes[96];
};

std::vector<std::unique_ptr<EntitySized>> made(std::int64_t count) {
  std::vector<std::unique_ptr<EntitySized>> entities;
  for (std::int64_t i = 0; i < count; ++i) entities.push_back(std::make_unique<EntitySized>());
  return entities;
}

void addLookUpRemove(benchmark::State& state) {
  const auto entities = made(state.range(0));
  for (auto _ : state) {
    VOID_LIST list;
    for (const auto& entity : entities) benchmark::DoNotOptimize(list.add(entity.get()));
    // Each a second time, as a walk that meets an entity from two sides adds it.
    for (const auto& entity : entities) benchmark::DoNotOptimize(list.add(entity.get()));
    for (const auto& entity : entities) benchmark::DoNotOptimize(list.lookup(entity.get()));
    for (std::size_t i = 0; i < entities.size(); i += 2)
      benchmark::DoNotOptimize(list.remove(entities[i].get()));
    for (const auto& entity : entities) benchmark::DoNotOptimize(list.lookup(entity.get()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(addLookUpRemove)->Arg(12)->Arg(200)->Arg(5000)->Arg(200000);

}  // namespace
