/*
 * Merges vertices that lie at the same place, and keeps one entry for each group of edges in a
 * vertex's list. laterTwins finds a later partner for each vertex, and replaceVertex moves the
 * edges over to it and loses the earlier vertex. The walk goes shell by shell, so vertices of
 * different shells are not matched with each other. Edge groups are put right last, once the
 * vertices are settled.
 */
#include "qe_vertexutil.h"

#include <algorithm>

#include "edge_surgery.h"
#include "kernel/attributes/attrib.h"
#include "kernel/edits/tolerant.h"
#include "kernel/topology/walk.h"
#include "qe_edgeutl.h"
#include "toolkit/events/events.h"

namespace {

/// The shells of a body, or the body itself when it has none.
std::vector<ENTITY*> piecesOf(BODY* body) {
  const std::vector<SHELL*> shells = shellsOf(body);
  return shells.empty() ? std::vector<ENTITY*>{body}
                        : std::vector<ENTITY*>(shells.begin(), shells.end());
}

/// For each vertex, the first one after it in the list that is at the same place, or null.
std::vector<VERTEX*> laterTwins(const std::vector<VERTEX*>& vertices) {
  // Along a skew direction, few vertices of a real part are level with one another.
  const ZEQunit_vector skew(0.7548776662, 0.5698402910, 0.3247179572);
  std::vector<std::pair<double, size_t>> order;
  for (size_t i = 0; i < vertices.size(); ++i) {
    // A vertex without a point is left out of the order, and so ends up with a null twin.
    if (vertices[i]->geometry()) order.emplace_back(dot(vertices[i]->position().vector(), skew), i);
  }
  std::ranges::sort(order);

  std::vector<size_t> first(vertices.size(), vertices.size());
  for (auto a = order.begin(); a != order.end(); ++a) {
    // Points closer than ZEQresabs are also closer than that along any unit direction, so the
    // first wider gap can end the search without missing a twin.
    for (auto b = a + 1; b != order.end() && b->first - a->first < ZEQresabs; ++b) {
      // The order runs along `skew`, not by index, so the pair is sorted again. If vertices 2, 5
      // and 7 coincide, first[2] is 5, first[5] is 7, and first[7] stays at vertices.size(), which
      // becomes null.
      const auto [earlier, later] = std::minmax(a->second, b->second);
      if (distance(vertices[earlier]->position(), vertices[later]->position()) < ZEQresabs) {
        first[earlier] = std::min(first[earlier], later);
      }
    }
  }
  std::vector<VERTEX*> twins;
  for (const size_t index : first)
    twins.push_back(index < vertices.size() ? vertices[index] : nullptr);
  return twins;
}

// Leaves the vertex with exactly one entry for the group of `edge`, and returns whether that took
// a change. With entries A and B from the group, A stays and B is deleted; with none, `edge`
// itself is added; with one, nothing happens. Entries of other groups are not touched.
bool fixGroupAt(VERTEX& vertex, EDGE& edge) {
  if (vertex.count_edges() == 1 && vertex.edge() == &edge) return false;
  const std::vector<EDGE*> group = fanAt(vertex, edge);
  std::vector<EDGE*> entries = vertex.edges();
  std::erase_if(entries, [&](EDGE* entry) { return std::ranges::count(group, entry) == 0; });
  if (entries.empty()) vertex.add_edge(&edge);
  for (size_t i = 1; i < entries.size(); ++i) vertex.delete_edge(entries[i]);
  return entries.size() != 1;
}

bool BelongToSameLoop(const VERTEX* a, const VERTEX* b) {
  const ENTITY_LIST others(loopsOf(b));
  return std::ranges::any_of(loopsOf(a), [&](const LOOP* loop) { return others.contains(loop); });
}

bool HaveCommonEdge(const VERTEX* a, const VERTEX* b) { return !commonEdges(a, b).empty(); }

}  // namespace

void Qe_VertexUtil::remDuplVerticesByReplaceVert() {
  if (!body_) return;
  for (ENTITY* piece : piecesOf(body_)) remEntityDuplVerticesByReplaceVert(piece);
}

