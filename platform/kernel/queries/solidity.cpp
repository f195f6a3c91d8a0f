/*
 * Judges shells by their topology and asks for a volume only once a shell has passed that test,
 * since the sign means something only for a closed one. The manifold check is separate: it gathers
 * the edges round each vertex in one pass, then tests each vertex against its gathered edges.
 */
#include "kernel/queries/solidity.h"

#include <algorithm>
#include <unordered_map>

#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/measure.h"
#include "kernel/state/api_block.h"
#include "kernel/state/entity_list.h"

namespace {

bool isManifoldVertex(const VERTEX* vertex, const std::vector<EDGE*>& edges) {
  const auto onFace = [](const EDGE* edge) { return edge->coedge() && edge->coedge()->loop(); };
  if (std::ranges::none_of(edges, onFace)) return edges.size() <= 2;
  // The fan is walked from one edge only, so a second fan shows as a shortfall: two cones touching
  // at their tips with three edges each give 3 against 6. An empty list has already returned
  // above, so `front()` has an edge to give.
  return std::ranges::all_of(edges, onFace) &&
         fanAt(*vertex, *edges.front()).size() >= edges.size();
}

}  // namespace

bool is_solid_shell(const SHELL* shell) {
  if (!shell || shell->wire()) return false;
  const std::vector<FACE*> faces = facesOf(shell);
  return !faces.empty() && shell->is_closed() &&
         std::ranges::all_of(faces, [](const FACE* face) { return face->sides() == SINGLE_SIDED; });
}

bool is_closed_solid_body(const ENTITY* entity) {
  if (!isa<BODY>(entity)) return false;
  const std::vector<SHELL*> shells = shellsOf(entity);
  return !shells.empty() && std::ranges::all_of(shells, is_solid_shell);
}

outcome api_shell_external(const SHELL* shell, shell_external& answer) {
  // Set before the trap, so a null shell or a failed measure still leaves a defined answer.
  answer = shell_unknown;
  return errorTrap([&] {
    if (!is_solid_shell(&required(shell))) return;
    const double volume = ent_volume(shell, kRoughAccuracy);
    if (volume != 0) answer = volume > 0 ? shell_outer : shell_void;
  });
}

outcome api_manifold_class(const ENTITY* entity, ENTITY_LIST& edges, ENTITY_LIST& vertices) {
  return errorTrap([&] {
    std::unordered_map<const VERTEX*, std::vector<EDGE*>> around;
    for (EDGE* edge : edgesOf(&required(entity))) {
      if (coedgesOf(*edge).count() > 2) edges.add(edge);
      around[edge->start()].push_back(edge);
      // A closed edge is entered once, so the sizes compared later count edges, not edge ends.
      if (!edge->closed()) around[edge->end()].push_back(edge);
    }
    for (const VERTEX* vertex : verticesOf(entity)) {
      if (!isManifoldVertex(vertex, around[vertex])) vertices.add(vertex);
    }
  });
}
