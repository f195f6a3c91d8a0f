#pragma once

#include <optional>

#include "kernel/math/interval.h"

class curve;
class pcurve;
class surface;

/// A strict upper bound of the distance from the curve to the surface, without its limits, at every
/// parameter of `range` (the curve's own), or none where it cannot be had. It is had for a
/// polynomial B-spline of degree at most 8 over a stretch of one span, against a plane, a sphere or
/// a torus whose nearest points have a closed form, and is far tighter than bounds of the curve's
/// bending alone: the distance is bounded through the surface's implicit equation, a polynomial
/// along the stretch, whose Bernstein coefficients hold its range.
std::optional<double> gap_ceiling(const curve& along, const ZEQinterval& range,
                                  const surface& surf);

/// A strict upper bound of the distance between the image of `path` on `surf` and the curve
/// `along`, taken at equal parameters of a coedge over `range`, where the curve's parameter is
/// `sign` times the coedge's; none where it cannot be had. It is had for a torus, with the image's
/// cosines and sines by their series, under the same terms as `gap_ceiling` for both B-splines.
std::optional<double> image_gap_ceiling(const curve& along, double sign, const pcurve& path,
                                        const surface& surf, const ZEQinterval& range);