void Qe_VertexUtil::remEntityDuplVerticesByReplaceVert(ENTITY* entity) {
  const std::vector<VERTEX*> vertices = verticesOf(entity);
  const std::vector<VERTEX*> twins = laterTwins(vertices);
  // Going forward is essential: each twin comes later in the list, so it still exists when its
  // turn comes. Three coincident vertices fold the first into the second, and that into the third.
  // A null twin makes replaceVertex return at once.
  for (size_t i = 0; i < vertices.size(); ++i)
    replaceVertex(vertices[i], twins[i], vertices[i]->edge());
  for (EDGE* edge : edgesOf(entity)) checkAndFixEdgeGroup(edge);
}

void Qe_VertexUtil::remDuplVerticesByChangeVertGeom() {
  constexpr const char* kTask = "RemoveDuplicateVertices";
  if (!body_) return;
  ZEQCStartTaskEvent::Fire("RemDuplVerticesByChangeVertGeomStart", kTask);
  for (ENTITY* piece : piecesOf(body_)) remEntityDuplVerticesByChangeVertGeom(piece);
  // Waits until every piece is done, because replacing vertices changes the groups.
  for (EDGE* edge : edgesOf(body_)) checkAndFixEdgeGroup(edge);
  KVOREndTaskEvent::Fire("RemDuplVerticesByChangeVertGeomEnd", kTask);
}

void Qe_VertexUtil::replaceVertex(VERTEX* oldVertex, VERTEX* newVertex, EDGE* edge) {
  if (!oldVertex || !newVertex || oldVertex == newVertex) return;
  const std::vector<EDGE*> edges = edgesOf(oldVertex);
  const auto inGroup = [&](EDGE* shared) {
    return Qe_EdgeProcessor::sameEdgeGroup(oldVertex, edge, shared);
  };
  // If an edge between the two vertices belongs to this group, the group's entry is dropped
  // instead of being passed on. The entries that remain are added to the new vertex below.
  if (std::ranges::any_of(commonEdges(oldVertex, newVertex), inGroup))
    removeEdgeGroup(oldVertex, edge);
  merge_attrib(newVertex, oldVertex);
  moveEdgeEnds(edges, *oldVertex, *newVertex);
  for (EDGE* entry : oldVertex->edges()) newVertex->add_edge(entry);
  oldVertex->lose();
}

VERTEX* Qe_VertexUtil::replaceVtxByAdjacentVtx(VERTEX* replaced, VERTEX* kept) {
  if (replaced) replaceVertex(replaced, kept, replaced->edge());
  return UpdateTolerance(kept);
}

bool Qe_VertexUtil::removeEdgeGroup(VERTEX* vertex, EDGE* edge) {
  // Deletes only the first entry found for the group, whereas Qe_EdgeProcessor::removeEdgeGroup
  // goes through every member of the fan.
  if (!vertex) return false;
  const auto entry = std::ranges::find_if(vertex->edges(), [&](EDGE* listed) {
    return Qe_EdgeProcessor::sameEdgeGroup(vertex, edge, listed);
  });
  if (entry == vertex->edges().end()) return false;
  vertex->delete_edge(*entry);
  return true;
}

bool Qe_VertexUtil::checkAndFixEdgeGroup(EDGE* edge) {
  if (!edge || !edge->start() || !edge->end()) return false;
  const bool atStart = fixGroupAt(*edge->start(), *edge);
  // The end is fixed on the left of ||, so it gets its turn even when the start was changed.
  return fixGroupAt(*edge->end(), *edge) || atStart;
}

// Callers must go on with the returned vertex, as a plain one is replaced by a TVERTEX. The result
// is null for null input, or when the replacement yields none.
VERTEX* Qe_VertexUtil::UpdateTolerance(VERTEX* vertex) {
  if (!vertex) return nullptr;
  if (is_TVERTEX(vertex)) {
    update_vertex_tolerance(vertex);
    return vertex;
  }
  TVERTEX* tolerant = nullptr;
  api_replace_vertex_with_tvertex(vertex, tolerant);
  return tolerant;
}

// Merging two vertices of one loop that no edge joins would make the loop touch itself. Opposite
// corners of a square give true; neighbouring corners share an edge and give false.
bool Qe_VertexUtil::WillReplacementLeadToNMVer(const VERTEX* a, const VERTEX* b) {
  return BelongToSameLoop(a, b) && !HaveCommonEdge(a, b);
}

const char* Qe_FuncName::getapi_entity_check2() {
  return "_Z17api_check_entity2PK6ENTITYRP13insanity_list";
}
