/*
 * Builds edges, wire bodies, sheet bodies and faces out of plain geometry or loose topology. For
 * wires, the edges are first freed from their former links, then made to share vertices, then
 * linked round each vertex, and finally gathered into one body per connected group. Faces are
 * grouped into shells through the edges they share. A face made from a surface alone gets its loop
 * by tracing the four sides of the parameter box.
 */
#include "kernel/edits/make.h"

#include <algorithm>
#include <map>

#include "kernel/edits/remove.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/projection.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"

namespace {

VERTEX* vertexAt(const ZEQposition& position) { return new VERTEX(new APOINT(position)); }

/// Makes the edges share one vertex wherever theirs coincide, and lists the edges at each.
std::map<VERTEX*, std::vector<EDGE*>> shareVertices(const std::vector<EDGE*>& edges) {
  // Sorted by x, so that each vertex is compared only with those whose x lies within ZEQresabs of
  // its own, not with all of them.
  std::multimap<double, VERTEX*> byX;
  const auto shared = [&](VERTEX* vertex) {
    const ZEQposition& p = required(vertex).position();
    for (auto near = byX.lower_bound(p.x - ZEQresabs);
         near != byX.end() && near->first <= p.x + ZEQresabs; ++near) {
      if (!same_point(near->second->position(), p)) continue;
      // The search can find the very vertex it was given, as for the end of a closed edge or for
      // edges that share one already; that one must live on.
      if (near->second != vertex) vertex->lose();
      return near->second;
    }
    return byX.emplace(p.x, vertex)->second;
  };

  std::map<VERTEX*, std::vector<EDGE*>> edgesAt;
  for (EDGE* edge : edges) {
    edge->set_start(shared(edge->start()));
    edge->set_end(shared(edge->end()));
    edgesAt[edge->start()].push_back(edge);
    // A closed edge is listed once at its vertex, since linkAtVertex sets both of its links in one
    // pass.
    if (!edge->closed()) edgesAt[edge->end()].push_back(edge);
  }
  return edgesAt;
}

/// Gives the edge one coedge that is linked to nothing.
void freeForWire(EDGE& edge) {
  COEDGE* coedge = edge.coedge() ? edge.coedge() : new COEDGE(&edge, FORWARD);
  if (coedge->loop()) sys_error(API_BAD_TOPOLOGY, "the edge bounds a face");
  // The former wire must not go on pointing at a coedge that is about to join another wire.
  if (WIRE* wire = coedge->wire(); wire && !wire->is_lost()) wire->set_coedge(nullptr);
  // makeWireBodies later takes a coedge without a wire as one not yet placed, so the old owner has
  // to go.
  coedge->set_owner(nullptr);
  link_coedges(*coedge, *coedge);
}

/// At each vertex, every coedge leads on to the next one there; at a free end, to itself.
void linkAtVertex(VERTEX& vertex, const std::vector<EDGE*>& edges) {
  // Edges e0, e1 and e2 at one vertex lead to e1, e2 and e0 in turn. A single edge has (0 + 1) % 1
  // = 0 and leads to itself, which marks a free end. Whether `previous` or `next` is set depends
  // on which end of the coedge lies here.
  for (size_t i = 0; i < edges.size(); ++i) {
    COEDGE* coedge = edges[i]->coedge();
    COEDGE* following = edges[(i + 1) % edges.size()]->coedge();
    if (coedge->start() == &vertex) coedge->set_previous(following);
    if (coedge->end() == &vertex) coedge->set_next(following);
  }
  vertex.set_edge(edges.front());
}

std::vector<BODY*> makeWireBodies(const std::vector<EDGE*>& edges) {
  // All edges are freed before any is linked, because linking relies on each having a coedge with
  // no links left over.
  for (EDGE* edge : edges) freeForWire(required(edge));
  for (const auto& [vertex, around] : shareVertices(edges)) linkAtVertex(*vertex, around);
  std::vector<BODY*> bodies;
  for (EDGE* edge : edges) {
    // This counts on a new WIRE claiming each coedge it reaches through the links, so that later
    // edges of the same group are passed over. Two separate chains give two bodies.
    if (!edge->coedge()->wire()) bodies.push_back(new BODY(new WIRE(edge->coedge())));
  }
  return bodies;
}

/// Takes out of `unplaced` the faces that edges connect to `first`.
std::vector<FACE*> takeConnected(FACE& first, ENTITY_LIST& unplaced) {
  std::vector<FACE*> connected{&first};
  unplaced.remove(&first);
  // The vector grows during the walk, so it is indexed rather than iterated, and each face added
  // has its own neighbours searched in turn.
  for (size_t i = 0; i < connected.size(); ++i) {
    for (EDGE* edge : edgesOf(connected[i])) {
      for (COEDGE* coedge : coedgesOf(*edge)) {
        // A negative result means that the face is not in the list or was taken earlier, so no
        // face is added twice.
        if (unplaced.remove(coedge->face()) >= 0) connected.push_back(coedge->face());
      }
    }
  }
  return connected;
}

/// Builds the loop round a surface's parameter box. Sides count anticlockwise from the one at low
/// v.
class BoundaryBuilder {
 public:
  explicit BoundaryBuilder(const surface& s) : surface_(s), box_(s.param_range()) {
    if (!box_.finite() || box_.empty()) sys_error(API_BAD_GEOMETRY, "the surface has no bounds");
  }

