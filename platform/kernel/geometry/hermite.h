#pragma once

#include <span>
#include <vector>

#include "kernel/geometry/bs_fwd.h"
#include "kernel/math/param.h"
#include "kernel/math/vector.h"

/// A point of a piecewise cubic, with the derivatives with which it is reached and left.
template <class Point>
struct hermite_node {
  using Vector = decltype(Point() - Point());
  double t = 0;
  Point at;
  Vector in, out;
};
using uv_node = hermite_node<ZEQpar_pos>;
using space_node = hermite_node<ZEQposition>;

/// The point `f` of the way along the cubic from `a` to `b`.
template <class Point>
Point hermite_point(const hermite_node<Point>& a, const hermite_node<Point>& b, double f) {
  const double g = 1 - f;
  return a.at + (b.at - a.at) * (f * f * (3 - 2 * f)) +
         (a.out * g - b.in * f) * (f * g * (b.t - a.t));
}

/// The cubic B-spline through two or more ascending nodes; the caller owns it. Null on bad data.
bs2_curve make_hermite_bs2(std::span<const uv_node> nodes);
bs3_curve make_hermite_bs3(std::span<const space_node> nodes);

/// The B-spline of degree 1 that runs from `from` to `to` over `range`; the caller owns it.
bs2_curve make_uv_line(const ZEQpar_pos& from, const ZEQpar_pos& to, const ZEQinterval& range);
