/*
 * Swaps, relinks and removes single vertices, edges, coedges and loops, keeping the pointers
 * between neighbours in step but leaving wider consistency to the caller. Ends are moved with
 * `move_ends`, after which `settle_vertex` rebuilds the fans and wire links of a vertex, or loses
 * it. Loops are rebuilt in two stages: `rings_of` reads the `next` links, and `loops_for` turns
 * its rings into loops, so the links must be final before either runs. Broken topology is raised
 * through `sys_error`.
 */
#include "kernel/edits/surgery.h"

#include <algorithm>

#include "kernel/attributes/attrib.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"

namespace {

constexpr double kLeastReach = 10 * ZEQresabs;

/// The coedges that may have a link to this one.
std::vector<COEDGE*> neighboursOf(const COEDGE& coedge) {
  // In a loop the links run both ways, so these two suffice. Wire links go round a vertex in one
  // direction: with a to b to c to a, the coedge leading to a is c, which a's own `next` does not
  // show, hence the search at both ends.
  std::vector<COEDGE*> neighbours{coedge.next(), coedge.previous()};
  if (!coedge.loop()) {
    for (const VERTEX* end : {coedge.start(), coedge.end()}) {
      std::ranges::copy(coedgesOf(end), std::back_inserter(neighbours));
    }
  }
  std::erase_if(neighbours, [](const COEDGE* c) { return !c || c->is_lost(); });
  return neighbours;
}

/// Puts a coedge of the other kind, plain or tolerant, in this one's place but for its ring.
COEDGE* changeKind(COEDGE& old) {
  // The kind is fixed by the class of the object, so changing it takes a new object that inherits
  // every link.
  COEDGE* made = is_TCOEDGE(&old) ? new COEDGE : new TCOEDGE;
  made->set_edge(old.edge());
  made->set_sense(old.sense());
  made->set_owner(old.owner());
  made->set_geometry(old.geometry());
  made->set_next(old.next());
  made->set_previous(old.previous());
  std::vector<COEDGE*> neighbours = neighboursOf(old);
  std::erase(neighbours, &old);
  // A coedge may link to itself, as at a wire's free end. The copied link then still names `old`,
  // so `made` must be corrected along with the neighbours.
  neighbours.push_back(made);
  for (COEDGE* neighbour : neighbours) {
    if (neighbour->next() == &old) neighbour->set_next(made);
    if (neighbour->previous() == &old) neighbour->set_previous(made);
  }
  if (LOOP* loop = old.loop(); loop && loop->start() == &old) loop->set_start(made);
  if (WIRE* wire = old.wire(); wire && wire->coedge() == &old) wire->set_coedge(made);
  move_attribs(&old, made);
  old.lose();
  return made;
}

/// Every wire coedge at the vertex leads on to the next one there; at a free end, to itself.
void linkWiresAt(const VERTEX& vertex, const std::vector<EDGE*>& edges) {
  std::vector<COEDGE*> ring;
  for (const EDGE* edge : edges) {
    if (edge->coedge() && edge->coedge()->wire()) ring.push_back(edge->coedge());
  }
  for (size_t i = 0; i < ring.size(); ++i) {
    // With a single coedge the index wraps to 0, which gives the link to itself. A closed edge
    // passes both tests below and is linked at both ends.
    COEDGE* following = ring[(i + 1) % ring.size()];
    if (ring[i]->start() == &vertex) ring[i]->set_previous(following);
    if (ring[i]->end() == &vertex) ring[i]->set_next(following);
  }
}

void unshareGeometry(const BODY& body) {
  const auto shared = [](const ENTITY* geometry) { return geometry && geometry->use_count() > 1; };
  for (FACE* face : facesOf(&body)) {
    if (shared(face->geometry())) face->set_geometry(make_surface(face->geometry()->equation()));
  }
  for (EDGE* edge : edgesOf(&body)) {
    if (shared(edge->geometry())) replace_curve(*edge, edge->geometry()->equation());
  }
  for (VERTEX* vertex : verticesOf(&body)) {
    if (shared(vertex->geometry())) vertex->set_geometry(new APOINT(vertex->position()));
  }
}

}  // namespace

