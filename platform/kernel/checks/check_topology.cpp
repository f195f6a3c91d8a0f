/*
 * Walks the links of a topological entity from parent to child and lists what is broken in them.
 * Coedges and edges are gathered on the way, and the edges are checked only when the walk is over,
 * because their partner rings are compared with the coedges it met. Vertices are checked from the
 * edges that they bound, unless a vertex is itself the entity given. Some tests run only for a
 * whole body, where every use of an edge should have been met.
 */
#include "kernel/checks/check_topology.h"

#include <algorithm>

#include "kernel/geometry/entities.h"
#include "kernel/queries/gap_limit.h"
#include "kernel/topology/walk.h"

namespace {

class LinkChecker {
 public:
  explicit LinkChecker(insanity_list& problems) : problems_(problems) {}

  void checkAny(const ENTITY& entity) {
    if (!expect(!entity.is_lost(), entity, LOST_ENTITY)) return;
    if (const auto* body = as<BODY>(&entity)) checkEndingChildren(*body, lumpsOf(*body));
    if (const auto* lump = as<LUMP>(&entity)) check(*lump);
    if (const auto* shell = as<SHELL>(&entity)) check(*shell);
    if (const auto* wire = as<WIRE>(&entity)) check(*wire);
    if (const auto* face = as<FACE>(&entity)) check(*face);
    if (const auto* loop = as<LOOP>(&entity)) check(*loop);
    if (const auto* coedge = as<COEDGE>(&entity)) check(*coedge);
    if (const auto* edge = as<EDGE>(&entity)) edges_.add(edge);
    if (const auto* vertex = as<VERTEX>(&entity)) check(*vertex);
    // Set after the walk and before the edges: in less than a body, an edge may rightly have
    // partners that the walk never met, or only one use.
    wholeBody_ = isa<BODY>(&entity);
    for (const ENTITY* edge : edges_) check(static_cast<const EDGE&>(*edge));
  }

 private:
  bool expect(bool sound, const ENTITY& entity, insanity_id id) {
    if (!sound) problems_.add(&entity, id);
    return sound;
  }
  bool expectGeometry(const ENTITY& owner, const ENTITY* geometry) {
    return expect(geometry, owner, MISSING_GEOMETRY) &&
           expect(!geometry->is_lost(), owner, LOST_ENTITY);
  }

  template <class Children>
  void checkChildren(const ENTITY& parent, const Children& children) {
    for (const auto* child : children) {
      if (!expect(!child->is_lost(), parent, LOST_ENTITY)) continue;
      expect(child->owner() == &parent, *child, BAD_BACK_POINTER);
      check(*child);
    }
  }

  /// Lumps, shells, faces, wires and loops are listed by chains that end; the walk stops where
  /// one leads back, so the last child it reaches must have no next.
  template <class T, T* (T::*Link)() const>
  void checkEndingChildren(const ENTITY& parent, const chain<T, Link>& children) {
    const T* last = nullptr;
    for (const T* child : children) last = child;
    // With links from A to B to C and back to B, the walk ends at C, whose link is not null, so
    // the parent is reported.
    if (last) expect(!(last->*Link)(), parent, CHAIN_LEADS_BACK);
    checkChildren(parent, children);
  }

  void check(const LUMP& lump) {
    expect(lump.shell(), lump, EMPTY_ENTITY);
    checkEndingChildren(lump, shellsOf(lump));
  }

  void check(const SHELL& shell) {
    expect(shell.face() || shell.wire(), shell, EMPTY_ENTITY);
    checkEndingChildren(shell, facesOf(shell));
    checkEndingChildren(shell, wiresOf(shell));
  }

  void check(const WIRE& wire) {
    if (!expect(wire.coedge(), wire, EMPTY_ENTITY)) return;
    const std::vector<COEDGE*> coedges = coedgesOf(&wire);
    checkChildren(wire, coedges);
    for (const COEDGE* coedge : coedges) {
      const COEDGE* next = coedge->next();
      if (!next || next == coedge) continue;
      // In a wire the next coedge may run either way, so its start or its end may be the shared
      // vertex; a loop accepts the start alone.
      expect(coedge->end() == next->start() || coedge->end() == next->end(), *coedge,
             COEDGES_NOT_JOINED);
    }
  }

  void check(const FACE& face) {
    if (expectGeometry(face, face.geometry())) {
      expect(!face.geometry()->equation().undefined(), face, MISSING_GEOMETRY);
    }
    checkEndingChildren(face, loopsOf(face));
  }

  void check(const LOOP& loop) {
    if (!expect(loop.start(), loop, EMPTY_ENTITY)) return;
    checkChildren(loop, coedgesOf(loop));
    for (const COEDGE* coedge : coedgesOf(loop)) {
      const COEDGE* next = coedge->next();
      // Stops at the first break, as a null next could not be followed. A lone coedge must be its
      // own next and previous.
      if (!expect(next && next->previous() == coedge, loop, LOOP_NOT_CLOSED)) return;
      if (coedge->end() != next->start()) notJoined(*coedge, *next);
    }
  }

