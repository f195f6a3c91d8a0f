#pragma once

#include <iterator>
#include <span>
#include <vector>

#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"
#include "kernel/topology/body.h"
#include "kernel/topology/edge.h"
#include "kernel/topology/face.h"

/// The entities reached from a first one by one link, until that is null or leads back. The walk
/// follows the live links, and ends on a broken ring too. To relink on the way, take `to_vector`.
template <class T, T* (T::*Link)() const>
class chain {
 public:
  explicit chain(T* first) : first_(first) {}

  class iterator {
   public:
    using value_type = T*;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    explicit iterator(T* first) : first_(first), at_(first), mark_(first) {}
    T* operator*() const { return at_; }
    iterator& operator++() {
      T* next = (at_->*Link)();
      at_ = next == first_ || next == at_ || next == mark_ ? nullptr : next;
      // A mark that moves at every power of two is met again in any cycle.
      ++steps_;
      if ((steps_ & (steps_ - 1)) == 0) mark_ = at_;
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return !at_; }

   private:
    T *first_ = nullptr, *at_ = nullptr, *mark_ = nullptr;
    unsigned steps_ = 0;
  };

  iterator begin() const { return iterator(first_); }
  std::default_sentinel_t end() const { return {}; }
  bool empty() const { return !first_; }
  int count() const { return static_cast<int>(std::ranges::distance(*this)); }
  std::vector<T*> to_vector() const {
    std::vector<T*> all;
    for (T* item : *this) all.push_back(item);
    return all;
  }

 private:
  T* first_;
};

// An entity's own children, taken by reference; these cost nothing to make.
inline auto lumpsOf(const BODY& body) { return chain<LUMP, &LUMP::next>(body.lump()); }
inline auto shellsOf(const LUMP& lump) { return chain<SHELL, &SHELL::next>(lump.shell()); }
inline auto facesOf(const SHELL& shell) { return chain<FACE, &FACE::next>(shell.face()); }
inline auto wiresOf(const SHELL& shell) { return chain<WIRE, &WIRE::next>(shell.wire()); }
inline auto loopsOf(const FACE& face) { return chain<LOOP, &LOOP::next>(face.loop()); }
inline auto coedgesOf(const LOOP& loop) { return chain<COEDGE, &COEDGE::next>(loop.start()); }
inline auto coedgesOf(const EDGE& edge) { return chain<COEDGE, &COEDGE::partner>(edge.coedge()); }

// All entities of a kind below any entity, taken by pointer, or else above it: each once, in a
// stable order, as they are now. Null has none.
std::vector<LUMP*> lumpsOf(const ENTITY* entity);
std::vector<SHELL*> shellsOf(const ENTITY* entity);
std::vector<WIRE*> wiresOf(const ENTITY* entity);
std::vector<FACE*> facesOf(const ENTITY* entity);
std::vector<LOOP*> loopsOf(const ENTITY* entity);
std::vector<COEDGE*> coedgesOf(const ENTITY* entity);
std::vector<EDGE*> edgesOf(const ENTITY* entity);
std::vector<VERTEX*> verticesOf(const ENTITY* entity);

// The same, added to a list. They fail for null.
outcome api_get_lumps(const ENTITY* entity, ENTITY_LIST& found);
outcome api_get_shells(const ENTITY* entity, ENTITY_LIST& found);
outcome api_get_wires(const ENTITY* entity, ENTITY_LIST& found);
outcome api_get_faces(const ENTITY* entity, ENTITY_LIST& found);
outcome api_get_loops(const ENTITY* entity, ENTITY_LIST& found);
outcome api_get_coedges(const ENTITY* entity, ENTITY_LIST& found);
outcome api_get_edges(const ENTITY* entity, ENTITY_LIST& found);
outcome api_get_vertices(const ENTITY* entity, ENTITY_LIST& found);

/// The fan of `edge` at `vertex`: the edges that partners and neighbouring coedges lead to without
/// leaving the vertex, `edge` first.
std::vector<EDGE*> fanAt(const VERTEX& vertex, EDGE& edge);
/// The live edges that end at the vertex: those that its fans reach, those of `near`, and any other
/// edge of the wholes that these are part of, since the fans of a damaged body may miss some.
std::vector<EDGE*> edges_ending_at(const VERTEX& vertex, const std::vector<EDGE*>& near = {});
/// The live edges ending at the vertex that its fans, `near`, its own list and the loops that pass
/// it hold: all of them unless a damaged body keeps such an edge in no loop there. For
/// edits that keep the vertex's place in the body; what loses a vertex asks `edges_ending_at`.
std::vector<EDGE*> edges_ending_near(const VERTEX& vertex, const std::vector<EDGE*>& near);
/// Lists one edge for each fan among `edges`, and nothing else, in the vertex.
void set_fans(VERTEX& vertex, const std::vector<EDGE*>& edges);
/// The edges of all fans, and their coedges.
inline void sg_q_edges_around_vertex(const VERTEX* vertex, ENTITY_LIST& found) {
  found.add_all(edgesOf(vertex));
}
inline void sg_q_coedges_around_vertex(const VERTEX* vertex, ENTITY_LIST& found) {
  found.add_all(coedgesOf(vertex));
}

/// The last of the chain of owners: the body, for anything that is in one.
ENTITY* topOwnerOf(const ENTITY* entity);
inline BODY* bodyOf(const ENTITY* entity) { return as<BODY>(topOwnerOf(entity)); }
/// The top owners of many entities, null for null, as `topOwnerOf` gives them. The walks climb
/// side by side, a level at a time, so that each entity is asked for well before it is read.
std::vector<ENTITY*> topOwnersOf(std::span<const ENTITY* const> entities);
/// The transform of the entity's body; the identity when there is none.
ZEQtransf get_owner_transf(const ENTITY* entity);

// These make the children, in this order, all that the parent holds.
void set_lumps(BODY& body, const std::vector<LUMP*>& lumps);
void set_shells(LUMP& lump, const std::vector<SHELL*>& shells);
void set_faces(SHELL& shell, const std::vector<FACE*>& faces);
void set_wires(SHELL& shell, const std::vector<WIRE*>& wires);
void set_loops(FACE& face, const std::vector<LOOP*>& loops);
void set_coedges(LOOP& loop, const std::vector<COEDGE*>& coedges);
