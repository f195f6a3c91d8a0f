#pragma once

#include <map>
#include <string>
#include <vector>

#include "kernel/state/entity_list.h"
#include "model/model.h"

namespace host {

/// By the keys of a model's `expect` records: solids, faces, area, volume, length, acorns.
using Figures = std::map<std::string, double>;

/// What a document's root entities hold and measure, and what is wrong with them.
struct Inspection {
  Figures figures;
  /// Whether any edge or vertex is tolerant.
  bool hasGaps = false;
  std::vector<std::string> faults;
};

/// Measures the entities, and runs the kernel's checker on them.
Inspection inspect(const ENTITY_LIST& roots);

/// A model's `expect` records, every one of them, with its measures in millimetres.
Figures expectedFigures(const model::Model& model);

/// Adds a fault for each figure that is not as expected: counts exactly, measures within 1e-4 of
/// their size, or 1e-3 for a model with gaps.
void holdAgainst(Inspection& inspection, const Figures& expected);

}  // namespace host
