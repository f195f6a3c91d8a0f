#include "kernel/topology/delete.h"

#include <algorithm>
#include <iterator>

#include "kernel/attributes/collection.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/copy.h"
#include "kernel/topology/walk.h"

namespace {

/// How many entries ahead a walk of a list asks for the memory of the entity that it will reach:
/// the entities of a body lie far apart, and were often last touched on another thread.
constexpr std::size_t kLookAhead = 8;

void loseAll(const auto& entities, const ENTITY& but) {
  for (ENTITY* entity : entities) {
    if (entity != &but) entity->lose();
  }
}

template <class T>
void loseAll(const std::vector<T*>& entities, const ENTITY& but) {
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (i + kLookAhead < entities.size()) prefetch_entity(entities[i + kLookAhead]);
    if (entities[i] != &but) entities[i]->lose();
  }
}

/// Takes the doomed coedges off their edges, and returns the edges that are left with none.
ENTITY_LIST abandonedEdges(const std::vector<EDGE*>& edges, const ENTITY_LIST& doomed) {
  ENTITY_LIST abandoned;
  for (EDGE* edge : edges) {
    std::vector<COEDGE*> ring = coedgesOf(*edge).to_vector();
    std::erase_if(ring, [&](const COEDGE* c) { return doomed.contains(c) || c->is_lost(); });
    if (ring.empty() || edge->is_lost()) {
      abandoned.add(edge);
    } else {
      set_partner_ring(*edge, ring);
    }
  }
  return abandoned;
}

/// Loses the coedges below `root`, and the edges and vertices that only they use.
void loseBoundary(ENTITY& root) {
  const std::vector<EDGE*> edges = edgesOf(&root);
  const ENTITY_LIST coedges(coedgesOf(&root));
  std::vector<std::pair<VERTEX*, std::vector<EDGE*>>> corners;
  for (VERTEX* vertex : verticesOf(&root)) corners.emplace_back(vertex, edgesOf(vertex));

  const ENTITY_LIST abandoned = abandonedEdges(edges, coedges);
  loseAll(abandoned, root);
  loseAll(coedges, root);
  for (auto& [vertex, around] : corners) {
    const auto gone = [&, vertex = vertex](const EDGE* edge) {
      return edge == &root || edge->is_lost() || (edge->start() != vertex && edge->end() != vertex);
    };
    std::erase_if(around, gone);
    // The fans of a damaged body may miss an edge that still ends here.
    if (around.empty() && !vertex->is_lost()) {
      around = edges_ending_at(*vertex);
      std::erase_if(around, gone);
    }
    if (around.empty()) {
      vertex->lose();
    } else if (!vertex->is_lost()) {
      set_fans(*vertex, around);
    }
  }
}

/// The same for a whole body, which needs no sets: it shares no vertex with anything but what the
/// vertex lists.
void loseBoundaryOfBody(BODY& body, const std::vector<COEDGE*>& coedges) {
  loseAll(coedges, body);
  const auto isLost = [](const ENTITY* entity) { return entity->is_lost(); };
  for (std::size_t i = 0; i < coedges.size(); ++i) {
    if (i + kLookAhead < coedges.size()) prefetch_entity(coedges[i + kLookAhead]->edge());
    EDGE* edge = coedges[i]->edge();
    if (!edge || edge->is_lost()) continue;
    if (std::ranges::all_of(coedgesOf(*edge), isLost)) {
      edge->lose();
    } else {
      abandonedEdges({edge}, {});
    }
  }
  for (const COEDGE* coedge : coedges) {
    for (VERTEX* vertex : {coedge->start(), coedge->end()}) {
      if (!vertex || vertex->is_lost()) continue;
      std::ranges::all_of(vertex->edges(), isLost) ? vertex->lose()
                                                   : set_fans(*vertex, vertex->edges());
    }
  }
}

/// What a body is made of down to its coedges, each kind in the order in which the walks of walk.h
/// list it, gathered in one walk instead of one a kind. A malformed body may have an entity listed
/// twice, which losing takes in its stride.
struct BodyParts {
  std::vector<ENTITY*> lumps, shells, wires, faces, loops;
  std::vector<COEDGE*> coedges;
};

BodyParts partsOf(const BODY& body) {
  BodyParts parts;
  for (LUMP* lump : lumpsOf(body)) {
    parts.lumps.push_back(lump);
    for (SHELL* shell : shellsOf(*lump)) {
      parts.shells.push_back(shell);
      for (FACE* face : facesOf(*shell)) {
        parts.faces.push_back(face);
        for (LOOP* loop : loopsOf(*face)) {
          parts.loops.push_back(loop);
          std::ranges::copy(coedgesOf(*loop), std::back_inserter(parts.coedges));
        }
      }
      for (WIRE* wire : wiresOf(*shell)) {
        parts.wires.push_back(wire);
        std::ranges::copy(coedgesOf(static_cast<const ENTITY*>(wire)),
                          std::back_inserter(parts.coedges));
      }
    }
  }
  return parts;
}

/// Losing leaves the links between what is lost as they were, so the parts are gathered first.
void losePartsOfBody(BODY& body) {
  const BodyParts parts = partsOf(body);
  loseBoundaryOfBody(body, parts.coedges);
  for (const auto* kind : {&parts.loops, &parts.faces, &parts.wires, &parts.shells, &parts.lumps})
    loseAll(*kind, body);
}

}  // namespace

void lose_below(ENTITY& root) {
  if (is_VERTEX(&root)) return;
  if (is_BODY(&root)) return losePartsOfBody(static_cast<BODY&>(root));
  loseBoundary(root);
  if (is_EDGE(&root) || is_COEDGE(&root) || is_LOOP(&root) || is_WIRE(&root)) return;
  loseAll(loopsOf(&root), root);
  if (is_FACE(&root)) return;
  loseAll(facesOf(&root), root);
  loseAll(wiresOf(&root), root);
  loseAll(shellsOf(&root), root);
}

outcome api_del_entity(ENTITY* entity) {
  return apiBlock([&] {
    if (required(entity).is_lost()) return;
    ENTITY& whole = is_ATTRIB(entity) ? *entity : *topOwnerOf(entity);
    if (!is_BODY(&whole)) lose_below(whole);
    whole.lose();
  });
}

outcome api_del_entity_list(const ENTITY_LIST& entities) {
  return apiBlock([&] {
    for (ENTITY* entity : entities) check_outcome(api_del_entity(entity));
  });
}

outcome api_del_entity_with_members(ENTITY* entity, const ENTITY_LIST& kept) {
  return apiBlock([&] {
    ENTITY_LIST doomed{&required(entity)};
    for (ENTITY* next : doomed) {
      const auto* collection = as<ZEQCOLLECTION>(next);
      const ENTITY_LIST members = collection ? collection->members() : ENTITY_LIST();
      ENTITY_LIST reached{next};
      copy_scan(reached);
      check_outcome(api_del_entity(next));
      for (ENTITY* held : reached) {
        const auto* holder = held->is_lost() ? nullptr : as<ZEQCOLLECTION>(held);
        if (holder && !kept.contains(holder) && holder->count() == 0) doomed.add(holder);
      }
      for (ENTITY* member : members) {
        const bool standsAlone =
            is_ZEQCOLLECTION(member) || (is_VERTEX(member) && !member->owner());
        if (standsAlone && !kept.contains(member) && collectionsOf(member).empty())
          doomed.add(member);
      }
    }
  });
}
