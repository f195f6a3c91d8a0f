/*
 * Works out the boxes of topological entities by joining those of vertices, edge curves and face
 * interiors. Vertices and edges are widened by their tolerances, and interiorBox adds what a face
 * reaches beyond its edges. Missing geometry gives an empty box, which adds nothing to a union.
 * get_face_box answers from a face's stored bound when there is one; get_entity_box measures even
 * a face afresh.
 */
#include "kernel/queries/boxes.h"

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/face_domain.h"
#include "kernel/state/api_block.h"
#include "kernel/state/entity_list.h"

namespace {

ZEQbox vertexBox(const VERTEX* vertex) {
  if (!vertex || !vertex->geometry()) return {};
  return ZEQbox(vertex->position()).widened(vertex->get_tolerance());
}

/// What a face reaches beyond its edges. A ruled face reaches nothing but an apex.
ZEQbox interiorBox(const FACE& face, bool withApex) {
  if (!face.geometry()) return {};
  const surface& surf = face.geometry()->equation();
  const bool pointed = is_cone(surf) && !static_cast<const cone&>(surf).cylinder();
  // Without a loop there are no edges to hold the face, so even a plane or a cone goes on to be
  // measured.
  if (face.loop() && (is_plane(surf) || is_cone(surf)) && !(pointed && withApex)) return {};

  // The full range is the fallback: when tracing the loops fails, the assignment never happens and
  // the box may come out larger.
  ZEQpar_box box = surf.param_range();
  const outcome traced = errorTrap([&] { box = face_domain(face).box(); });
  // An unbounded range adds nothing, where it would otherwise make the whole box infinite.
  if (!box.finite()) return {};
  // The apex counts only when the trace succeeded and its u range reaches the apex parameter; a
  // face cut off before it adds nothing.
  if (pointed && face.loop()) {
    const cone& shape = static_cast<const cone&>(surf);
    return traced.ok() && box.u_range().contains(shape.apex_param(), ZEQresnor)
               ? ZEQbox(shape.get_apex())
               : ZEQbox();
  }
  return surf.bound(box);
}

/// The box of the edge's curve alone.
ZEQbox curveBox(const EDGE& edge) {
  if (!edge.geometry()) return {};
  const ZEQinterval range = edge.curve_range();
  if (range.empty() || !range.finite()) return {};
  return edge.geometry()->equation().bound(range);
}

}  // namespace

ZEQbox get_curve_box(const EDGE* edge) { return edge ? curveBox(*edge) : ZEQbox(); }

ZEQbox get_edge_box(const EDGE* edge) {
  if (!edge) return {};
  const ZEQbox box = vertexBox(edge->start()) | vertexBox(edge->end());
  const ZEQbox curve = curveBox(*edge);
  return curve.empty() ? box : box | curve.widened(edge->get_tolerance());
}

ZEQbox get_loop_box(const LOOP* loop) {
  ZEQbox box;
  if (!loop) return box;
  for (const COEDGE* coedge : coedgesOf(*loop)) box |= get_edge_box(coedge->edge());
  return box;
}

ZEQbox get_face_box(const FACE* face) {
  if (!face) return {};
  if (face->bound()) return *face->bound();
  ZEQbox box = interiorBox(*face, false);
  for (const LOOP* loop : loopsOf(*face)) box |= get_loop_box(loop);
  return box;
}

ZEQbox get_entity_box(const ENTITY* entity) {
  if (!entity) return {};
  if (const auto* vertex = as<VERTEX>(entity)) return vertexBox(vertex);
  if (const auto* edge = as<EDGE>(entity)) return get_edge_box(edge);
  if (const auto* coedge = as<COEDGE>(entity)) return get_edge_box(coedge->edge());
  if (const auto* loop = as<LOOP>(entity)) return get_loop_box(loop);
  ZEQbox box;
  for (const EDGE* edge : edgesOf(entity)) box |= get_edge_box(edge);
  for (const FACE* face : facesOf(entity)) box |= interiorBox(*face, true);
  return box;
}

ZEQbox get_body_box(const BODY* body) { return get_entity_box(body); }

ZEQbox get_geometry_box(const ENTITY* entity) {
  ZEQbox box;
  if (!entity) return box;
  for (const EDGE* edge : edgesOf(entity)) box |= curveBox(*edge);
  for (const FACE* face : facesOf(entity)) box |= interiorBox(*face, true);
  return box;
}

outcome api_get_entity_box(const ENTITY_LIST& entities, ZEQbox& box) {
  return errorTrap([&] {
    box = {};
    for (const ENTITY* entity : entities) {
      const ZEQbox own = get_entity_box(entity);
      // Moved before joining, since entities of different bodies may have different transforms. If
      // a later entity fails, `box` keeps what was joined so far.
      if (!own.empty()) box |= own * get_owner_transf(entity);
    }
  });
}

void reset_boxes(ENTITY* entity) {
  for (FACE* face : facesOf(&required(entity))) {
    if (face->bound()) face->set_bound({});
  }
}

outcome api_reset_boxes(ENTITY* entity) {
  return apiBlock([&] { reset_boxes(entity); });
}

// The trace is not trapped here as it is in interiorBox, so its error reaches the caller.
ZEQpar_box sg_get_face_par_box(const FACE* face) { return face_domain(required(face)).box(); }
