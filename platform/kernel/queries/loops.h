#pragma once

#include "kernel/state/outcome.h"
#include "kernel/topology/face.h"

class face_domain;
struct boundary_loop;

/// By the loop's winding in the parameter plane, relative to its face's normal. A degenerate loop
/// at a pole is a separation loop when it closes off another one, and otherwise a hole. Unknown
/// when the loop cannot be traced on a surface, or encloses nothing.
/// It is stored on the loop as its classification.
loop_type get_loop_type(LOOP* loop);
/// Only reads, and fails where the type is unknown.
outcome api_loop_type(const LOOP* loop, loop_type& type);
/// Whether the loop bounds its face from outside: whether it is no hole.
outcome api_loop_external(const LOOP* loop, bool& external);

/// The type of a loop that is already traced; a degenerate one needs its face's domain.
loop_type type_of(const boundary_loop& loop);
loop_type type_of(const boundary_loop& loop, const face_domain& domain);