  LOOP* build() {
    std::vector<COEDGE*> ring;
    for (int side = 0; side < 4; ++side) {
      // A side has no edge where the surface has no parameter line, as where it shrinks to a
      // point; the ring then closes across it.
      if (EDGE* edge = edgeOn(side)) ring.push_back(coedgeOn(side, *edge));
    }
    if (ring.empty()) return nullptr;
    auto* loop = new LOOP;
    set_coedges(*loop, ring);
    // Anticlockwise in the parameters is clockwise about the normal when the surface is
    // left-handed.
    if (surface_.left_handed_uv()) loop->reverse();
    return loop;
  }

 private:
  // Sides 0 and 2 run along u, sides 1 and 3 along v.
  static int directionOf(int side) { return side % 2; }

  /// Where the side's parameter line starts or ends.
  ZEQpar_pos endOf(int side, bool high) const {
    // Each side runs towards rising parameters, whatever the sense of the loop. In a box of u 0 to
    // 4 and v 0 to 2, side 1 goes from (4, 0) to (4, 2) and side 3 from (0, 0) to (0, 2).
    ZEQpar_pos uv = side == 1 || side == 2 ? box_.high() : box_.low();
    uv[directionOf(side)] = (high ? box_.high() : box_.low())[directionOf(side)];
    return uv;
  }

  VERTEX* cornerAt(const ZEQpar_pos& uv) {
    const ZEQposition p = surface_.eval_position(uv);
    // Corners that meet in space, on a closed surface or at a pole, share one vertex.
    const auto known =
        std::ranges::find_if(corners_, [&](VERTEX* v) { return same_point(v->position(), p); });
    return known != corners_.end() ? *known : corners_.emplace_back(vertexAt(p));
  }

  EDGE* edgeOn(int side) {
    const int along = directionOf(side), across = 1 - along;
    // On a surface that closes across this side, the opposite side is the same line in space, so
    // its edge is used again as a seam. That edge was stored by side 0 or 1, which is why the
    // sides must be built in order.
    if (side >= 2 && surface_.closed(across)) return edges_[along];
    const auto line = surface_.param_line(along, endOf(side, false)[across]);
    if (!line) return nullptr;
    VERTEX* start = cornerAt(endOf(side, false));
    return edges_[along] = new EDGE(start, cornerAt(endOf(side, true)), make_curve(*line), FORWARD,
                                    box_.range(along));
  }

