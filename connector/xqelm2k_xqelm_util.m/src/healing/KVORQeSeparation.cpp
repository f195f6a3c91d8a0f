/*
 * Finds bodies whose shells or lumps come so close at a vertex that they touch, and splits them.
 * One sweep over sorted vertices serves both cases. Touching shells become bodies of their own
 * that join the cocoon, while touching lumps are separated by the kernel and tied together in a
 * group. SeparateShellsAndLumps splits a body without asking whether anything touches.
 */
#include <algorithm>

#include "KVORQeRepairUtils.h"
#include "KVORQelmHealingSteps.h"
#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/edits/separate.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"

namespace {

struct PlacedVertex {
  const VERTEX* vertex;
  const ENTITY* component;
  /// How far along a skew direction it lies, so that the vertices of a regular part spread out.
  double along;

  // Never below ZEQresabs, so vertices without a larger tolerance can still be found to coincide.
  double reach() const { return std::max(vertex->get_tolerance(), ZEQresabs); }
};

// Sorts the vertices along one direction and compares only near neighbours, which spares testing
// every pair.
template <class Component>
bool componentsTouch(const std::vector<Component*>& components) {
  if (components.size() < 2) return false;
  const ZEQunit_vector skew(0.8317, 0.4529, 0.3211);
  std::vector<PlacedVertex> placed;
  double widest = 0;
  for (const Component* component : components) {
    for (const VERTEX* vertex : verticesOf(component)) {
      if (!vertex->geometry()) continue;
      placed.push_back({vertex, component, dot(vertex->position().vector(), skew)});
      widest = std::max(widest, placed.back().reach());
    }
  }
  std::ranges::sort(placed, {}, &PlacedVertex::along);

  for (auto a = placed.begin(); a != placed.end(); ++a) {
    // Two points are never closer than their distance along a unit vector, so the scan may stop at
    // the widest reach. With a widest reach of 0.002, a vertex 0.003 further along cannot touch,
    // nor can those after it.
    for (auto b = a + 1; b != placed.end() && b->along - a->along < widest; ++b) {
      // A vertex that two components share is not counted as a touch; only distinct vertices are.
      if (a->component != b->component && a->vertex != b->vertex &&
          distance(a->vertex->position(), b->vertex->position()) <
              std::max(a->reach(), b->reach())) {
        return true;
      }
    }
  }
  return false;
}

/// The new bodies stand where the old one does, with its attributes and in its collections.
void MakeBodyFromShell(BODY& body, ENTITY_LIST& made) {
  if (!body.lump() || !body.lump()->shell()) return;
  const std::vector<SHELL*> shells = shellsOf(*body.lump()).to_vector();
  // The old body keeps the first shell alone, so three shells give two new bodies.
  set_shells(*body.lump(), {shells.front()});
  for (SHELL* shell : std::span(shells).subspan(1)) {
    // Cuts the link to the next shell, which would otherwise come along into the new lump.
    shell->set_next(nullptr);
    auto* own = new BODY(new LUMP(shell));
    if (body.transform()) own->set_transform(new TRANSFORM(body.transform()->transform()));
    copy_attrib(&body, own);
    made.add(own);
  }
}

void groupSeparated(const std::vector<BODY*>& pieces) {
  apiBlock([&] {
    auto* group = new ZEQGROUP;
    new ATTRIB_GEN_INTEGER(group, "ATTRIB_XQELM_SEPARATED_BODIES", 1,
                           {SplitCopy, MergeKeepKept, TransIgnore, CopyCopy});
    for (BODY* piece : pieces) group->add_ent(piece);
  });
}

}  // namespace

// A value other than kShells or kLumps gives false.
bool KVORQeRepairUtils::HasOTVAcrossComponents(BODY* body, int components) {
  if (components == kShells) return componentsTouch(shellsOf(body));
  return components == kLumps && componentsTouch(lumpsOf(body));
}

// Only the new bodies go to `out`; the old ones are changed where they are.
void KVORQeRepairUtils::qe_separate_shells(const ENTITY_LIST& in, ENTITY_LIST& out) {
  for (ENTITY* entity : in) {
    BODY* body = as<BODY>(entity);
    if (body && HasOTVAcrossComponents(body, kShells)) MakeBodyFromShell(*body, out);
  }
}

void KVORQeRepairUtils::fixOTVRelatedToShell(Qe_CocoonTag* cocoon) {
  ENTITY_LIST made;
  qe_separate_shells(entityListOf(cocoon->bodies()), made);
  cocoon->appendSolids(bodyTagsOf(made));
}

void KVORQeRepairUtils::SeparateLumpsIfOTV(ENTITY_LIST& bodies) {
  // Walks a snapshot, because the pieces are added to the same list inside the loop.
  for (ENTITY* entity : bodies.to_vector()) {
    BODY* body = as<BODY>(entity);
    std::vector<BODY*> pieces;
    if (!body || !HasOTVAcrossComponents(body, kLumps) || !api_separate_body(body, pieces).ok())
      continue;
    groupSeparated(pieces);
    bodies.add_all(pieces);
  }
}

// Vertex and wire bodies count as done. False means a null body or a kernel error in either step.
bool KVORQeRepairUtils::SeparateShellsAndLumps(Qe_BodyTag* body) {
  if (!body) return false;
  if (body->isVertexBody() || body->isWireBody()) return true;
  const auto separate = [&] {
    separate_body_shells(entityOf(body));
    separate_body_lumps(entityOf(body));
  };
  return apiBlock(separate).ok();
}
