#include "kernel/edits/separate.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "kernel/attributes/attrib.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/surgery.h"
#include "kernel/edits/tolerant_geometry.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/containment.h"
#include "kernel/queries/solidity.h"
#include "kernel/state/api_block.h"

namespace {

/// The faces and wires of one connected part of a shell.
struct Part {
  std::vector<FACE*> faces;
  std::vector<WIRE*> wires;
};

/// Sorts members, numbered from 0, into sets by the entities that they have in common.
class Connections {
 public:
  explicit Connections(size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }

  void uses(size_t member, const COEDGE& coedge) {
    for (const ENTITY* shared :
         std::initializer_list<const ENTITY*>{coedge.edge(), coedge.start(), coedge.end()}) {
      if (!shared) continue;
      const size_t a = first(member), b = first(user_.try_emplace(shared, member).first->second);
      parent_[std::max(a, b)] = std::min(a, b);
    }
  }

  /// The lowest member of its set.
  size_t first(size_t member) {
    while (parent_[member] != member) member = parent_[member] = parent_[parent_[member]];
    return member;
  }

 private:
  std::vector<size_t> parent_;
  std::unordered_map<const ENTITY*, size_t> user_;
};

/// The members in sets that edges or vertices join, each in the members' order, the sets in the
/// order of their first members.
template <class Member>
std::vector<std::vector<Member*>> joinedSets(const std::vector<Member*>& members) {
  Connections connections(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    for (const COEDGE* coedge : coedgesOf(members[i])) connections.uses(i, *coedge);
  }
  std::vector<std::vector<Member*>> sets;
  std::vector<size_t> setOf(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    const size_t first = connections.first(i);
    setOf[i] = first == i ? sets.size() : setOf[first];
    (first == i ? sets.emplace_back() : sets[setOf[i]]).push_back(members[i]);
  }
  return sets;
}

std::vector<Part> connectedParts(const SHELL& shell) {
  std::vector<ENTITY*> members;
  for (FACE* face : facesOf(shell)) members.push_back(face);
  for (WIRE* wire : wiresOf(shell)) members.push_back(wire);
  std::vector<Part> parts;
  for (const std::vector<ENTITY*>& set : joinedSets(members)) {
    Part& part = parts.emplace_back();
    for (ENTITY* member : set) {
      if (auto* face = as<FACE>(member)) part.faces.push_back(face);
      if (auto* wire = as<WIRE>(member)) part.wires.push_back(wire);
    }
  }
  return parts;
}

shell_external sideOf(const SHELL& shell) {
  shell_external side = shell_unknown;
  return is_solid_shell(&shell) && api_shell_external(&shell, side).ok() ? side : shell_unknown;
}

/// Whether the solid that `outer` alone bounds holds a point of `inner`.
bool encloses(SHELL& outer, const SHELL& inner) {
  const std::vector<VERTEX*> corners = verticesOf(&inner);
  const ZEQposition point =
      corners.empty() ? get_entity_box(&inner).mid() : corners.front()->position();
  // The shell is lent to a body of its own, and comes back when the transaction ends.
  const transaction loan;
  outer.set_next(nullptr);
  point_containment answer = point_unknown;
  return api_point_in_body(point, new BODY(new LUMP(&outer)), answer).ok() &&
         answer != point_outside;
}

/// A shell that is no void, with the voids in it.
struct Solid {
  std::vector<SHELL*> shells;
  /// Empty unless it is closed.
  ZEQbox box;
};

Solid* smallestRound(const SHELL& hollow, std::vector<Solid>& solids) {
  const ZEQposition middle = get_entity_box(&hollow).mid();
  Solid* best = nullptr;
  for (Solid& solid : solids) {
    if (!solid.box.contains(middle)) continue;
    if (best && best->box.diagonal().len() <= solid.box.diagonal().len()) continue;
    if (encloses(*solid.shells.front(), hollow)) best = &solid;
  }
  return best;
}

std::vector<Solid> solidsOf(const LUMP& lump) {
  std::vector<Solid> solids;
  std::vector<SHELL*> voids;
  for (SHELL* shell : shellsOf(lump)) {
    const shell_external side = sideOf(*shell);
    if (side == shell_void) {
      voids.push_back(shell);
    } else {
      solids.push_back({{shell}, side == shell_outer ? get_entity_box(shell) : ZEQbox()});
    }
  }
  for (SHELL* hollow : voids) {
    Solid* round = smallestRound(*hollow, solids);
    (round ? *round : solids.emplace_back()).shells.push_back(hollow);
  }
  return solids;
}

/// The coedges of a non-manifold edge by the piece they go with: two that have material between
/// them, or one alone.
std::vector<std::vector<COEDGE*>> wedgesOf(EDGE& edge) {
  sort_coedges(&edge);
  std::vector<COEDGE*> solid;
  std::vector<std::vector<COEDGE*>> wedges, sheets;
  for (COEDGE* coedge : coedgesOf(edge)) {
    if (coedge->face() && coedge->face()->sides() == SINGLE_SIDED) {
      solid.push_back(coedge);
    } else {
      sheets.push_back({coedge});
    }
  }
  // Turning about the edge, material begins at a reversed coedge and ends at a forward one.
  const size_t count = solid.size();
  const auto opensWedge = [&](size_t i) {
    return solid[i % count]->sense() == REVERSED && solid[(i + 1) % count]->sense() == FORWARD;
  };
  for (size_t i = 0; i < count; ++i) {
    if (opensWedge(i)) {
      wedges.push_back({solid[i], solid[(i + 1) % count]});
    } else if (!opensWedge(i + count - 1)) {
      wedges.push_back({solid[i]});
    }
  }
  wedges.insert(wedges.end(), sheets.begin(), sheets.end());
  return wedges;
}

void unstitchEdge(EDGE& edge) {
  const auto wedges = wedgesOf(edge);
  set_partner_ring(edge, wedges.front());
  for (size_t i = 1; i < wedges.size(); ++i) {
    EDGE* copy = edge_like(edge, edge.start(), edge.end(), edge.param_range());
    set_partner_ring(*copy, wedges[i]);
    split_attrib(&edge, copy);
  }
}

/// Gives each fan of `edges` but the first a vertex of its own.
void unstitchVertex(VERTEX& vertex, const std::vector<EDGE*>& edges) {
  set_fans(vertex, edges);
  // Where a loop is not joined up, fans overlap: an edge stays with the first that has it.
  ENTITY_LIST placed;
  std::vector<std::vector<EDGE*>> fans;
  for (EDGE* listed : vertex.edges()) {
    fans.push_back(fanAt(vertex, *listed));
    std::erase_if(fans.back(), [&](const EDGE* edge) { return !placed.add_new(edge); });
  }
  for (size_t i = 1; i < fans.size(); ++i) {
    VERTEX* copy = new_vertex(vertex.position(), vertex.get_tolerance());
    move_ends(fans[i], vertex, *copy);
    vertex.delete_edge(fans[i].front());
    copy->set_edge(fans[i].front());
    split_attrib(&vertex, copy);
  }
  // Where links run one way only, a later fan can take in the first.
  const auto endsHere = [&](const EDGE* e) { return e->start() == &vertex || e->end() == &vertex; };
  if (std::ranges::none_of(edges, endsHere)) vertex.lose();
}

void unstitch(BODY& body) {
  for (EDGE* edge : edgesOf(&body)) {
    if (coedgesOf(*edge).count() > 2) unstitchEdge(*edge);
  }
  std::unordered_map<const VERTEX*, std::vector<EDGE*>> edgesAt;
  for (EDGE* edge : edgesOf(&body)) {
    for (const VERTEX* end : verticesOf(edge)) edgesAt[end].push_back(edge);
  }
  for (VERTEX* vertex : verticesOf(&body)) unstitchVertex(*vertex, edgesAt[vertex]);
}

/// Gives each body vertices of its own where it shares one with an earlier body, as bodies whose
/// fans were damaged may after a split: no edge of one may end at a vertex that another can lose.
void unshareVertices(const std::vector<BODY*>& bodies) {
  std::unordered_map<VERTEX*, std::size_t> claimed;
  std::vector<std::vector<EDGE*>> edgesOfBody;
  std::vector<VERTEX*> shared;
  // An edge that damaged loops put in two bodies stays with the first.
  ENTITY_LIST placed;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    std::vector<EDGE*>& edges = edgesOfBody.emplace_back(edgesOf(bodies[i]));
    std::erase_if(edges, [&](const EDGE* edge) { return !placed.add_new(edge); });
    std::unordered_map<VERTEX*, VERTEX*> copies;
    for (EDGE* edge : edges) {
      for (VERTEX* end : {edge->start(), edge->end()}) {
        if (!end || claimed.try_emplace(end, i).first->second == i) continue;
        auto [at, made] = copies.try_emplace(end, nullptr);
        if (made) at->second = new_vertex(end->position(), end->get_tolerance());
        move_ends({edge}, *end, *at->second);
      }
    }
    for (const auto& [vertex, copy] : copies) {
      set_fans(*copy, edges);
      split_attrib(vertex, copy);
      shared.push_back(vertex);
    }
  }
  for (VERTEX* vertex : shared) settle_vertex(*vertex, edgesOfBody[claimed[vertex]]);
}