  COEDGE* coedgeOn(int side, EDGE& edge) const {
    // The edges of sides 2 and 3 run against the loop, so their coedges are reversed.
    auto* coedge = new COEDGE(&edge, sense_of(side < 2));
    if (!surface_.parametric()) return coedge;
    // A seam has two images in the parameter box; the starting point tells the projection which of
    // them belongs to this side.
    pcurve line = project_curve(edge.geometry()->equation(), edge.param_range(), surface_,
                                ZEQresfit, endOf(side, false));
    if (line.undefined()) sys_error(API_NO_CONVERGENCE);
    // A pcurve runs the way of its coedge, hence the negation on the reversed sides.
    coedge->set_geometry(new PCURVE(side < 2 ? line : line.negate()));
    return coedge;
  }

  const surface& surface_;
  ZEQpar_box box_;
  std::vector<VERTEX*> corners_;
  EDGE* edges_[2] = {};
};

}  // namespace

outcome api_make_edge_from_curve(const curve* equation, EDGE*& edge) {
  return apiBlock([&] {
    const curve& c = required(equation, API_BAD_GEOMETRY);
    const ZEQinterval range = c.param_range();
    // Written as a negation, the length test also turns away a value that is not a number.
    if (c.undefined() || !range.finite() || !(range.length() > 0)) sys_error(API_BAD_GEOMETRY);
    VERTEX* start = vertexAt(c.eval_position(range.start_pt()));
    const ZEQposition end = c.eval_position(range.end_pt());
    // A curve that ends where it starts gets a single vertex, which makes the edge closed.
    edge = new EDGE(start, same_point(start->position(), end) ? start : vertexAt(end),
                    make_curve(c), FORWARD, range);
  });
}

EDGE* make_point_edge(const ZEQposition& position) {
  VERTEX* vertex = vertexAt(position);
  // The edge has no curve, and code that walks edges has to allow for that, as exchangeGeometry
  // does.
  return new EDGE(vertex, vertex, nullptr);
}

outcome api_make_ewire(const std::vector<EDGE*>& edges, BODY*& body) {
  return apiBlock([&] {
    const std::vector<BODY*> bodies = makeWireBodies(edges);
    // An empty list makes no body and so fails here too. `body` is set only after the check.
    if (bodies.size() != 1) sys_error(API_BAD_TOPOLOGY, "the edges do not form one wire");
    body = bodies.front();
  });
}

outcome api_make_ewires(const std::vector<EDGE*>& edges, std::vector<BODY*>& bodies) {
  return apiBlock([&] { bodies = makeWireBodies(edges); });
}

outcome api_mk_by_faces(const std::vector<FACE*>& faces, BODY*& body) {
  return apiBlock([&] {
    // All faces are checked before cut_loose changes the first one.
    for (FACE* face : faces) {
      if (required(face).shell()) sys_error(API_BAD_TOPOLOGY, "the face is in a shell");
    }
    // A face cut from another keeps no edge or vertex that the other still uses.
    cut_loose(faces);
    std::vector<LUMP*> lumps;
    ENTITY_LIST unplaced(faces);
    // takeConnected removes faces from the list while this loop walks it, so that a face already
    // in a shell does not start another. Each connected group becomes a lump with one shell.
    for (ENTITY* first : unplaced) {
      auto* shell = new SHELL;
      set_faces(*shell, takeConnected(*static_cast<FACE*>(first), unplaced));
      lumps.push_back(new LUMP(shell));
    }
    auto* made = new BODY;
    set_lumps(*made, lumps);
    body = made;
  });
}

outcome api_face_plane(const ZEQposition& root, double width, double height,
                       const ZEQvector& normal, FACE*& face) {
  return apiBlock([&] {
    if (!(width > 0 && height > 0) || normal.is_zero(ZEQresnor)) sys_error(API_BAD_ARGUMENT);
    plane sheet(root, normalise(normal));
    // BoundaryBuilder refuses a surface without finite bounds, so the plane is limited just to
    // give the loop its four sides.
    sheet.limit({{0, width}, ZEQinterval(0, height)});
    face = make_face_spline(sheet);
    // From here on the loop alone bounds the face, and its plane is unlimited again.
    face->geometry()->equation_for_update().unlimit();
  });
}

FACE* make_face_spline(const surface& equation) {
  // build() returns null when no side has an edge, and the face then has no loop.
  return new FACE(BoundaryBuilder(equation).build(), nullptr, make_surface(equation));
}
