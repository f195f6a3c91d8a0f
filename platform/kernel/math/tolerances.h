#pragma once

#include "spline/vec.h"

/// Positions closer than this are the same position.
inline constexpr double ZEQresabs = 1e-6;
/// Unit vectors that differ by less than this are the same direction.
inline constexpr double ZEQresnor = 1e-10;
/// How far an approximating spline may lie from what it stands for.
inline constexpr double ZEQresfit = 1e-3;
/// Numbers smaller than this are rounding noise.
inline constexpr double ZEQresmch = 1e-11;
/// Beyond this a coordinate's square, which every distance takes, overflows: nothing about a
/// position so far out can be measured.
inline constexpr double ZEQlargest_coordinate = bspline::kLargestCoordinate;
