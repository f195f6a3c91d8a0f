/*
 * Moves the geometry below an entity, or swaps a body's transform while the body keeps its place
 * in the world. Both entry points run inside apiBlock and share moveGeometry, which gathers what
 * lies below the root, moves it, and last turns the loops round for a mirror. A body given to
 * api_apply_transf only has its transform composed.
 */
#include "kernel/edits/transform.h"

#include "kernel/attributes/attrib.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"

namespace {

void moveOne(ENTITY& entity, const ZEQtransf& transf) {
  if (auto* point = as<APOINT>(&entity)) point->set_coords(point->coords() * transf);
  if (auto* c = as<CURVE>(&entity)) c->equation_for_update() *= transf;
  if (auto* s = as<SURFACE>(&entity)) s->equation_for_update() *= transf;
  if (auto* pc = as<PCURVE>(&entity)) pc->equation_for_update() *= transf;
  if (auto* wcs = as<WCS>(&entity)) wcs->set_to_model(wcs->to_model() * transf);
  if (auto* face = as<FACE>(&entity); face && face->bound()) face->set_bound({});
  if (auto* edge = as<TEDGE>(&entity))
    edge->set_tolerance(edge->get_tolerance() * transf.scaling());
  if (auto* v = as<TVERTEX>(&entity)) v->set_tolerance(v->get_tolerance() * transf.scaling());
}

void moveGeometry(ENTITY& root, const ZEQtransf& transf) {
  if (transf.identity()) return;
  if (transf.singular()) sys_error(API_BAD_ARGUMENT, "the transform is singular");

  // What an attribute holds is the attribute's to move.
  ENTITY_LIST below{&root};
  // copy_scan appends to the list being walked, so the loop runs on into what it has just found.
  for (ENTITY* entity : below) {
    if (!is_ATTRIB(entity)) entity->copy_scan(below);
  }
  for (ENTITY* entity : below) {
    if (is_ATTRIB(entity)) continue;
    moveOne(*entity, transf);
    if (entity->attrib()) trans_attrib(entity, transf);
  }
  if (!transf.reflect()) return;
  // A mirror carries the normals along, and so puts each face on the right of its coedges.
  for (ENTITY* entity : below) {
    if (auto* loop = as<LOOP>(entity)) {
      loop->reverse();
      loop->set_classification(loop_unknown);
    }
  }
}

}  // namespace

outcome api_apply_transf(ENTITY* entity, const ZEQtransf& transf) {
  return apiBlock([&] {
    BODY* body = as<BODY>(&required(entity));
    if (!body) return moveGeometry(*entity, transf);
    // A body does not pass through moveGeometry here, so the singular case has to be refused
    // separately.
    if (transf.singular()) sys_error(API_BAD_ARGUMENT, "the transform is singular");
    body->set_transform(new TRANSFORM(get_owner_transf(body) * transf));
  });
}

outcome api_change_body_trans(BODY* body, TRANSFORM* transform) {
  return apiBlock([&] {
    const ZEQtransf old = get_owner_transf(&required(body));
    // A point p stands at p * old in the world. It becomes p * old * inverse(new), which the new
    // transform carries back to p * old; for null the geometry takes on old itself.
    moveGeometry(*body, transform ? old * transform->transform().inverse() : old);
    body->set_transform(transform);
  });
}
