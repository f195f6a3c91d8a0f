#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "model/source.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"

// What the benchmarks share: the models that they measure, and one translation into a document.

/// The .model files of the folders that QELM_BENCH_MODELS names, apart by blanks, in order; without
/// it, those of the test models' solids.
inline std::vector<std::filesystem::path> benchModelFiles() {
  const char* named = std::getenv("QELM_BENCH_MODELS");
  std::istringstream folders(named && *named ? named : QELM_TEST_MODELS "/solids");
  std::vector<std::filesystem::path> files;
  for (std::string folder; folders >> folder;) {
    std::error_code unreadable;
    for (const auto& entry : std::filesystem::directory_iterator(folder, unreadable)) {
      if (entry.path().extension() == ".model") files.push_back(entry.path());
    }
    if (unreadable) std::fprintf(stderr, "%s: %s\n", folder.c_str(), unreadable.message().c_str());
  }
  std::ranges::sort(files);
  return files;
}

/// Translates the source into the document with a fresh converter; false, with the benchmark
/// stopped, when it fails.
inline bool translateInto(benchmark::State& state, KVORConverter& converter,
                          model::SourceDocument& source, const KVOROptions& options,
                          KVORQelmDocument& document) {
  converter.AddOptions(options);
  if (converter.Convert(source, document) == KVOR_RESULT_SUCCESS) return true;
  state.SkipWithError("the translation failed");
  return false;
}
