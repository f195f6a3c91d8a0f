/*
 * Keeps the links of faces and loops in step: constructors make the children they are given point
 * back, and the scans and link visits report what each entity refers to.
 */
#include "kernel/topology/face.h"

#include "kernel/geometry/entities.h"
#include "kernel/topology/walk.h"

FACE::FACE(LOOP* loops, FACE* next, SURFACE* geometry, REVBIT sense)
    : next_(next), loop_(loops), sense_(sense) {
  set_geometry(geometry);
  for (LOOP* loop : loopsOf(*this)) loop->set_face(this);
}

ENTITY* FACE::owner() const { return shell_; }

void FACE::set_geometry(SURFACE* geometry) {
  set_counted(geometry_, geometry);
  // The box was set for the old surface; it goes even when the same surface is set again.
  bound_.reset();
}

void FACE::copy_scan(ENTITY_LIST& list) const {
  ENTITY::copy_scan(list);
  // Neither the shell nor the next face is added here, though `visit_links` visits both.
  list.add_all(loopsOf(*this));
  list.add(geometry_);
}

void FACE::visit_links(link_visitor& visit) {
  visit(shell_);
  visit(next_);
  visit(loop_);
  visit(geometry_, true);
}

LOOP::LOOP(COEDGE* start, LOOP* next) : next_(next), start_(start) {
  for (COEDGE* coedge : coedgesOf(*this)) coedge->set_loop(this);
}

void LOOP::reverse() {
  // Collected first, since reversing exchanges neighbours: a live walk of an open chain would end
  // after its first coedge.
  for (COEDGE* coedge : coedgesOf(*this).to_vector()) coedge->reverse();
  // Unknown and separation types stay as they are.
  if (classification_ == loop_periphery || classification_ == loop_hole) {
    set_classification(classification_ == loop_hole ? loop_periphery : loop_hole);
  }
}

void LOOP::copy_scan(ENTITY_LIST& list) const {
  ENTITY::copy_scan(list);
  list.add_all(coedgesOf(*this));
}

void LOOP::visit_links(link_visitor& visit) {
  visit(face_);
  visit(next_);
  visit(start_);
}
