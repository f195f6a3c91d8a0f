#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "spline/surface_sum.h"

// The common degrees are evaluated by unrolled code; it must give the very bits of the loops that
// serve any degree, on any net, at any parameter and from either side.

namespace bspline {
namespace {

using Numbers = std::vector<double>;

/// Clamped knots of `degree` over [-1, 2.5], uneven and with one inner knot of multiplicity 2.
Numbers knotsOf(int degree, std::mt19937& random) {
  std::uniform_real_distribution<double> inner(-0.9, 2.4);
  Numbers values(degree + 1, -1.0);
  Numbers breaks{inner(random), inner(random), inner(random)};
  std::ranges::sort(breaks);
  values.insert(values.end(), {breaks[0], breaks[1], breaks[1], breaks[2]});
  values.insert(values.end(), degree + 1, 2.5);
  return values;
}

std::vector<Vec> pointsOf(std::size_t count, std::mt19937& random) {
  std::uniform_real_distribution<double> coordinate(-10, 10);
  std::vector<Vec> points(count);
  for (Vec& p : points) p = {coordinate(random), coordinate(random), coordinate(random)};
  return points;
}

Numbers weightsOf(std::size_t count, bool rational, std::mt19937& random) {
  if (!rational) return {};
  std::uniform_real_distribution<double> weight(0.2, 3);
  Numbers weights(count);
  for (double& w : weights) w = weight(random);
  return weights;
}

/// Inside, at every knot, at the ends and beyond them.
Numbers parametersOf(const Knots& knots) {
  Numbers parameters{-1.3, -0.4, 0.33, 1.7, 2.5, 2.9};
  parameters.insert(parameters.end(), knots.values().begin(), knots.values().end());
  return parameters;
}

void expectSameBits(const Vec& unrolled, const Vec& general) {
  EXPECT_EQ(std::memcmp(&unrolled, &general, sizeof(Vec)), 0)
      << unrolled.x << " " << unrolled.y << " " << unrolled.z << " against " << general.x << " "
      << general.y << " " << general.z;
}

template <int Order>
void expectSurfaceOrder(const Surface& surface, double u, double v, Side uSide, Side vSide) {
  SurfaceDerivatives unrolled, general;
  surface.evaluate(u, v, Order, unrolled, uSide, vSide);
  const Strip rows = surface.along(0);
  sumNet<Order>(surface.degree(0), surface.degree(1), {surface.knots(0), surface.knots(1)},
                rows.points.data(), surface.rational(), u, v, uSide, vSide, general);
  for (int k = 0; k <= Order; ++k) {
    for (int l = 0; k + l <= Order; ++l) expectSameBits(unrolled.d[k][l], general.d[k][l]);
  }
}

TEST(Unrolled, SurfacesOfLowDegreeHaveTheBitsOfAnyDegree) {
  std::mt19937 random(7);
  for (const bool rational : {false, true}) {
    // Up to one beyond the highest that is unrolled.
    for (int uDegree = 1; uDegree <= 6; ++uDegree) {
      for (int vDegree = 1; vDegree <= 6; ++vDegree) {
        const Numbers uKnots = knotsOf(uDegree, random), vKnots = knotsOf(vDegree, random);
        const int uCount = static_cast<int>(uKnots.size()) - uDegree - 1;
        const int vCount = static_cast<int>(vKnots.size()) - vDegree - 1;
        const std::size_t count = static_cast<std::size_t>(uCount) * vCount;
        const Surface surface =
            *Surface::make(uDegree, vDegree, uCount, vCount, pointsOf(count, random),
                           weightsOf(count, rational, random), uKnots, vKnots);
        SCOPED_TRACE(testing::Message()
                     << "degrees " << uDegree << ", " << vDegree << (rational ? ", rational" : ""));
        for (const double u : parametersOf(surface.knots(0))) {
          for (const double v : parametersOf(surface.knots(1))) {
            for (const Side side : {Side::Below, Side::Above}) {
              expectSurfaceOrder<0>(surface, u, v, side, Side::Above);
              expectSurfaceOrder<1>(surface, u, v, Side::Above, side);
              expectSurfaceOrder<2>(surface, u, v, side, side);
              expectSurfaceOrder<3>(surface, u, v, side, Side::Below);
            }
          }
        }
      }
    }
  }
}

/// Against the general loops, with every reciprocal found afresh.
void expectCurveBits(const Curve& curve) {
  const int degree = curve.degree();
  for (const double t : parametersOf(curve.knots())) {
    for (const Side side : {Side::Below, Side::Above}) {
      for (int wanted = 0; wanted <= degree + 1; ++wanted) {
        Vec unrolled[kMaxDegree + 1], general[kMaxDegree + 1];
        curve.evaluate(t, std::span(unrolled, wanted + 1), side);

        // The span that the last search left as a hint must be the one that a search finds.
        const int order = std::min(wanted, degree), span = curve.knots().span(t, side);
        ASSERT_EQ(span, Knots(curve.knots()).span(t, side)) << t;
        BasisRow rows[kMaxDegree + 1];
        double weights[kMaxDegree + 1];
        buildBasis(degree, order, curve.knots().values().data() + span + 1, nullptr, t, rows);
        sumCurveSpan(degree, order, curve.strip().points.data() + span - degree, rows, general,
                     weights);
        if (curve.rational()) {
          divideOutWeight(std::span(general, wanted + 1), weights, order, wanted);
        }
        for (int k = 0; k <= wanted; ++k) expectSameBits(unrolled[k], general[k]);
      }
    }
  }
}

TEST(Unrolled, CurvesOfLowDegreeHaveTheBitsOfAnyDegree) {
  std::mt19937 random(11);
  for (const bool rational : {false, true}) {
    // Up to one beyond the highest that is unrolled.
    for (int degree = 1; degree <= 8; ++degree) {
      const Numbers knots = knotsOf(degree, random);
      const std::size_t count = knots.size() - degree - 1;
      Curve curve =
          *Curve::make(degree, pointsOf(count, random), weightsOf(count, rational, random), knots);
      SCOPED_TRACE(testing::Message() << "degree " << degree << (rational ? ", rational" : ""));
      expectCurveBits(curve);
      // What was kept of the old knots must not outlive them.
      curve.reparametrise(0.5, 4);
      expectCurveBits(curve);
      curve.negate();
      expectCurveBits(curve);
      curve = Curve(*curve.subset(-3, -1));
      expectCurveBits(curve);
    }
  }
}

}  // namespace
}  // namespace bspline