  /// Consecutive coedges of a loop that do not share their vertex; also a gap too large when the
  /// two vertices lie too far apart for any tolerance to join them.
  void notJoined(const COEDGE& coedge, const COEDGE& next) {
    problems_.add(&coedge, COEDGES_NOT_JOINED);
    const VERTEX *end = coedge.end(), *start = next.start();
    if (!end || !start || may_merge(*end, *start)) return;
    problems_.add(&coedge, GAP_TOO_LARGE, distance(end->position(), start->position()));
  }

  void check(const COEDGE& coedge) {
    // Noted before any early return, or checkPartners() would take a walked coedge for a stranger
    // in the ring.
    coedges_.add(&coedge);
    const EDGE* edge = coedge.edge();
    if (coedge.geometry()) expectGeometry(coedge, coedge.geometry());
    if (!expect(edge, coedge, EMPTY_ENTITY) || !expect(!edge->is_lost(), coedge, LOST_ENTITY))
      return;
    // The coedge points at its edge, but the edge's own ring must also lead to the coedge.
    bool listed = false;
    for (const COEDGE* partner : coedgesOf(*edge)) listed |= partner == &coedge;
    expect(listed, *edge, BAD_PARTNER_RING);
    edges_.add(edge);
  }

  void check(const EDGE& edge) {
    if (edge.geometry() && expectGeometry(edge, edge.geometry())) {
      expect(!edge.geometry()->equation().undefined(), edge, MISSING_GEOMETRY);
    }
    if (!edge.geometry()) expect(edge.closed(), edge, MISSING_GEOMETRY);
    const bool ringSound = checkPartners(edge);
    for (const VERTEX* vertex : {edge.start(), edge.end()}) {
      if (!expect(vertex, edge, EMPTY_ENTITY) || !expect(!vertex->is_lost(), edge, LOST_ENTITY))
        continue;
      // A shared vertex is checked at its first edge only. If that edge's ring is unsound, the
      // vertex's edges go unnoted, but the problem just reported keeps checkReached() from running
      // on them.
      if (vertices_.add_new(vertex)) {
        check(*vertex);
        if (ringSound) noteEdgesAt(*vertex);
      }
    }
    // Needs an empty list: after any problem noteEdgesAt() records nothing, and sound edges would
    // look unreached. An empty list also means that both vertices are present here.
    if (ringSound && problems_.empty() && wholeBody_) checkReached(edge);
  }

  bool checkPartners(const EDGE& edge) {
    int uses = 0, balance = 0;
    bool solid = true;
    const COEDGE* last = nullptr;
    for (const COEDGE* coedge : coedgesOf(edge)) {
      if (!expect(!coedge->is_lost(), edge, LOST_ENTITY)) return false;
      const bool belongs = coedge->edge() == &edge && (!wholeBody_ || coedges_.contains(coedge));
      if (!expect(belongs, edge, BAD_PARTNER_RING)) return false;
      ++uses;
      // Two opposed coedges give 1 - 1 = 0 and agree; two forward ones give 2 and are reported
      // below.
      balance += coedge->sense() == FORWARD ? 1 : -1;
      solid &= coedge->face() && coedge->face()->sides() == SINGLE_SIDED;
      last = coedge;
    }
    // The ring must close on the coedge it began with; a single use is exempt.
    if (uses > 1 && !expect(last->partner() == edge.coedge(), edge, BAD_PARTNER_RING)) return false;
    // Two-sided faces need not agree on their normals.
    if (solid && uses > 1) expect(balance == 0, edge, BAD_PARTNER_SENSE);
    if (solid && uses == 1 && wholeBody_ && edge.geometry())
      expect(false, edge, FREE_EDGE_IN_SOLID);
    // A wrong sense or a free edge still leaves the ring sound, since its links can be followed.
    return true;
  }

  void check(const VERTEX& vertex) {
    expectGeometry(vertex, vertex.geometry());
    const auto meets = [&](const EDGE* edge) {
      return edge && !edge->is_lost() && (edge->start() == &vertex || edge->end() == &vertex);
    };
    // The test of edge() is needed because all_of holds for an empty range.
    expect(vertex.edge() && std::ranges::all_of(vertex.edges(), meets), vertex,
           VERTEX_WITHOUT_EDGE);
  }

  void noteEdgesAt(const VERTEX& vertex) {
    if (!wholeBody_ || !problems_.empty()) return;
    for (const EDGE* edge : edgesOf(&vertex)) {
      // An edge that starts and ends here goes into both lists.
      if (edge->start() == &vertex) reachedAtStart_.add(edge);
      if (edge->end() == &vertex) reachedAtEnd_.add(edge);
    }
  }

  /// A vertex must lead to every edge that ends there.
  void checkReached(const EDGE& edge) {
    expect(reachedAtStart_.contains(&edge), *edge.start(), VERTEX_WITHOUT_EDGE);
    expect(reachedAtEnd_.contains(&edge), *edge.end(), VERTEX_WITHOUT_EDGE);
  }

  insanity_list& problems_;
  ENTITY_LIST coedges_, edges_, vertices_, reachedAtStart_, reachedAtEnd_;
  bool wholeBody_ = false;
};

}  // namespace

// Problems already in the list are kept, but they switch off the test that vertices lead to their
// edges, so that test needs an empty list on entry.
void check_topology(const ENTITY& entity, insanity_list& problems) {
  LinkChecker(problems).checkAny(entity);
}
