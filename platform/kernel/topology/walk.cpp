#include "kernel/topology/walk.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "kernel/state/api_block.h"
#include "spline/pointer_index.h"

namespace {

/// Depth in the hierarchy. A wire stands beside faces and loops.
enum class Rank { Body, Lump, Shell, Wire, Face, Loop, Coedge, Edge, Vertex, None };

Rank rankOf(const ENTITY& entity) {
  switch (entity.identity(1)) {
    case BODY_TYPE:
      return Rank::Body;
    case LUMP_TYPE:
      return Rank::Lump;
    case SHELL_TYPE:
      return Rank::Shell;
    case WIRE_TYPE:
      return Rank::Wire;
    case FACE_TYPE:
      return Rank::Face;
    case LOOP_TYPE:
      return Rank::Loop;
    case COEDGE_TYPE:
      return Rank::Coedge;
    case EDGE_TYPE:
      return Rank::Edge;
    case VERTEX_TYPE:
      return Rank::Vertex;
    default:
      return Rank::None;
  }
}

std::vector<COEDGE*> coedgesOfWire(const WIRE& wire) {
  ENTITY_LIST reached;
  reached.add(wire.coedge());
  for (ENTITY* entity : reached) {
    const auto* coedge = static_cast<COEDGE*>(entity);
    for (COEDGE* other : {coedge->next(), coedge->previous(), coedge->partner()}) {
      if (other && !other->loop()) reached.add(other);
    }
  }
  return reached.to_vector<COEDGE>();
}

/// Adds `item` unless it is null or there already. The lists that this serves are a vertex's
/// edges, a handful as a rule: a search from the start beats a hash.
template <class T>
void addNew(std::vector<T*>& items, T* item) {
  if (item && std::ranges::find(items, item) == items.end()) items.push_back(item);
}

/// Adds to `edges` the fan of `edge` at `vertex`, `edge` first, less those that `edges` already
/// held; the fan itself is grown in place behind them, so that no list of its own is made.
void addFanAt(const VERTEX& vertex, EDGE& edge, std::vector<EDGE*>& edges) {
  const auto held = static_cast<std::ptrdiff_t>(edges.size());
  edges.push_back(&edge);
  const auto addAtVertex = [&](const COEDGE* neighbour) {
    if (!neighbour || (neighbour->start() != &vertex && neighbour->end() != &vertex)) return;
    EDGE* next = neighbour->edge();
    if (next && std::find(edges.begin() + held, edges.end(), next) == edges.end())
      edges.push_back(next);
  };
  // The fan grows as it is walked.
  for (std::size_t at = held; at < edges.size(); ++at) {
    for (COEDGE* coedge : coedgesOf(*edges[at])) {
      if (coedge->start() == &vertex) addAtVertex(coedge->previous());
      if (coedge->end() == &vertex) addAtVertex(coedge->next());
    }
  }
  if (held == 0) return;
  const auto heldBefore = [&](const EDGE* e) {
    return std::find(edges.begin(), edges.begin() + held, e) != edges.begin() + held;
  };
  edges.erase(std::remove_if(edges.begin() + held, edges.end(), heldBefore), edges.end());
}

/// Room for the edges at a vertex as a rule, so that gathering them allocates once.
constexpr std::size_t kEdgesAtVertex = 8;

/// The edges of all the vertex's fans, in the order of the fans that it lists.
std::vector<EDGE*> edgesAt(const VERTEX& vertex) {
  std::vector<EDGE*> edges;
  edges.reserve(kEdgesAtVertex);
  for (EDGE* listed : vertex.edges()) {
    if (std::ranges::find(edges, listed) != edges.end()) continue;
    addFanAt(vertex, *listed, edges);
  }
  return edges;
}

/// The entities that a walk has reached, each once, in the order first reached. A short list is
/// searched from the start; a longer one is also indexed by the pointer tables' open addressing,
/// at most half full, kept on a buffer that each thread reuses, so that a walk allocates nothing
/// but its result. Each thread holds the buffer for as long as one walk needs it; the buffer stays
/// as large as the largest walk of its thread.
template <class T>
class Reached {
 public:
  Reached() = default;
  ~Reached() {
    if (claimed_) scratch.busy = false;
  }
  Reached(const Reached&) = delete;
  Reached& operator=(const Reached&) = delete;

  void add(const ENTITY* entity) {
    if (indexed_) {
      const void*& slot = slotOf(entity);
      if (slot) return;
      slot = entity;
      push(entity);
      if (2 * found_.size() > capacity_) index(2 * capacity_);
      return;
    }
    if (std::ranges::find(found_, entity) != found_.end()) return;
    push(entity);
    if (found_.size() > kShortList) index(std::bit_ceil(4 * found_.size()));
  }

