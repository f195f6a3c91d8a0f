/*
 * Sorts a face's loops into periphery, hole and separation by tracing them in the surface's
 * parameter plane. Winding decides first, then the sign of the area, and a degenerate loop is
 * judged by whether it sits at a pole. The entry points all go through api_loop_type, and only
 * get_loop_type writes to the loop.
 */
#include "kernel/queries/loops.h"

#include "kernel/queries/face_domain.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"

namespace {

loop_type separationAlong(int direction) {
  return direction == 0 ? loop_u_separation : loop_v_separation;
}

loop_type classify(const LOOP& loop) {
  const FACE& face = required(loop.face());
  const face_chart chart(face);
  const boundary_loop traced = trace_loop(chart, loop);
  if (!traced.degenerate()) return type_of(traced);
  // Without poles a degenerate loop counts as a hole, so the face's domain is built only where a
  // pole exists.
  return chart.poles().empty() ? loop_hole : type_of(traced, face_domain(face));
}

}  // namespace

loop_type type_of(const boundary_loop& loop) {
  if (loop.winding.du != 0 && loop.winding.dv != 0) return loop_uv_separation;
  if (loop.winds()) return separationAlong(loop.winding.du != 0 ? 0 : 1);
  return loop.area > 0 ? loop_periphery : loop.area < 0 ? loop_hole : loop_unknown;
}

loop_type type_of(const boundary_loop& loop, const face_domain& domain) {
  if (!loop.degenerate()) return type_of(loop);
  if (loop.box.empty()) return loop_unknown;
  const VERTEX& vertex = *loop.loop->start()->start();
  const bool atPole =
      domain.chart().pole_at(vertex.position(), std::max(ZEQresfit, vertex.get_tolerance()));
  // Relies on winding_direction() holding a value whenever open_end() is nonzero.
  return atPole && domain.open_end() != 0 ? separationAlong(*domain.winding_direction())
                                          : loop_hole;
}

loop_type get_loop_type(LOOP* loop) {
  loop_type type = loop_unknown;
  // On failure the loop keeps its earlier classification, though the caller gets loop_unknown.
  if (api_loop_type(loop, type).ok()) loop->set_classification(type);
  return type;
}

outcome api_loop_type(const LOOP* loop, loop_type& type) {
  type = loop_unknown;
  return errorTrap([&] {
    type = classify(required(loop));
    if (type == loop_unknown) sys_error(API_BAD_GEOMETRY, "the loop encloses nothing");
  });
}

outcome api_loop_external(const LOOP* loop, bool& external) {
  loop_type type;
  const outcome result = api_loop_type(loop, type);
  // False means a hole only when the outcome is ok.
  external = result.ok() && type != loop_hole;
  return result;
}
