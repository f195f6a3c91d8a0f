#pragma once

// The arithmetic of evaluation, shared by curves and surfaces. Each routine takes its degrees and
// orders either as `int` or as `Fixed<n>`: the same operations in the same order, unrolled where
// the numbers are known when compiling.

#include <algorithm>
#include <span>
#include <type_traits>
#include <utility>

#include "spline/knots.h"
#include "spline/vec.h"

namespace bspline {

template <int N>
using Fixed = std::integral_constant<int, N>;

/// Calls `body(i)` for each i below `count`, ascending. Where the count is fixed, the calls are
/// unrolled and each i is a `Fixed`.
template <class Count, class Body>
[[gnu::always_inline]] inline void forEach(Count count, const Body& body) {
  if constexpr (std::is_same_v<Count, int>) {
    for (int i = 0; i < count; ++i) body(i);
  } else {
    [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline)) {
      (body(Fixed<I>()), ...);
    }
    (std::make_integer_sequence<int, Count::value>());
  }
}

/// n + 1, fixed where n is.
template <class Number>
constexpr auto plusOne(Number n) {
  if constexpr (std::is_same_v<Number, int>) {
    return n + 1;
  } else {
    return Fixed<Number::value + 1>();
  }
}

/// The rows of a basis of `Degree`: as long as the degree needs when it is fixed.
template <class Degree>
struct RowFor {
  using type = BasisRow;
};
template <int N>
struct RowFor<Fixed<N>> {
  using type = double[N + 1];
};
/// How many control points act on a span of `Degree`, at most.
template <class Degree>
inline constexpr int kMostPoints = kMaxDegree + 1;
template <int N>
inline constexpr int kMostPoints<Fixed<N>> = N + 1;

/// Builds the basis of a span degree by degree. `rows[k][j]`, for k up to `order`, which is at most
/// the degree, receives the derivative of order k of the basis function j of the span. The row of
/// order k leaves the values k degrees before the end, and is differentiated from there on. `knot`
/// points at the knot that ends the span; `cached`, unless null, at its reciprocals, as
/// `Knots::reciprocals` gives them.
template <class Degree, class Order, class Row>
inline void buildBasis(Degree degree, Order order, const double* knot, const double* cached,
                       double t, Row* rows) {
  double* const values = rows[0];
  values[0] = 1;
  forEach(
      degree, [&](auto below) __attribute__((always_inline)) {
        const auto q = plusOne(below);
        double found[kMaxDegree];
        const double* inverse = found;
        if (cached) {
          inverse = cached + q * (q - 1) / 2;
        } else {
          forEach(
              q, [&](int j)
                     __attribute__((always_inline)) { found[j] = 1 / (knot[j] - knot[j - q]); });
        }

        const int fork = degree - q + 1;
        for (int k = fork; k <= order; ++k) {
          const double* const source = k == fork ? values : rows[k];
          double carry = 0;
          forEach(
              q, [&](int j) __attribute__((always_inline)) {
                const double slope = q * source[j] * inverse[j];
                rows[k][j] = carry - slope;
                carry = slope;
              });
          rows[k][q] = carry;
        }

        double carry = 0;
        forEach(
            q, [&](int j) __attribute__((always_inline)) {
              const double share = values[j] * inverse[j];
              values[j] = carry + (knot[j] - t) * share;
              carry = (t - knot[j - q]) * share;
            });
        values[q] = carry;
      });
}

/// The basis of `t` up to `order`, zero above the degree, which must be that of `knots`. Returns
/// the first active control point.
template <class Degree, class Order, class Row>
inline int basisAt(const Knots& knots, Degree degree, Order order, double t, Side side, Row* rows) {
  const int span = knots.span(t, side);
  const int built = std::min<int>(order, degree);
  const double* const knot = knots.values().data() + span + 1;
  const double* const cached = knots.reciprocals(span);
  if constexpr (std::is_same_v<Order, int> || std::is_same_v<Degree, int>) {
    buildBasis(degree, built, knot, cached, t, rows);
  } else {
    buildBasis(degree, Fixed<(Order::value < Degree::value ? Order::value : Degree::value)>(), knot,
               cached, t, rows);
  }
  for (int k = degree + 1; k <= order; ++k) std::fill_n(rows[k], degree + 1, 0.0);
  return span - degree;
}

/// Sums the `degree + 1` control points from `active` by the basis rows up to `order`: `result[k]`
/// and `weights[k]` receive the derivative of order k of weight times position, and of the weight.
template <class Degree, class Order, class Row>
inline void sumCurveSpan(Degree degree, Order order, const Weighted* active, const Row* rows,
                         Vec* result, double* weights) {
  forEach(
      plusOne(order), [&](int k) __attribute__((always_inline)) {
        Weighted sum{};
        forEach(
            plusOne(degree), [&](int j) __attribute__((always_inline)) {
              sum.add(rows[k][j], active[j]);
            });
        result[k] = sum.scaled();
        weights[k] = sum.w;
      });
}

/// The quotient rule. `result` holds the derivatives of weight times position and `weights` those
/// of the weight, up to `order`; `result` becomes the derivatives of position up to `wanted`.
inline void divideOutWeight(std::span<Vec> result, const double* weights, int order, int wanted) {
  for (int k = 0; k <= wanted; ++k) {
    double binomial = 1;
    for (int i = 1; i <= std::min(k, order); ++i) {
      binomial = binomial * (k - i + 1) / i;
      result[k] = result[k] - binomial * weights[i] * result[k - i];
    }
    result[k] = result[k] / weights[0];
  }
}

}  // namespace bspline
