/*
 * Answers yes-or-no questions about coedges, edges and faces by reading their links, without
 * changing them. The tests on a whole entity apply an edge or face test across it.
 */
#include "qe_topology_kinds.h"

#include <algorithm>

#include "kernel/topology/walk.h"

bool IsDotCoedge(const COEDGE& coedge) {
  const auto leadsNowhere = [&](const COEDGE* neighbour) {
    return !neighbour || neighbour == &coedge;
  };
  const EDGE* edge = coedge.edge();
  return leadsNowhere(coedge.next()) && leadsNowhere(coedge.previous()) && edge && edge->closed() &&
         !edge->geometry();
}

bool IsDotEdge(const EDGE* edge) {
  return edge && std::ranges::any_of(coedgesOf(*edge),
                                     [](const COEDGE* coedge) { return IsDotCoedge(*coedge); });
}

bool IsClosedDomainEdge(const EDGE* edge) {
  if (!edge) return true;
  const COEDGE* coedge = edge->coedge();
  if (!coedge) return false;
  // Without a partner, an edge counts as closed only if it has no curve and starts and ends at one
  // vertex.
  if (coedge->partner()) return coedge->partner() != coedge;
  return !edge->geometry() && edge->start() && edge->closed();
}

// True also for an entity without edges, since all_of holds for an empty range.
bool IsClosedDomain(const ENTITY* entity) {
  return std::ranges::all_of(edgesOf(entity), IsClosedDomainEdge);
}

bool HasSheetFace(const ENTITY* entity) {
  return std::ranges::any_of(facesOf(entity), [](const FACE* face) {
    return face->sides() == DOUBLE_SIDED && face->cont() == BOTH_OUTSIDE;
  });
}
