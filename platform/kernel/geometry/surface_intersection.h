#pragma once

#include <memory>
#include <vector>

#include "kernel/geometry/curve.h"
#include "kernel/geometry/surface.h"

/// The curves along which two surfaces cross inside a finite box, each running along the first
/// normal times the second and reaching a little beyond the box. Lines and circles are recognised;
/// any other is an intcurve within ZEQresabs of both surfaces. Where the surfaces only touch there
/// is no curve, and a branch that is tiny against the box may be missed.
std::vector<std::unique_ptr<curve>> d3_sf_sf_int(const surface& first, const surface& second,
                                                 const ZEQbox& box);