double reach_of(const EDGE& edge) { return std::max(kLeastReach, edge.get_tolerance()); }
double reach_of(const VERTEX& vertex) { return std::max(kLeastReach, vertex.get_tolerance()); }

VERTEX* new_vertex(const ZEQposition& position, double tolerance) {
  if (tolerance <= 0) return new VERTEX(new APOINT(position));
  auto* vertex = new TVERTEX(new APOINT(position));
  vertex->set_tolerance(tolerance);
  return vertex;
}

// The curve entity is shared with `model`, not copied; `body_beside` separates such sharing when
// the edges end up in different bodies.
EDGE* edge_like(const EDGE& model, VERTEX* start, VERTEX* end, const ZEQinterval& range) {
  if (!is_TEDGE(&model)) return new EDGE(start, end, model.geometry(), model.sense(), range);
  auto* edge = new TEDGE(start, end, model.geometry(), model.sense(), range);
  edge->set_tolerance(model.get_tolerance());
  return edge;
}

COEDGE* new_coedge(EDGE& edge, REVBIT sense) {
  return is_TEDGE(&edge) ? new TCOEDGE(&edge, sense) : new COEDGE(&edge, sense);
}

void adopt_coedges(EDGE& edge, std::vector<COEDGE*> coedges) {
  // The ring is set first because `changeKind` takes the edge from the coedge it replaces.
  set_partner_ring(edge, coedges);
  for (COEDGE*& coedge : coedges) {
    if (is_TCOEDGE(coedge) == is_TEDGE(&edge)) continue;
    coedge = changeKind(*coedge);
    // The ring still names the coedge just lost, so it is set again from the updated list after
    // each replacement.
    set_partner_ring(edge, coedges);
  }
}

void fix_range(EDGE& edge) {
  if (edge.geometry() && !edge.stored_range()) edge.set_param_range(edge.param_range());
}

void replace_curve(EDGE& edge, const curve& equation) {
  // Read before the curve is swapped, and stored afterwards even if the edge had no stored range.
  const ZEQinterval range = edge.param_range();
  edge.set_geometry(make_curve(equation));
  edge.set_param_range(range);
}

void move_ends(const std::vector<EDGE*>& edges, const VERTEX& from, VERTEX& to) {
  for (EDGE* edge : edges) {
    if (edge->is_lost()) continue;
    // Without a stored range the edge's extent depends on its vertices, so it is fixed before
    // either end moves. A closed edge has both ends moved.
    fix_range(*edge);
    if (edge->start() == &from) edge->set_start(&to);
    if (edge->end() == &from) edge->set_end(&to);
  }
}

void lose_vertex(VERTEX& vertex, const std::vector<EDGE*>& near) {
  if (!edges_ending_at(vertex, near).empty())
    sys_error(API_BAD_TOPOLOGY, "a vertex that an edge still ends at cannot be lost");
  vertex.lose();
}

void settle_vertex(VERTEX& vertex, const std::vector<EDGE*>& edges) {
  if (vertex.is_lost()) return;
  std::vector<EDGE*> here = ENTITY_LIST(edges).to_vector<EDGE>();
  std::erase_if(here, [&](const EDGE* edge) {
    return edge->is_lost() || (edge->start() != &vertex && edge->end() != &vertex);
  });
  // The fans of a damaged body may miss an edge that still ends here.
  if (here.empty()) here = edges_ending_at(vertex, edges);
  if (here.empty()) return vertex.lose();
  linkWiresAt(vertex, here);
  set_fans(vertex, here);
}