  std::vector<T*> take() { return std::move(found_); }

 private:
  /// Up to this length a plain search is the fastest.
  static constexpr std::size_t kShortList = 16;

  struct Scratch {
    std::vector<const void*> slots;
    bool busy = false;
  };
  static inline thread_local Scratch scratch;

  void push(const ENTITY* entity) {
    if (found_.empty()) found_.reserve(kShortList);
    found_.push_back(static_cast<T*>(const_cast<ENTITY*>(entity)));
  }

  void index(std::size_t capacity) {
    if (!table_) claimTable();
    capacity_ = capacity;
    if (table_->size() < capacity) table_->resize(capacity);
    slots_ = table_->data();
    std::fill_n(slots_, capacity, nullptr);
    indexed_ = true;
    for (const T* item : found_) slotOf(item) = item;
  }

  void claimTable() {
    claimed_ = !std::exchange(scratch.busy, true);
    table_ = claimed_ ? &scratch.slots : &own_;
  }

  const void*& slotOf(const void* key) {
    return slots_[pointer_slots::place(slots_, capacity_, key,
                                       [](const void* slot) { return slot; })];
  }

  std::vector<T*> found_;
  std::vector<const void*> own_;  ///< The table of a walk that runs inside another.
  std::vector<const void*>* table_ = nullptr;
  const void** slots_ = nullptr;
  std::size_t capacity_ = 0;
  bool indexed_ = false;
  bool claimed_ = false;
};

/// Gathers the entities of one rank, `Wanted`. The walk down is unrolled at compile time into one
/// loop for each level above it.
template <class T, Rank Wanted>
class Gatherer {
 public:
  std::vector<T*> from(const ENTITY* entity) {
    if (!entity) return {};
    switch (rankOf(*entity)) {
      case Rank::Body:
        descend<Rank::Body>(entity);
        break;
      case Rank::Lump:
        descend<Rank::Lump>(entity);
        break;
      case Rank::Shell:
        descend<Rank::Shell>(entity);
        break;
      case Rank::Wire:
        descend<Rank::Wire>(entity);
        break;
      case Rank::Face:
        descend<Rank::Face>(entity);
        break;
      case Rank::Loop:
        descend<Rank::Loop>(entity);
        break;
      case Rank::Coedge:
        descend<Rank::Coedge>(entity);
        break;
      case Rank::Edge:
        descend<Rank::Edge>(entity);
        break;
      case Rank::Vertex:
        descend<Rank::Vertex>(entity);
        break;
      default:
        break;
    }
    return found_.take();
  }

 private:
  template <Rank Child>
  void descendAll(const auto& children) {
    if constexpr (Child <= Wanted) {
      for (const ENTITY* child : children) descend<Child>(child);
    }
  }

  /// From an entity of rank `At`: below `Wanted` it is the top of the walk, and the walk goes up.
  template <Rank At>
  void descend(const ENTITY* e) {
    if (!e) return;
    if constexpr (At > Wanted) {
      ascend(e);
    } else if constexpr (At == Wanted) {
      found_.add(e);
    } else if constexpr (At == Rank::Body) {
      descendAll<Rank::Lump>(lumpsOf(*static_cast<const BODY*>(e)));
    } else if constexpr (At == Rank::Lump) {
      descendAll<Rank::Shell>(shellsOf(*static_cast<const LUMP*>(e)));
    } else if constexpr (At == Rank::Shell) {
      descendAll<Rank::Face>(facesOf(*static_cast<const SHELL*>(e)));
      descendAll<Rank::Wire>(wiresOf(*static_cast<const SHELL*>(e)));
    } else if constexpr (At == Rank::Wire) {
      if constexpr (Rank::Coedge <= Wanted)
        descendAll<Rank::Coedge>(coedgesOfWire(*static_cast<const WIRE*>(e)));
    } else if constexpr (At == Rank::Face) {
      descendAll<Rank::Loop>(loopsOf(*static_cast<const FACE*>(e)));
    } else if constexpr (At == Rank::Loop) {
      descendAll<Rank::Coedge>(coedgesOf(*static_cast<const LOOP*>(e)));
    } else if constexpr (At == Rank::Coedge) {
      descend<Rank::Edge>(static_cast<const COEDGE*>(e)->edge());
    } else if constexpr (At == Rank::Edge) {
      descend<Rank::Vertex>(static_cast<const EDGE*>(e)->start());
      descend<Rank::Vertex>(static_cast<const EDGE*>(e)->end());
    }
  }

