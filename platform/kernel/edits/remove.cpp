#include "kernel/edits/remove.h"

#include <algorithm>
#include <unordered_map>

#include "kernel/attributes/attrib.h"
#include "kernel/edits/surgery.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/delete.h"

namespace {

void takeOutOfShell(FACE& face) {
  SHELL* shell = face.shell();
  if (!shell) return;
  std::vector<FACE*> faces = facesOf(*shell).to_vector();
  std::erase(faces, &face);
  set_faces(*shell, faces);
  face.set_shell(nullptr);
  face.set_next(nullptr);
  drop_if_empty(*shell);
}

/// Moves the coedges that `isOwn` picks onto a copy of the edge, if others use it too.
void unshare(EDGE& edge, const auto& isOwn) {
  std::vector<COEDGE*> own, others;
  for (COEDGE* coedge : coedgesOf(edge)) (isOwn(coedge) ? own : others).push_back(coedge);
  if (others.empty()) return;
  EDGE* copy = edge_like(edge, edge.start(), edge.end(), edge.param_range());
  set_partner_ring(edge, others);
  set_partner_ring(*copy, own);
  split_attrib(&edge, copy);
}

/// Moves the coedges on `edges` that `isOwn` picks onto edges of their own where others share
/// their edge, and the ends of these onto vertices of their own where other edges end at `vertices`
/// too. `ownEdges` lists the edges of the picked coedges once they are moved.
void cutLoose(const std::vector<VERTEX*>& vertices, const std::vector<EDGE*>& edges,
              const auto& isOwn, const auto& ownEdges) {
  std::vector<std::pair<VERTEX*, std::vector<EDGE*>>> corners;
  for (VERTEX* vertex : vertices) corners.emplace_back(vertex, edgesOf(vertex));
  for (EDGE* edge : edges) unshare(*edge, isOwn);

  const ENTITY_LIST own(ownEdges());
  std::unordered_map<const VERTEX*, std::vector<EDGE*>> ownAt;
  for (EDGE* edge : own.to_vector<EDGE>()) {
    for (const VERTEX* end : verticesOf(edge)) ownAt[end].push_back(edge);
  }
  for (auto& [vertex, others] : corners) {
    std::erase_if(others, [&](const EDGE* edge) { return own.contains(edge); });
    if (others.empty()) continue;
    VERTEX* copy = new_vertex(vertex->position(), vertex->get_tolerance());
    move_ends(ownAt[vertex], *vertex, *copy);
    set_fans(*copy, ownAt[vertex]);
    set_fans(*vertex, others);
    split_attrib(vertex, copy);
  }
}

/// The entities of a kind below any of the faces, each once.
template <class Entity>
std::vector<Entity*> allBelow(const std::vector<FACE*>& faces,
                              std::vector<Entity*> (*below)(const ENTITY*)) {
  ENTITY_LIST found;
  for (const FACE* face : faces) found.add_all(below(face));
  return found.to_vector<Entity>();
}

}  // namespace

void cut_loose(const std::vector<FACE*>& faces) {
  const ENTITY_LIST set(faces);
  const auto ownEdges = [&] { return allBelow<EDGE>(faces, edgesOf); };
  cutLoose(
      allBelow<VERTEX>(faces, verticesOf), ownEdges(),
      [&](const COEDGE* coedge) { return set.contains(coedge->face()); }, ownEdges);
}

void cut_loose(BODY& body) {
  const auto ownEdges = [&] { return edgesOf(&body); };
  cutLoose(
      verticesOf(&body), ownEdges(), [&](const COEDGE* coedge) { return bodyOf(coedge) == &body; },
      ownEdges);
}

outcome api_unhook_face(FACE* face, BODY*& body) {
  return apiBlock([&] {
    const BODY* source = bodyOf(&required(face));
    cut_loose({face});
    takeOutOfShell(*face);
    body = body_beside(source, {new LUMP(new SHELL(face))});
  });
}

void sg_remove_face_from_body(FACE* face) {
  takeOutOfShell(required(face));
  lose_below(*face);
  face->lose();
}

outcome api_remove_face(FACE* face) {
  return apiBlock([&] { sg_remove_face_from_body(face); });
}

void remove_loop(LOOP* loop) {
  if (FACE* face = required(loop).face()) {
    std::vector<LOOP*> loops = loopsOf(*face).to_vector();
    std::erase(loops, loop);
    set_loops(*face, loops);
  }
  lose_below(*loop);
  loop->lose();
}

outcome api_discard_face(FACE* face) {
  return apiBlock([&] {
    BODY* alone = nullptr;
    check_outcome(api_unhook_face(face, alone));
    return api_delent(alone);
  });
}
