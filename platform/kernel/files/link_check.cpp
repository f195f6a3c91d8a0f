/*
 * Checks the links of an entity from both ends and raises a kernel error at the first
 * contradiction. require_consistent tests what kind of entity it has, walks the children it lists,
 * and then looks the entity up among the children of its owner. Those lookups would repeat the
 * same walk for sibling after sibling, so childrenOf and reachedFrom keep their results in maps
 * keyed by address; a checker is therefore good only while the links stay unchanged. all_held_with
 * stands apart from the checker and grows a list from the roots until nothing new turns up.
 */
#include "kernel/files/link_check.h"

#include "kernel/attributes/collection.h"
#include "kernel/topology/walk.h"

namespace {

void expect(bool consistent, const char* fault) {
  if (!consistent) sys_error(API_BAD_TOPOLOGY, fault);
}

void expectOwned(const ENTITY& owner, const auto& children) {
  for (const ENTITY* child : children) {
    expect(child->owner() == &owner, "it lists an entity that has another owner");
  }
}

void check(const COEDGE& coedge) {
  // Neighbours are compared only for a coedge in a loop. A null neighbour passes, so an open chain
  // is accepted.
  if (coedge.loop()) {
    const COEDGE *next = coedge.next(), *previous = coedge.previous();
    expect((!next || next->previous() == &coedge) && (!previous || previous->next() == &coedge),
           "its neighbours do not lead back to it");
  }
  // Without an edge there is nothing that could list the coedge, so it counts as listed from the
  // start.
  bool listed = !coedge.edge();
  if (coedge.edge()) {
    for (const COEDGE* partner : coedgesOf(*coedge.edge())) listed |= partner == &coedge;
  }
  expect(listed, "its edge does not lead to it");
}

void check(const EDGE& edge) {
  const COEDGE* last = nullptr;
  for (const COEDGE* coedge : coedgesOf(edge)) {
    expect(coedge->edge() == &edge, "it leads to a coedge of another edge");
    last = coedge;
  }
  if (!last) return;
  // The last coedge must lead back to the first. With a first and b last, b's partner has to be a;
  // a null partner is accepted only when the edge has a single coedge.
  expect(last->partner() == edge.coedge() || (last == edge.coedge() && !last->partner()),
         "its coedges form no ring");
}

void check(const VERTEX& vertex) {
  for (const EDGE* edge : vertex.edges()) {
    expect(edge->start() == &vertex || edge->end() == &vertex,
           "it lists an edge that ends elsewhere");
  }
}

}  // namespace

void link_checker::require_consistent(const ENTITY& entity) {
  if (const auto* body = as<BODY>(&entity)) expectOwned(entity, lumpsOf(*body));
  if (const auto* lump = as<LUMP>(&entity)) expectOwned(entity, shellsOf(*lump));
  if (const auto* shell = as<SHELL>(&entity)) {
    expectOwned(entity, facesOf(*shell));
    expectOwned(entity, wiresOf(*shell));
  }
  if (is_WIRE(&entity)) expectOwned(entity, coedgesOf(&entity));
  if (const auto* face = as<FACE>(&entity)) expectOwned(entity, loopsOf(*face));
  if (const auto* loop = as<LOOP>(&entity)) expectOwned(entity, coedgesOf(*loop));
  if (const auto* coedge = as<COEDGE>(&entity)) check(*coedge);
  if (const auto* edge = as<EDGE>(&entity)) {
    check(*edge);
    for (const VERTEX* end : {edge->start(), edge->end()}) {
      expect(!end || reachedFrom(*end).contains(edge), "its vertices do not lead back to it");
    }
  }
  if (const auto* vertex = as<VERTEX>(&entity)) check(*vertex);

  // An owner that is stored, not worked out from a child, must list the entity.
  const bool ownerIsStored = is_LUMP(&entity) || is_SHELL(&entity) || is_WIRE(&entity) ||
                             is_FACE(&entity) || is_LOOP(&entity) || is_COEDGE(&entity);
  if (const ENTITY* owner = entity.owner(); ownerIsStored && owner) {
    expect(childrenOf(*owner).contains(&entity), "its owner does not lead to it");
  }
}

const ENTITY_LIST& link_checker::childrenOf(const ENTITY& owner) {
  auto [at, made] = children_.try_emplace(&owner);
  // The references handed out stay valid while later calls add owners, because an unordered_map
  // does not move its elements when it grows.
  if (!made) return at->second;
  ENTITY_LIST& children = at->second;
  if (const auto* body = as<BODY>(&owner)) children.add_all(lumpsOf(*body));
  if (const auto* lump = as<LUMP>(&owner)) children.add_all(shellsOf(*lump));
  if (const auto* shell = as<SHELL>(&owner)) {
    children.add_all(facesOf(*shell));
    children.add_all(wiresOf(*shell));
  }
  if (is_WIRE(&owner)) children.add_all(coedgesOf(&owner));
  if (const auto* face = as<FACE>(&owner)) children.add_all(loopsOf(*face));
  if (const auto* loop = as<LOOP>(&owner)) children.add_all(coedgesOf(*loop));
  return children;
}

const ENTITY_LIST& link_checker::reachedFrom(const VERTEX& vertex) {
  auto [at, made] = reached_.try_emplace(&vertex);
  if (!made) return at->second;
  for (EDGE* listed : vertex.edges()) {
    // An edge that is already in the list came with the fan of an earlier one, so that fan is not
    // walked again.
    if (!at->second.contains(listed)) at->second.add_all(fanAt(vertex, *listed));
  }
  return at->second;
}

ENTITY_LIST all_held_with(const ENTITY_LIST& roots) {
  ENTITY_LIST held;
  const auto addWholes = [&](const auto& parts) {
    for (const ENTITY* part : parts) held.add(topOwnerOf(part));
  };
  addWholes(roots);
  // The list grows while it is walked: what one entity adds is visited in its turn. The loop
  // relies on a list that ignores entities it already holds, since the links run in circles.
  for (const ENTITY* entity : held) {
    entity->copy_scan(held);
    // A file also holds the attributes that a copy does not take.
    for (ATTRIB* attrib = entity->attrib(); attrib; attrib = attrib->next()) held.add(attrib);
    if (const auto* collection = as<ZEQCOLLECTION>(entity)) addWholes(collection->members());
    // Edges and vertices also lead upwards here, to the wholes that use them, which a scan for a
    // copy need not reach.
    if (const auto* edge = as<EDGE>(entity)) addWholes(coedgesOf(*edge));
    if (const auto* vertex = as<VERTEX>(entity)) addWholes(vertex->edges());
  }
  return held;
}