BODY* splitOff(BODY& source, const std::vector<LUMP*>& lumps) {
  BODY* body = body_beside(&source, lumps);
  split_attrib(&source, body);
  return body;
}

}  // namespace

void separate_body_shells(BODY* body) {
  for (LUMP* lump : lumpsOf(required(body))) {
    std::vector<SHELL*> shells;
    for (SHELL* shell : shellsOf(*lump).to_vector()) {
      shells.push_back(shell);
      const std::vector<Part> parts = connectedParts(*shell);
      for (size_t i = 0; parts.size() > 1 && i < parts.size(); ++i) {
        if (i > 0) split_attrib(shell, shells.emplace_back(new SHELL));
        set_faces(*shells.back(), parts[i].faces);
        set_wires(*shells.back(), parts[i].wires);
      }
    }
    set_shells(*lump, shells);
  }
}

void separate_body_lumps(BODY* body) {
  std::vector<LUMP*> lumps;
  for (LUMP* lump : lumpsOf(required(body)).to_vector()) {
    lumps.push_back(lump);
    if (shellsOf(*lump).count() < 2) continue;
    const std::vector<Solid> solids = solidsOf(*lump);
    for (size_t i = 0; i < solids.size(); ++i) {
      if (i > 0) split_attrib(lump, lumps.emplace_back(new LUMP));
      set_shells(*lumps.back(), solids[i].shells);
    }
  }
  set_lumps(*body, lumps);
}

