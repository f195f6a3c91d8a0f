/*
 * Flips a face's sense and reverses its loops together, for one face or for each face of a body.
 */
#include "kernel/edits/reverse.h"

#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"

namespace {

void reverseFace(FACE& face) {
  face.set_sense(opposite(face.sense()));
  for (LOOP* loop : loopsOf(face)) {
    // Read before the reversal and put back after, since an outer loop stays outer when the normal
    // turns too.
    const loop_type type = loop->get_classification();
    loop->reverse();
    loop->set_classification(type);
  }
}

}  // namespace

void reverse_loop(LOOP* loop) { required(loop).reverse(); }

outcome api_reverse_face(FACE* face) {
  return apiBlock([&] { reverseFace(required(face)); });
}

outcome api_reverse_body(BODY* body) {
  return apiBlock([&] {
    for (FACE* face : facesOf(&required(body))) reverseFace(*face);
  });
}
