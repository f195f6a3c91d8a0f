/*
 * Turns loose entities into bodies, and replaces or adapts those that are non-manifold.
 * getBodiesFromEntity wraps each entity in an API block of its own, so a failure costs only that
 * entity and the result can be shorter than the input. getManifoldBodies then works on such tags
 * and asks mayUnstitch whether a body gives way to its pieces or stays whole.
 */
#include "qe_bodyprocessor.h"

#include "kernel/edits/make.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_facetag.h"
#include "qe_topology_kinds.h"
#include "toolkit/qelm/option_doc.h"

namespace {

BODY* wrapEdge(EDGE* edge) {
  BODY* body = nullptr;
  check_outcome(api_make_ewire({edge}, body));
  return body;
}

BODY* wrapVertex(VERTEX* vertex) { return wrapEdge(new EDGE(vertex, vertex, nullptr)); }

// A BODY comes back as it is, not as a copy. A kind without a case gives null, which
// getBodiesFromEntity skips.
BODY* wrap(ENTITY& entity) {
  BODY* body = nullptr;
  switch (entity.identity()) {
    case BODY_TYPE:
      return as<BODY>(&entity);
    case FACE_TYPE:
      check_outcome(api_mk_by_faces({as<FACE>(&entity)}, body));
      return body;
    case WIRE_TYPE:
      return new BODY(as<WIRE>(&entity));
    case EDGE_TYPE:
      return wrapEdge(as<EDGE>(&entity));
    case VERTEX_TYPE:
      return wrapVertex(as<VERTEX>(&entity));
    case APOINT_TYPE:
      return wrapVertex(new VERTEX(as<APOINT>(&entity)));
    default:
      return nullptr;
  }
}

}  // namespace

// These are the kinds that wrap has a case for, so the two lists have to change together.
bool Qe_BodyProcessor::IsEntityOfBodyType(const ENTITY* entity) {
  constexpr int kTypes[] = {BODY_TYPE, FACE_TYPE, WIRE_TYPE, EDGE_TYPE, VERTEX_TYPE, APOINT_TYPE};
  return entity && std::ranges::count(kTypes, entity->identity()) > 0;
}

bool Qe_BodyProcessor::IsAcornBody(const ENTITY* entity) {
  return std::ranges::any_of(coedgesOf(entity),
                             [](const COEDGE* coedge) { return IsDotCoedge(*coedge); });
}

Qe_BodyTags Qe_BodyProcessor::getBodiesFromEntity(const ENTITY_LIST& entities) {
  Qe_BodyTags bodies;
  for (ENTITY* entity : entities) {
    BODY* body = nullptr;
    if (apiBlock([&] { body = wrap(*entity); }).ok() && body) bodies.push_back(tagOf(body));
  }
  return bodies;
}

Qe_BodyTags Qe_BodyProcessor::getManifoldBodies(const Qe_BodyTags& bodies) {
  Qe_BodyTags manifold;
  for (Qe_BodyTag* body : bodies) {
    if (!body) continue;
    const Qe_BodyTag::NonManifoldType kind = body->isNonManifold();
    if (mayUnstitch(kind)) {
      for (Qe_EntityTag* piece : body->unstitchNonManifold())
        manifold.push_back(tagOf(as<BODY>(entityOf(piece))));
      continue;
    }
    // Example: for Edges with UnstitchNMEdge off, mayUnstitch says no, so the body stays whole and
    // its faces are made single-sided. For Both, the options are not asked.
    if (kind != Qe_BodyTag::NonManifoldType::Manifold) {
      for (Qe_FaceTag* face : body->getFaces()) face->makeSingleSided();
    }
    manifold.push_back(body);
  }
  return manifold;
}

bool Qe_BodyProcessor::mayUnstitch(Qe_BodyTag::NonManifoldType kind) {
  using enum Qe_BodyTag::NonManifoldType;
  return kind == Both || (kind == Edges && Qe_OptionDoc::UnstitchNMEdge.IsOn()) ||
         (kind == Vertices && Qe_OptionDoc::UnstitchNMVertex.IsOn());
}