void drop_coedge(COEDGE& coedge) {
  // A link back to the coedge itself counts as none. In a loop of one, both neighbours become null
  // and so does the loop's start; in a loop of two, the survivor is linked to itself.
  const auto other = [&](COEDGE* c) { return c == &coedge ? nullptr : c; };
  COEDGE *before = other(coedge.previous()), *after = other(coedge.next());
  if (LOOP* loop = coedge.loop()) {
    if (before && after) link_coedges(*before, *after);
    if (loop->start() == &coedge) loop->set_start(after);
  } else if (WIRE* wire = coedge.wire(); wire && wire->coedge() == &coedge) {
    wire->set_coedge(after ? after : before);
  }
  detach_from_edge(coedge);
  coedge.lose();
}

void ensure_pcurve(COEDGE& coedge, double tol) {
  const FACE* face = coedge.face();
  if (coedge.geometry() || !face || !face->geometry()) return;
  if (!is_TEDGE(coedge.edge()) && !face->geometry()->equation().parametric()) return;
  // A fit that is finer than the surface allows is better coarse than missing.
  if (tol < ZEQresfit && apiBlock([&] { sg_add_pcurve_to_coedge(&coedge, tol); }).ok()) return;
  sg_add_pcurve_to_coedge(&coedge);
}

void renew_pcurve(COEDGE& coedge) {
  // Cleared first, since `ensure_pcurve` returns at once when a pcurve exists. A plain edge on a
  // surface that is not parametric is therefore left with none.
  coedge.set_geometry(nullptr);
  ensure_pcurve(coedge, std::min(ZEQresfit, reach_of(*coedge.edge())));
}

std::vector<std::vector<COEDGE*>> rings_of(const std::vector<COEDGE*>& coedges) {
  std::vector<std::vector<COEDGE*>> rings;
  ENTITY_LIST seen;
  for (COEDGE* first : coedges) {
    if (first->is_lost() || seen.contains(first)) continue;
    // The walk follows `next`, so a ring may take in coedges that were not passed in. It must come
    // back to `first`; a chain that stops or turns back elsewhere is an error.
    rings.push_back(chain<COEDGE, &COEDGE::next>(first).to_vector());
    if (rings.back().back()->next() != first) sys_error(API_BAD_TOPOLOGY, "a loop is not closed");
    seen.add_all(rings.back());
  }
  return rings;
}

std::vector<LOOP*> loops_for(const std::vector<std::vector<COEDGE*>>& rings,
                             const std::vector<LOOP*>& old) {
  ENTITY_LIST unused(old);
  std::vector<LOOP*> loops;
  for (const std::vector<COEDGE*>& ring : rings) {
    const auto heir =
        std::ranges::find_if(ring, [&](const COEDGE* c) { return unused.contains(c->loop()); });
    LOOP* loop = heir != ring.end() ? (*heir)->loop() : new LOOP;
    // Each old loop serves one ring. If a loop has been cut into two rings, the first keeps it and
    // the second gets a new one; if two loops have merged, the one found first along the ring
    // stays and the other is lost below.
    unused.remove(loop);
    set_coedges(*loop, ring);
    loops.push_back(loop);
  }
  for (ENTITY* loop : unused) loop->lose();
  return loops;
}

BODY* body_beside(const BODY* source, const std::vector<LUMP*>& lumps) {
  auto* body = new BODY;
  set_lumps(*body, lumps);
  if (source && source->transform()) {
    body->set_transform(new TRANSFORM(source->transform()->transform()));
  }
  // Must follow `set_lumps`, because the faces, edges and vertices are found by walking down from
  // the new body.
  unshareGeometry(*body);
  return body;
}

void drop_if_empty(SHELL& shell) {
  if (shell.face() || shell.wire()) return;
  if (LUMP* lump = shell.lump()) {
    std::vector<SHELL*> shells = shellsOf(*lump).to_vector();
    std::erase(shells, &shell);
    set_shells(*lump, shells);
    // An emptied lump is lost only when it belongs to a body. The body itself stays, even with no
    // lumps left.
    if (BODY* body = lump->body(); body && shells.empty()) {
      std::vector<LUMP*> lumps = lumpsOf(*body).to_vector();
      std::erase(lumps, lump);
      set_lumps(*body, lumps);
      lump->lose();
    }
  }
  shell.lose();
}
