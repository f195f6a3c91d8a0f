#pragma once

#include <optional>
#include <vector>

#include "kernel/geometry/pcurve.h"

/// A projected curve. The caller owns `bs`, which is null when the projection failed.
struct pcurve_fit {
  bs2_curve bs = nullptr;
  /// Whole periods to add to `bs`, to bring its middle into the surface's range.
  ZEQpar_vec offset;
  /// How far the image of `bs` strays from the feet of the curve.
  double achieved = 0;
};

/// Projects the stretch `range` of a curve onto any surface, at the curve's parameters and within
/// `tol` in model space. The result runs on over a seam; it arrives at a pole along the curve's own
/// direction, and where the curve passes through one it crosses the collapsed line in a very short
/// step. Straight lines in uv are recognised and made exactly. `near` picks the period of the
/// start, and on a closed spline the side of the seam; with it the offset is zero.
pcurve_fit fit_pcurve_bs2(const curve& cu, const ZEQinterval& range, const surface& on, double tol,
                          std::optional<ZEQpar_pos> near = {});

/// The same as a pcurve with the offset applied; undefined when the projection failed.
pcurve project_curve(const curve& cu, const ZEQinterval& range, const surface& on,
                     double tol = ZEQresfit, std::optional<ZEQpar_pos> near = {});

/// The same for B-splines, which are only read. The caller owns the result, which may be null.
bs2_curve bs2_curve_for_curve_on_surf(bs3_curve cu, double start, double end, bs3_surface on,
                                      double tol);

/// A point of a curve and its foot on a surface.
struct fit_sample {
  ZEQposition on_curve, foot;
  ZEQpar_pos uv;
  /// Whether the foot is at a singularity, where it has no normal of its own.
  bool singular = false;
};

/// `count` evenly spaced points of a curve, with their feet kept within the surface's range. Empty
/// when the curve's range is unbounded.
std::vector<fit_sample> initialize_fit_arrays(const curve& cu, const surface& on, int count = 7);
