#pragma once

#include "kernel/state/outcome.h"

class FACE;
class face_domain;

/// How many loops of each type a face has.
struct loop_counts {
  int peripheries = 0;
  int holes = 0;
  /// Loops that wind along v, as round a cylinder, and along u.
  int v_separations = 0;
  int u_separations = 0;
  int others = 0;

  int total() const { return peripheries + holes + v_separations + u_separations + others; }
};

/// Fails unless the loops bound one connected region on the side of the face's normal. Where
/// reversing loops would mend that, the error names them: it is geomhusk message 21 when an outer
/// or separation loop is among them, and 26 for holes alone. `counts` is filled in any case.
outcome api_check_face_loops(const FACE* face, loop_counts* counts = nullptr);
/// The same for a face whose domain has been traced; a kernel error where the judging fails.
outcome check_face_loops(const face_domain& domain, loop_counts* counts = nullptr);