  void ascend(const ENTITY* e) {
    if (!e) return;
    const Rank rank = rankOf(*e);
    if (rank == Wanted) found_.add(e);
    if (rank <= Wanted || rank == Rank::None) return;
    if (rank == Rank::Vertex) {
      ascendFrom(*static_cast<const VERTEX*>(e));
    } else if (rank == Rank::Edge) {
      for (COEDGE* coedge : coedgesOf(*static_cast<const EDGE*>(e))) ascend(coedge);
    } else {
      ascend(e->owner());
    }
  }

  void ascendFrom(const VERTEX& vertex) {
    for (EDGE* edge : edgesAt(vertex)) ascend(edge);
  }

  Reached<T> found_;
};

template <class T>
outcome addTo(ENTITY_LIST& found, const ENTITY* entity, std::vector<T*> (*query)(const ENTITY*)) {
  found.add_all(query(entity));
  return entity ? outcome() : API_NULL_ENTITY;
}

/// Chains `children` under `parent`, and returns the first.
template <class Parent, class Child>
Child* chained(Parent& parent, const std::vector<Child*>& children,
               void (Child::*setParent)(Parent*)) {
  Child* next = nullptr;
  for (auto child = children.rbegin(); child != children.rend(); next = *child++) {
    if ((*child)->owner() != &parent) ((*child)->*setParent)(&parent);
    if ((*child)->next() != next) (*child)->set_next(next);
  }
  return next;
}

}  // namespace

std::vector<LUMP*> lumpsOf(const ENTITY* e) { return Gatherer<LUMP, Rank::Lump>().from(e); }
std::vector<SHELL*> shellsOf(const ENTITY* e) { return Gatherer<SHELL, Rank::Shell>().from(e); }
std::vector<WIRE*> wiresOf(const ENTITY* e) { return Gatherer<WIRE, Rank::Wire>().from(e); }
std::vector<FACE*> facesOf(const ENTITY* e) { return Gatherer<FACE, Rank::Face>().from(e); }
std::vector<LOOP*> loopsOf(const ENTITY* e) { return Gatherer<LOOP, Rank::Loop>().from(e); }
std::vector<COEDGE*> coedgesOf(const ENTITY* e) { return Gatherer<COEDGE, Rank::Coedge>().from(e); }
std::vector<EDGE*> edgesOf(const ENTITY* e) {
  if (const auto* vertex = as<VERTEX>(e)) return edgesAt(*vertex);
  return Gatherer<EDGE, Rank::Edge>().from(e);
}
std::vector<VERTEX*> verticesOf(const ENTITY* e) {
  return Gatherer<VERTEX, Rank::Vertex>().from(e);
}

outcome api_get_lumps(const ENTITY* e, ENTITY_LIST& found) { return addTo(found, e, lumpsOf); }
outcome api_get_shells(const ENTITY* e, ENTITY_LIST& found) { return addTo(found, e, shellsOf); }
outcome api_get_wires(const ENTITY* e, ENTITY_LIST& found) { return addTo(found, e, wiresOf); }
outcome api_get_faces(const ENTITY* e, ENTITY_LIST& found) { return addTo(found, e, facesOf); }
outcome api_get_loops(const ENTITY* e, ENTITY_LIST& found) { return addTo(found, e, loopsOf); }
outcome api_get_coedges(const ENTITY* e, ENTITY_LIST& found) { return addTo(found, e, coedgesOf); }
outcome api_get_edges(const ENTITY* e, ENTITY_LIST& found) { return addTo(found, e, edgesOf); }
outcome api_get_vertices(const ENTITY* e, ENTITY_LIST& found) {
  return addTo(found, e, verticesOf);
}

std::vector<EDGE*> fanAt(const VERTEX& vertex, EDGE& edge) {
  std::vector<EDGE*> fan;
  fan.reserve(kEdgesAtVertex);
  addFanAt(vertex, edge, fan);
  return fan;
}

std::vector<EDGE*> edges_ending_at(const VERTEX& vertex, const std::vector<EDGE*>& near) {
  const auto endsHere = [&](const EDGE* edge) {
    return edge && !edge->is_lost() && (edge->start() == &vertex || edge->end() == &vertex);
  };
  ENTITY_LIST found, wholes;
  const auto addWholeOf = [&](const ENTITY* part) {
    if (ENTITY* whole = topOwnerOf(part); whole && whole != part) wholes.add(whole);
  };
  addWholeOf(&vertex);
  for (EDGE* edge : near) {
    if (endsHere(edge)) found.add(edge);
    if (edge) addWholeOf(edge);
  }
  for (EDGE* edge : edgesOf(&vertex)) {
    if (endsHere(edge)) found.add(edge);
  }
  // Also the edges that only the vertices of the wholes list, as a damaged body may hold.
  ENTITY_LIST reached;
  for (const ENTITY* whole : wholes) reached.add_all(edgesOf(whole));
  for (const ENTITY* entity : reached) {
    const auto* edge = static_cast<const EDGE*>(entity);
    if (endsHere(edge)) found.add(entity);
    for (const VERTEX* end : {edge->start(), edge->end()}) {
      if (end) reached.add_all(end->edges());
    }
  }
  return found.to_vector<EDGE>();
}

