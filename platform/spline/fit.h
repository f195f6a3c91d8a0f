#pragma once

#include <functional>

#include "spline/surface.h"

namespace bspline {

/// A point of a curve with its first derivative on each side.
struct Node {
  double t = 0;
  Vec point, below, above;
};

/// The cubic through two or more nodes, by ascending parameter; C1 where their two sides agree.
Curve hermiteCurve(std::span<const Node> nodes);

/// The C2 cubic through the points at the parameters. A missing end derivative is estimated from
/// the points. Nothing unless there are two or more, all finite, and the parameters ascend.
std::optional<Curve> interpolate(std::span<const Vec> points, std::span<const double> parameters,
                                 std::optional<Vec> startDerivative = {},
                                 std::optional<Vec> endDerivative = {});
/// The same by chord length from 0, with the directions of the end tangents. Consecutive points
/// within `coincidence` count as one.
std::optional<Curve> interpolateByChord(std::span<const Vec> points,
                                        std::optional<Vec> startTangent,
                                        std::optional<Vec> endTangent, double coincidence);

/// Writes the position and the first derivative at t, taken from one side.
using CurveFunction = std::function<void(double t, Side side, Vec& point, Vec& derivative)>;

/// A cubic within `tolerance` of the function at equal parameters. `seeds` ascend from one end of
/// the range to the other, and include every parameter at which the derivative jumps. Nothing when
/// the tolerance cannot be met. `achieved` receives the largest deviation found.
std::optional<Curve> fitCurve(const CurveFunction& function, std::span<const double> seeds,
                              double tolerance, double* achieved = nullptr);

/// A point of a surface with the derivatives that a bicubic needs.
struct Corner {
  Vec point, du, dv, duv;
};
using SurfaceFunction = std::function<Corner(double u, double v, Side uSide, Side vSide)>;
/// The point alone, exactly as a `SurfaceFunction` gives it.
using SurfacePointFunction = std::function<Vec(double u, double v, Side uSide, Side vSide)>;

/// As `fitCurve`, with a bicubic.
std::optional<Surface> fitSurface(const SurfaceFunction& function, std::span<const double> uSeeds,
                                  std::span<const double> vSeeds, double tolerance,
                                  double* achieved = nullptr);
/// The same, where the points between the corners of the patches, which are most of those asked
/// for, can be had more cheaply than the derivatives.
std::optional<Surface> fitSurface(const SurfaceFunction& function,
                                  const SurfacePointFunction& point, std::span<const double> uSeeds,
                                  std::span<const double> vSeeds, double tolerance,
                                  double* achieved = nullptr);

}  // namespace bspline
