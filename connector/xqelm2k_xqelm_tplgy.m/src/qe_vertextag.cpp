/*
 * Gives the point of a vertex and finds the coedges, edges and faces around it. The search starts
 * from the edges that the vertex itself refers to and spreads over neighbouring coedges that touch
 * the vertex, so one edge for each connected fan is enough. minimizeReferals relies on this when
 * it cuts the vertex's own edge list down.
 */
#include "qe_vertextag.h"

#include "kernel/geometry/entities.h"
#include "kernel/topology/walk.h"
#include "qe_value_types.h"

namespace {

/// Adds the fan of `start` to `found`, going no further where a coedge is there already.
void addFan(const VERTEX& vertex, COEDGE* start, ENTITY_LIST& found) {
  // The list grows while it is walked and holds a coedge once, so the loop ends when no new
  // neighbour touches the vertex. A negative index skips it.
  for (int next = found.add(start); next >= 0 && next < found.count(); ++next) {
    const auto* coedge = static_cast<const COEDGE*>(found[next]);
    for (const COEDGE* neighbour : {coedge->next(), coedge->previous(), coedge->partner()}) {
      if (neighbour && (neighbour->start() == &vertex || neighbour->end() == &vertex))
        found.add(neighbour);
    }
  }
}

std::vector<COEDGE*> incidentCoedges(const VERTEX* vertex) {
  if (!vertex) return {};
  ENTITY_LIST found;
  for (const EDGE* edge : vertex->edges()) addFan(*vertex, edge->coedge(), found);
  return found.to_vector<COEDGE>();
}

/// What the coedges at the vertex lead to, each once.
template <class Entity>
std::vector<Entity*> reachedFrom(const VERTEX* vertex, Entity* (COEDGE::*link)() const) {
  ENTITY_LIST reached;
  for (const COEDGE* coedge : incidentCoedges(vertex)) reached.add((coedge->*link)());
  return reached.to_vector<Entity>();
}

}  // namespace

KVORPoint3D Qe_VertexTag::getPoint() const {
  return getDef()->geometry() ? Qe_Pt3(getDef()->position()) : KVORPoint3D();
}

void Qe_VertexTag::apply(const KVORMorph3D& morph) {
  if (APOINT* point = getDef()->geometry())
    point->set_coords(Qe_Pt3(morph.mapPosition(getPoint())).position());
}

void Qe_VertexTag::reachable(Qe_CoedgeTag* start, ENTITY_LIST& edges) const {
  ENTITY_LIST coedges{entityOf(start)};
  // Coedges added in the body are visited by this same loop.
  for (const ENTITY* entity : coedges) {
    const auto* coedge = static_cast<const COEDGE*>(entity);
    edges.add(coedge->edge());
    coedges.add(coedge->partner());
    if (coedge->start() == getDef()) coedges.add(coedge->previous());
    if (coedge->end() == getDef()) coedges.add(coedge->next());
  }
}

void Qe_VertexTag::minimizeReferals() {
  VERTEX* vertex = getDef();
  if (!vertex) return;

  ENTITY_LIST settled;
  for (int index = 0; EDGE* kept = vertex->edge(index); ++index) {
    settled.add(kept);
    ENTITY_LIST fan;
    reachable(tagOf(kept->coedge()), fan);
    for (const ENTITY* edge : fan) {
      // Kept edges are settled before their fan is searched, so they are not deleted. With edges
      // A, B and C, and A and B in one fan, the first pass deletes B and the next keeps C.
      if (settled.add_new(edge)) vertex->delete_edge(static_cast<const EDGE*>(edge));
    }
  }
}

void Qe_VertexTag::fetchCoedgeGroup(Qe_CoedgeTag* start, KVORHashList<Qe_CoedgeTag*>& group) const {
  ENTITY_LIST fan;
  addFan(*getDef(), entityOf(start), fan);
  for (const COEDGE* coedge : fan.to_vector<COEDGE>()) group.add(tagOf(coedge));
}

void Qe_VertexTag::fetchIncidentCoedgeList(KVORHashList<Qe_CoedgeTag*>& coedges) const {
  for (const COEDGE* coedge : incidentCoedges(getDef())) coedges.add(tagOf(coedge));
}

KVORDynamicArray<Qe_EdgeTag*> Qe_VertexTag::getEdges() const {
  return tagsOf(reachedFrom(getDef(), &COEDGE::edge));
}

KVORDynamicArray<Qe_FaceTag*> Qe_VertexTag::getFaces() const {
  return tagsOf(reachedFrom(getDef(), &COEDGE::face));
}
