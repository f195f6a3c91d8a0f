#pragma once

#include <optional>

#include "kernel/math/interval.h"

class curve;
class surface;

/// A strict upper bound of the distance from the curve to the surface, without its limits, at every
/// parameter of `range` (the curve's own), or none where it cannot be had. It is had for a
/// polynomial B-spline of degree at most 8 over a stretch of one span, against a plane, a sphere or
/// a torus whose nearest points have a closed form, and is far tighter than bounds of the curve's
/// bending alone: the distance is bounded through the surface's implicit equation, a polynomial
/// along the stretch, whose Bernstein coefficients hold its range.
std::optional<double> gap_bound_to_surface(const curve& along, const ZEQinterval& range,
                                           const surface& surf);
