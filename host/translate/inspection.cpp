/*
 * Measures a document's root entities, runs the checker on them and compares the totals with a
 * model's expectations. `inspect` sums the figures of the roots into one map and gathers faults,
 * while `expectedFigures` scales the model's own figures to match. `holdAgainst` needs the result
 * of both, and adds its faults to those already found.
 */
#include "translate/inspection.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "kernel/checks/check_entity.h"
#include "kernel/queries/measure.h"
#include "kernel/queries/solidity.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"

namespace host {
namespace {

constexpr double kExactAccuracy = 1e-4, kGappedAccuracy = 1e-3;

/// The power of length that a figure has.
int dimensionOf(const std::string& key) {
  return key == "volume" ? 3 : key == "area" ? 2 : key == "length" ? 1 : 0;
}

// Adds one root's figures to the totals, scaled by its owner's transform: at a scale of 2 an area
// of 3 counts as 12, while counts stay as they are.
void measure(const ENTITY* root, Figures& figures) {
  const double scale = get_owner_transf(root).scaling();
  const auto add = [&](const std::string& key, double value) {
    figures[key] += value * std::pow(scale, dimensionOf(key));
  };
  if (is_VERTEX(root)) return add("acorns", 1);

  for (const FACE* face : facesOf(root)) {
    add("faces", 1);
    add("area", ent_area_prop(face));
  }
  for (const LUMP* lump : lumpsOf(root)) {
    // The first test is needed because `all_of` is true of an empty list, which would make a lump
    // without shells a solid.
    if (!lump->shell() || !std::ranges::all_of(shellsOf(*lump), is_solid_shell)) continue;
    add("solids", 1);
    add("volume", ent_volume(lump));
  }
  for (const EDGE* edge : edgesOf(root)) {
    // An edge in a loop bounds a face and is left out. Of the others, one without geometry has no
    // length and counts as an acorn.
    if (edge->coedge() && edge->coedge()->loop()) continue;
    edge->geometry() ? add("length", edge->length()) : add("acorns", 1);
  }
}

}  // namespace

Inspection inspect(const ENTITY_LIST& roots) {
  Inspection inspection;
  for (const char* key : {"solids", "faces", "area", "volume", "length", "acorns"})
    inspection.figures[key] = 0;
  for (const ENTITY* root : roots) {
    if (!is_BODY(root) && !is_FACE(root) && !is_EDGE(root) && !is_VERTEX(root)) continue;
    insanity_list problems;
    // The trap turns an error into a fault of this root, so the roots after it are still
    // inspected.
    const outcome inspected = errorTrap([&] {
      check_outcome(api_check_entity(root, problems));
      measure(root, inspection.figures);
    });
    for (const insanity_data& problem : problems) inspection.faults.push_back(problem.message());
    if (!inspected.ok()) inspection.faults.push_back("cannot be measured: " + inspected.text());
    inspection.hasGaps |= std::ranges::any_of(edgesOf(root), is_TEDGE) ||
                          std::ranges::any_of(verticesOf(root), is_TVERTEX);
  }
  return inspection;
}

Figures expectedFigures(const model::Model& model) {
  Figures figures = model.expected;
  for (auto& [key, value] : figures)
    value *= std::pow(GetUnitScaleFactor(model.unit), dimensionOf(key));
  return figures;
}

void holdAgainst(Inspection& inspection, const Figures& expected) {
  const double accuracy = inspection.hasGaps ? kGappedAccuracy : kExactAccuracy;
  for (const auto& [key, wanted] : expected) {
    const double found = inspection.figures[key];
    // A volume expected to be 1000 may be off by 0.1, or by 1 with gaps. The comparison has to
    // admit equality, since the allowance for a count is 0. A key that `inspect` does not fill
    // reads as 0.
    if (std::abs(found - wanted) <= (dimensionOf(key) == 0 ? 0 : accuracy * std::abs(wanted)))
      continue;
    std::ostringstream fault;
    fault.precision(9);
    fault << key << " is " << found << ", expected " << wanted;
    inspection.faults.push_back(fault.str());
  }
}

}  // namespace host