outcome api_separate_body(BODY* body, std::vector<BODY*>& bodies) {
  return apiBlock([&] {
    separate_body_shells(body);
    separate_body_lumps(body);
    // Lumps that share an edge or a vertex stay together: no body may lead into another.
    const std::vector<std::vector<LUMP*>> sets = joinedSets(lumpsOf(*body).to_vector());
    std::vector<BODY*> pieces{body};
    if (sets.size() > 1) set_lumps(*body, sets.front());
    for (size_t i = 1; i < sets.size(); ++i) pieces.push_back(splitOff(*body, sets[i]));
    unshareVertices(pieces);
    bodies = std::move(pieces);
  });
}

outcome api_flatten_body(BODY* body) {
  return apiBlock([&] {
    for (SHELL* shell : shellsOf(&required(body))) drop_if_empty(*shell);
    std::vector<LUMP*> lumps;
    for (LUMP* lump : lumpsOf(*body).to_vector())
      lump->shell() ? lumps.push_back(lump) : lump->lose();
    set_lumps(*body, lumps);
  });
}

outcome api_unstitch_nonmani(BODY* body, unstitched_bodies& pieces) {
  return apiBlock([&] {
    // What the body shares with another is not its to take apart.
    cut_loose(required(body));
    unstitch(*body);
    separate_body_shells(body);
    separate_body_lumps(body);

    std::vector<LUMP*> solids, sheets, wires;
    for (LUMP* lump : lumpsOf(*body)) {
      const SHELL* shell = lump->shell();
      (!shell || !shell->face() ? wires : shell->is_closed() ? solids : sheets).push_back(lump);
    }
    bool bodyIsFree = true;
    const auto bodyFor = [&](const std::vector<LUMP*>& lumps) -> BODY* {
      if (lumps.empty()) return nullptr;
      if (!std::exchange(bodyIsFree, false)) return splitOff(*body, lumps);
      set_lumps(*body, lumps);
      return body;
    };
    pieces = {bodyFor(solids), bodyFor(sheets), bodyFor(wires)};
    std::vector<BODY*> made;
    for (BODY* piece : {pieces.solids, pieces.sheets, pieces.wires}) {
      if (piece) made.push_back(piece);
    }
    unshareVertices(made);
  });
}
