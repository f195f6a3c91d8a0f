#pragma once

// A B-spline that closes with a corner has no period, so nothing can run on over its seam. These
// cut such geometry afresh, at the same parameters, for a stretch that does; the corner then lies
// inside. Anything else, and a stretch of more than one round, is left as it is.

#include "kernel/math/param.h"

class curve;
class surface;

void recut_over_seam(curve& cu, const ZEQinterval& wanted);
void recut_over_seam(surface& s, const ZEQpar_box& wanted);
