/*
 * Ties the entities from body down to wire to one another, and scans, relinks and loses them. The
 * constructors point a whole chain of children back at its new owner. For a copy, copy_scan first
 * lists what hangs below an entity; visit_links then offers the links, upward and sideways ones
 * too, to a visitor that may redirect them.
 */
#include "kernel/topology/body.h"

#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"

BODY::BODY(LUMP* lumps) : lump_(lumps) {
  for (LUMP* lump : lumpsOf(*this)) lump->set_body(this);
}

BODY::BODY(WIRE* wires) : BODY(new LUMP(new SHELL)) {
  set_wires(*lump_->shell(), chain<WIRE, &WIRE::next>(wires).to_vector());
}

void BODY::lose() {
  // lose_below spares the body itself, which follows last. api_del_entity counts on this override
  // and doesn't call lose_below for a body.
  if (is_lost()) return;
  lose_below(*this);
  ENTITY::lose();
}

void BODY::copy_scan(ENTITY_LIST& list) const {
  ENTITY::copy_scan(list);
  list.add_all(lumpsOf(*this));
  list.add(transform_);
}

void BODY::visit_links(link_visitor& visit) {
  visit(lump_);
  // True marks a counted link: when copying, the transform's copy gains a use.
  visit(transform_, true);
}

LUMP::LUMP(SHELL* shells, LUMP* next) : next_(next), shell_(shells) {
  for (SHELL* shell : shellsOf(*this)) shell->set_lump(this);
}

void LUMP::copy_scan(ENTITY_LIST& list) const {
  ENTITY::copy_scan(list);
  list.add_all(shellsOf(*this));
}

void LUMP::visit_links(link_visitor& visit) {
  visit(body_);
  visit(next_);
  visit(shell_);
}

SHELL::SHELL(FACE* faces, SHELL* next) : next_(next), face_(faces) {
  for (FACE* face : facesOf(*this)) face->set_shell(this);
}

bool SHELL::is_closed() const {
  for (FACE* face : facesOf(*this)) {
    for (LOOP* loop : loopsOf(*face)) {
      for (COEDGE* coedge : coedgesOf(*loop)) {
        // A closed edge without a curve is a mere point, so a single coedge there leaves no gap.
        const bool isPoint =
            coedge->edge() && !coedge->edge()->geometry() && coedge->edge()->closed();
        const bool isAlone = !coedge->partner() || coedge->partner() == coedge;
        if (isAlone && !isPoint) return false;
      }
    }
  }
  // A shell of wires alone reaches this line untested, and isn't closed.
  return face_ != nullptr;
}

void SHELL::copy_scan(ENTITY_LIST& list) const {
  ENTITY::copy_scan(list);
  list.add_all(facesOf(*this));
  list.add_all(wiresOf(*this));
}

void SHELL::visit_links(link_visitor& visit) {
  visit(lump_);
  visit(next_);
  visit(face_);
  visit(wire_);
}

WIRE::WIRE(COEDGE* coedge, WIRE* next) : next_(next), coedge_(coedge) {
  for (COEDGE* reached : coedgesOf(this)) reached->set_wire(this);
}

void WIRE::copy_scan(ENTITY_LIST& list) const {
  ENTITY::copy_scan(list);
  list.add_all(coedgesOf(this));
}

void WIRE::visit_links(link_visitor& visit) {
  visit(shell_);
  visit(next_);
  visit(coedge_);
}
