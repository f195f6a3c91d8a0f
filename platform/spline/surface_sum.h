#pragma once

// The evaluation of a surface's net, with its degrees as `int` or as `Fixed<n>`; see basis.h.

#include <array>

#include "spline/basis.h"
#include "spline/surface.h"

namespace bspline {

inline constexpr int kSurfaceOrders = kMaxSurfaceOrder + 1;
inline constexpr double kBinomial[kSurfaceOrders][kSurfaceOrders] = {
    {1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}};

/// The quotient rule: `result` holds the derivatives of weight times position up to `Order`, and
/// `weights` those of the weight.
template <int Order>
inline void divideByWeight(const double (&weights)[kSurfaceOrders][kSurfaceOrders],
                           SurfaceDerivatives& result) {
  const double inverse = 1 / weights[0][0];
  for (int k = 0; k <= Order; ++k) {
    for (int l = 0; k + l <= Order; ++l) {
      Vec value = result.d[k][l];
      for (int i = 0; i <= k; ++i) {
        for (int j = i == 0 ? 1 : 0; j <= l; ++j) {
          value =
              value - kBinomial[k][i] * kBinomial[l][j] * weights[i][j] * result.d[k - i][l - j];
        }
      }
      result.d[k][l] = inverse * value;
    }
  }
}

/// Sums the control points that act on a span, from `row`, the first of them, by the bases; rows
/// of the net are `stride` apart.
template <int Order, class UDegree, class VDegree, class URow, class VRow>
inline void sumSpan(UDegree uDegree, VDegree vDegree, const Weighted* row, int stride,
                    bool rational, const URow* uRows, const VRow* vRows,
                    SurfaceDerivatives& result) {
  // Each sum runs over its terms in ascending order.
  Weighted alongV[kMostPoints<UDegree>][Order + 1];
  for (int i = 0; i <= uDegree; ++i, row += stride) {
    for (int l = 0; l <= Order; ++l) {
      Weighted sum{};
      forEach(
          plusOne(vDegree), [&](int j)
                                __attribute__((always_inline)) { sum.add(vRows[l][j], row[j]); });
      alongV[i][l] = sum;
    }
  }

  double weights[kSurfaceOrders][kSurfaceOrders];
  for (int k = 0; k <= Order; ++k) {
    for (int l = 0; k + l <= Order; ++l) {
      Weighted sum{};
      forEach(
          plusOne(uDegree), [&](int i) __attribute__((always_inline)) {
            sum.add(uRows[k][i], alongV[i][l]);
          });
      result.d[k][l] = sum.scaled();
      weights[k][l] = sum.w;
    }
  }
  if (rational) divideByWeight<Order>(weights, result);
}

/// All derivatives up to total `Order` at (u, v), which lie in the range or beyond an open end.
/// The degrees must be those of `knots`; point (i, j) is at i * knots[1].count() + j.
template <int Order, class UDegree, class VDegree>
inline void sumNet(UDegree uDegree, VDegree vDegree, const std::array<Knots, 2>& knots,
                   const Weighted* points, bool rational, double u, double v, Side uSide,
                   Side vSide, SurfaceDerivatives& result) {
  typename RowFor<UDegree>::type uRows[Order + 1];
  typename RowFor<VDegree>::type vRows[Order + 1];
  const int stride = knots[1].count();
  const int uFirst = basisAt(knots[0], uDegree, Fixed<Order>(), u, uSide, uRows);
  const int vFirst = basisAt(knots[1], vDegree, Fixed<Order>(), v, vSide, vRows);
  sumSpan<Order>(uDegree, vDegree, points + uFirst * stride + vFirst, stride, rational, uRows,
                 vRows, result);
}

}  // namespace bspline