std::vector<EDGE*> edges_ending_near(const VERTEX& vertex, const std::vector<EDGE*>& near) {
  const auto endsHere = [&](const EDGE* edge) {
    return edge && !edge->is_lost() && (edge->start() == &vertex || edge->end() == &vertex);
  };
  ENTITY_LIST found, loops;
  const auto consider = [&](EDGE* edge) {
    if (!endsHere(edge) || found.contains(edge)) return;
    found.add(edge);
    for (COEDGE* coedge : coedgesOf(*edge)) {
      if (coedge->loop()) loops.add(coedge->loop());
    }
  };
  for (EDGE* edge : near) consider(edge);
  for (EDGE* edge : edgesOf(&vertex)) consider(edge);
  for (EDGE* edge : vertex.edges()) consider(edge);
  // The loops that pass the vertex hold every coedge that ends here, whichever way it runs.
  for (int i = 0; i < loops.count(); ++i) {
    for (COEDGE* coedge : coedgesOf(*static_cast<LOOP*>(loops[i]))) consider(coedge->edge());
  }
  return found.to_vector<EDGE>();
}

void set_fans(VERTEX& vertex, const std::vector<EDGE*>& edges) {
  ENTITY_LIST covered;
  const std::vector<EDGE*> candidates = edges;
  vertex.set_edge(nullptr);
  for (EDGE* edge : candidates) {
    const bool meetsHere =
        edge && !edge->is_lost() && (edge->start() == &vertex || edge->end() == &vertex);
    if (!meetsHere || covered.contains(edge)) continue;
    vertex.add_edge(edge);
    covered.add_all(fanAt(vertex, *edge));
  }
}

ENTITY* topOwnerOf(const ENTITY* entity) {
  for (const ENTITY* up = entity ? entity->owner() : nullptr; up; up = up->owner()) entity = up;
  return const_cast<ENTITY*>(entity);
}

std::vector<ENTITY*> topOwnersOf(std::span<const ENTITY* const> entities) {
  constexpr std::size_t kLookAhead = 8;
  std::vector<ENTITY*> tops;
  std::vector<std::size_t> climbing;
  tops.reserve(entities.size());
  for (const ENTITY* entity : entities) {
    if (entity) climbing.push_back(tops.size());
    tops.push_back(const_cast<ENTITY*>(entity));
  }
  while (!climbing.empty()) {
    std::size_t still = 0;
    for (std::size_t k = 0; k < climbing.size(); ++k) {
      if (k + kLookAhead < climbing.size()) prefetch_entity(tops[climbing[k + kLookAhead]]);
      ENTITY*& top = tops[climbing[k]];
      if (ENTITY* up = top->owner()) {
        top = up;
        climbing[still++] = climbing[k];
      }
    }
    climbing.resize(still);
  }
  return tops;
}

ZEQtransf get_owner_transf(const ENTITY* entity) {
  const BODY* body = bodyOf(entity);
  return body && body->transform() ? body->transform()->transform() : ZEQtransf();
}

void set_lumps(BODY& body, const std::vector<LUMP*>& lumps) {
  body.set_lump(chained(body, lumps, &LUMP::set_body));
}
void set_shells(LUMP& lump, const std::vector<SHELL*>& shells) {
  lump.set_shell(chained(lump, shells, &SHELL::set_lump));
}
void set_faces(SHELL& shell, const std::vector<FACE*>& faces) {
  shell.set_face(chained(shell, faces, &FACE::set_shell));
}
void set_wires(SHELL& shell, const std::vector<WIRE*>& wires) {
  shell.set_wire(chained(shell, wires, &WIRE::set_shell));
}
void set_loops(FACE& face, const std::vector<LOOP*>& loops) {
  face.set_loop(chained(face, loops, &LOOP::set_face));
}

void set_coedges(LOOP& loop, const std::vector<COEDGE*>& coedges) {
  for (size_t i = 0; i < coedges.size(); ++i) {
    coedges[i]->set_loop(&loop);
    link_coedges(*coedges[i], *coedges[(i + 1) % coedges.size()]);
  }
  loop.set_start(coedges.empty() ? nullptr : coedges.front());
  loop.set_classification(loop_unknown);
}
