/*
 * Checks the spline curves and surfaces against answers known from elsewhere: finite differences,
 * closed formulas, symmetry, or the same shape reached by another route. Most of the shapes come
 * from a twisted rational cubic over [1, 4], a unit circle over [0, 4], and the surface made by
 * spinning the first round with the second. Operations that change parameters or control points
 * are judged mainly by gap, which compares positions at equal parameters, so a curve with the
 * right shape but a shifted parameter fails too.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "spline/analysis.h"
#include "spline/fit.h"

namespace bspline {
namespace {

constexpr double kPi = std::numbers::pi;
using Numbers = std::vector<double>;
using Points = std::vector<Vec>;

/// A twisted rational cubic on uneven knots, one of them double.
Curve twisted() {
  // Seven points of degree 3 need 7 + 3 + 1 = 11 knots. The double knot at 2 leaves the cubic only
  // its first derivative continuous there.
  return *Curve::make(
      3, Points{{0, 0, 0}, {1, 2, 0}, {2, 2, 1}, {3, 0, 2}, {4, -1, 1}, {5, 1, 0}, {7, 1, 1}},
      Numbers{1, 2, 0.5, 1, 3, 1, 1}, Numbers{1, 1, 1, 1, 1.2, 2, 2, 4, 4, 4, 4});
}

/// The unit circle, over [0, 4].
Curve circle() {
  // Each quarter is a quadratic arc whose middle point is a corner of the square round the circle.
  // Its weight is the cosine of half the arc's angle, cos 45° = sqrt(0.5); any other weight would
  // bend the arc off the circle.
  const double w = std::sqrt(0.5);
  Curve curve = *Curve::make(
      2, Points{{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}},
      Numbers{1, w, 1, w, 1, w, 1, w, 1}, Numbers{0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
  // This finds the ring periodic, which lets it be evaluated and cut beyond [0, 4].
  curve.determineForm(1e-9);
  return curve;
}

/// The twisted curve's height and reach, spun round z: closed in v.
Surface spun() {
  const Curve profile = twisted(), ring = circle();
  Points points;
  Numbers weights;
  for (int i = 0; i < profile.count(); ++i) {
    for (int j = 0; j < ring.count(); ++j) {
      // The profile's x scales the ring and its y becomes the height, while its z is dropped.
      // Points are stored with v running fastest, nine for each of the seven profile points. The
      // first profile point has x = 0, so its whole row falls on one point and makes a pole.
      points.push_back(profile.point(i).x * ring.point(j) + Vec{0, 0, profile.point(i).y});
      weights.push_back(profile.weight(i) * ring.weight(j));
    }
  }
  return *Surface::make(3, 2, profile.count(), ring.count(), points, weights,
                        profile.knots().values(), ring.knots().values());
}

/// The largest distance from `curve` at t to `other` at sign * t, over the range of `curve`.
double gap(const Curve& curve, const Curve& other, double sign = 1) {
  double largest = 0;
  // The samples lie in the range of the first curve, so a negated curve goes first with sign -1:
  // its parameter -2 is then compared with 2 on the original.
  for (const double t : sampleParameters(curve.knots(), 7)) {
    largest = std::max(largest, distance(curve.position(t), other.position(sign * t)));
  }
  return largest;
}

TEST(Spline, CurveDerivativesAgreeWithDifferences) {
  const Curve curve = twisted();
  constexpr double kStep = 1e-5;
  for (const double t : {1.1, 1.7, 3.3}) {
    // The array length sets how many derivatives are asked for. The difference of the k-th
    // derivative is compared with the (k + 1)-th, so the middle array needs one entry more than
    // its neighbours.
    Vec below[5], at[6], above[5];
    curve.evaluate(t - kStep, below);
    curve.evaluate(t, at);
    curve.evaluate(t + kStep, above);
    for (int k = 0; k < 5; ++k) {
      // The bound is relative because the higher derivatives of a rational curve can be large.
      EXPECT_LT(distance((above[k] - below[k]) / (2 * kStep), at[k + 1]),
                1e-6 * at[k + 1].length());
    }
  }
}

TEST(Spline, SurfaceDerivativesAgreeWithDifferences) {
  const Surface surface = spun();
  constexpr double kStep = 1e-5, u = 1.6, v = 2.3;
  const auto d = [&](double du, double dv, int i, int j) {
    SurfaceDerivatives values;
    surface.evaluate(u + du, v + dv, i + j, values);
    return values.d[i][j];
  };
  // The sum i + j stays below the highest order because each comparison asks for one derivative
  // more, along u or along v.
  for (int i = 0; i < kMaxSurfaceOrder; ++i) {
    for (int j = 0; i + j < kMaxSurfaceOrder; ++j) {
      EXPECT_LT(distance((d(kStep, 0, i, j) - d(-kStep, 0, i, j)) / (2 * kStep), d(0, 0, i + 1, j)),
                1e-6);
      EXPECT_LT(distance((d(0, kStep, i, j) - d(0, -kStep, i, j)) / (2 * kStep), d(0, 0, i, j + 1)),
                1e-6);
    }
  }
}

TEST(Spline, PositionsOnAGridAreThoseOfEachPoint) {
  const Surface surface = spun();
  // Knots, ends, and beyond them, where the ring repeats.
  const Numbers us{1, 1.13, 2, 2.7, 4, 4.5}, vs{-1, 0, 1, 1.5, 4, 5.25};
  const std::vector<Vec> grid = surface.positions(us, vs);
  ASSERT_EQ(grid.size(), us.size() * vs.size());
  for (std::size_t i = 0; i < us.size(); ++i) {
    for (std::size_t j = 0; j < vs.size(); ++j)
      EXPECT_EQ(grid[i * vs.size() + j], surface.position(us[i], vs[j])) << us[i] << ", " << vs[j];
  }
}

TEST(Spline, AKnotIsTakenFromEitherSideAndOnlyAClosedGapLosesIt) {
  for (const double jump : {0.0, 0.5}) {
    // At degree 1 a double inner knot lets the curve break. With jump 0 the two middle points
    // agree, so one is dropped and 3 remain; with 0.5 they differ and all 4 stay.
    Curve curve =
        *Curve::make(1, Points{{0, 0}, {1, 0}, {1, jump}, {1, 2}}, {}, Numbers{0, 0, 1, 1, 2, 2});
    EXPECT_EQ(curve.closeGaps(1e-6), jump == 0);
    EXPECT_EQ(curve.count(), jump == 0 ? 3 : 4);
    // The side matters at the knot: below it the curve runs along x, above it starts from the
    // second middle point and runs along y.
    EXPECT_EQ(curve.derivative(1, Side::Below), (Vec{1, 0}));
    EXPECT_EQ(curve.position(1, Side::Above), (Vec{1, jump}));
  }
}

TEST(Spline, KnotArithmeticKeepsEveryPoint) {
  const Curve original = twisted();
  Curve raised = original, negated = original, joined = *original.subset(1, 1.5);
  raised.raiseDegree(6);
  negated.negate();
  // The two pieces have degrees 3 and 6, so appending has to reconcile them. The upper limit 9
  // lies past the curve and is cut back to its end, 4.
  joined.append(*raised.subset(1.5, 9));
  EXPECT_EQ(raised.degree(), 6);
  EXPECT_EQ(joined.end(), 4);
  EXPECT_LT(gap(raised, original), 1e-12);
  EXPECT_LT(gap(negated, original, -1), 1e-12);
  EXPECT_LT(gap(joined, original), 1e-12);

  Curve a = original, b = circle();
  // The curves start with different degrees, 3 and 2, and different ranges, [1, 4] and [0, 4]. The
  // first must keep its parameters; the circle is checked only for its radius, since its own may
  // change.
  makeCompatible(a, b);
  EXPECT_EQ(a.knots(), b.knots());
  EXPECT_LT(gap(a, original), 1e-12);
  EXPECT_NEAR(b.position(2.2).length(), 1, 1e-12);
  EXPECT_FALSE(original.subset(5, 6));
}

TEST(Spline, UnclampedKnotsAreClamped) {
  // With uniform knots of degree 2 the range is 0 to 4, and the curve starts midway between its
  // first two points, at (1, 0). At 1.5, the middle of a span, the points weigh 1/8, 6/8 and 1/8,
  // so x is (2 + 6 * 2 + 0) / 8 = 1.75.
  const Curve curve = *Curve::make(2, Points{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {2, 0}}, {},
                                   Numbers{-2, -1, 0, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(curve.point(0), (Vec{1, 0}));
  EXPECT_EQ(curve.point(curve.count() - 1), (Vec{1, 0}));
  EXPECT_LT(distance(curve.position(1.5), {1.75, 1.75}), 1e-14);
}

TEST(Spline, KnotsNeedClampingOnlyWhereAnEndOrAnInnerBreakIsTooThin) {
  struct Case {
    int degree;
    std::vector<double> values;
    bool needs;
  };
  // Knots can stay as they are when both end knots stand exactly degree + 1 times and no inner
  // knot stands more often than that. Thus a double inner knot passes at degree 1, while a triple
  // one there, or a fourfold one at degree 2, does not.
  const Case cases[] = {
      {2, {0, 0, 0, 1, 2, 2, 2}, false},
      {2, {0, 0, 0, 2, 2, 2}, false},
      {1, {0, 0, 1, 1, 2, 2}, false},
      {2, {-2, -1, 0, 1, 2, 3, 4, 5, 6}, true},
      {2, {0, 0, 0, 1, 2, 2, 3}, true},
      {1, {0, 0, 1, 1, 1, 2, 2}, true},
      {2, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2}, true},
      {1, {0, 0, 0, 1, 1}, true},
  };
  for (const Case& c : cases) {
    const Knots knots(c.degree, c.values);
    EXPECT_EQ(needsClamping(knots), c.needs) << c.degree << " " << c.values.size();
    const Strip clamped = Strip{knots, 1, std::vector<Weighted>(knots.count())}.clamped();
    EXPECT_EQ(clamped.knots != knots, c.needs);
    EXPECT_FALSE(needsClamping(clamped.knots));
    const std::vector<Break> breaks = knots.breaks();
    for (int multiplicity = 1; multiplicity <= 4; ++multiplicity) {
      const bool inner = std::any_of(breaks.begin() + 1, breaks.end() - 1, [&](const Break& b) {
        return b.multiplicity == multiplicity;
      });
      EXPECT_EQ(knots.hasInnerBreakOf(multiplicity), inner) << multiplicity;
    }
  }
}

TEST(Spline, SubsetsCrossTheSeam) {
  const Curve ring = circle();
  ASSERT_EQ(ring.form(), Form::Periodic);
  // The arcs cross the seam at 4, go once round from -0.3, start on the seam, and lie two turns
  // below the range. Each keeps the parameters asked for instead of being moved into [0, 4].
  for (const auto& [from, to] : {std::pair(3.5, 5.2), {-0.3, 3.7}, {4.0, 6.0}, {-9.0, -8.0}}) {
    const Curve arc = *ring.subset(from, to);
    EXPECT_EQ(arc.start(), from);
    EXPECT_NEAR(arc.end(), to, 1e-14);
    // Only the second arc, of length 4, is a whole turn; comparing with 3.9 leaves room for
    // rounding.
    EXPECT_EQ(arc.form() == Form::Periodic, to - from > 3.9);
    EXPECT_LT(gap(arc, ring), 1e-12);
  }

  Surface surface = spun();
  EXPECT_EQ(surface.determineForm(0, 1e-9), Form::Open);
  EXPECT_EQ(surface.determineForm(1, 1e-9), Form::Periodic);
  EXPECT_EQ(surface.findPoles(0, 1e-9), kLowPole);
  // Direction 1 is v and 0 is u. The cut in v passes the seam at 4, so it comes after
  // determineForm has found v periodic; v = 4.25 on the part is then 0.25 on the whole.
  const Surface part = *surface.subset(1, 3.5, 4.5)->subset(0, 1.5, 3);
  EXPECT_LT(distance(part.position(2, 4.25), surface.position(2, 0.25)), 1e-12);
  EXPECT_LT(distance(surface.isoCurve(1, 2).position(4.25), part.position(2, 4.25)), 1e-12);
}

TEST(Spline, BadDataMakesNothing) {
  const double nan = std::nan("");
  const Points three{{0, 0}, {1, 1}, {2, 0}};
  const Numbers knots{0, 0, 0, 1, 1, 1};
  EXPECT_TRUE(Curve::make(2, three, {}, knots));
  // Three points of degree 3 would need seven knots, and six are given.
  EXPECT_FALSE(Curve::make(3, three, {}, knots));
  EXPECT_FALSE(Curve::make(2, three, {}, Numbers{0, 0, 0, 1, 1}));
  EXPECT_FALSE(Curve::make(2, three, {}, Numbers{1, 1, 1, 0, 0, 0}));
  EXPECT_FALSE(Curve::make(2, three, {}, Numbers{1, 1, 1, 1, 1, 1}));
  EXPECT_FALSE(Curve::make(2, three, {}, Numbers{0, 0, 0, nan, 1, 1}));
  EXPECT_FALSE(Curve::make(2, Points{{0, 0}, {nan, 1}, {2, 0}}, {}, knots));
  // Squares and derivatives of points so far out overflow.
  EXPECT_FALSE(Curve::make(2, Points{{0, 0}, {1, -1e308}, {2, 0}}, {}, knots));
  // The square of 1e200 exceeds the largest double, about 1.8e308, while that of 1e150 is 1e300
  // and still fits.
  EXPECT_FALSE(Curve::make(2, Points{{0, 0}, {1e200, 1}, {2, 0}}, {}, knots));
  EXPECT_TRUE(Curve::make(2, Points{{0, 0}, {1e150, 1}, {2, 0}}, {}, knots));
  // Weights so far apart that the lesser points are lost in rounding give a shape of noise.
  for (const Numbers& weights :
       {Numbers{1, 0, 1}, {1, -1, 1}, {1, nan, 1}, {1, 1}, {1, 1e150, 1}, {1, 1e-16, 1}}) {
    EXPECT_FALSE(Curve::make(2, three, weights, knots));
  }
  EXPECT_TRUE(Curve::make(2, three, Numbers{1, 1e12, 1}, knots));
  EXPECT_FALSE(Surface::make(2, 2, 3, 3, three, {}, knots, knots));
}

TEST(Spline, InterpolationReproducesACubic) {
  const auto cubic = [](double t) { return Vec{t, t * t, t * t * t - t}; };
  const Numbers t{0, 0.1, 0.7, 1, 2.5, 3};
  Points points;
  for (const double at : t) points.push_back(cubic(at));
  // A cubic must come back exactly between the samples too. End conditions that force the second
  // derivative to zero would fail, since it is 18 at t = 3.
  const Curve curve = *interpolate(points, t);
  for (const double at : {0.05, 0.9, 2.0, 2.9})
    EXPECT_LT(distance(curve.position(at), cubic(at)), 1e-12);

  // The repeated first point must not add a zero-length step. The parameter is the chord length,
  // so (1, 1) lies at sqrt(2), and of the tangent (0, 5) only the direction is compared.
  const Curve byChord =
      *interpolateByChord(Points{{0, 0}, {0, 0}, {1, 1}, {2, 0}}, Vec{0, 5}, {}, 1e-6);
  EXPECT_LT(distance(byChord.startTangent(), {0, 1}), 1e-14);
  EXPECT_LT(distance(byChord.position(std::sqrt(2)), {1, 1}), 1e-14);
  EXPECT_FALSE(interpolateByChord(Points{{1, 1}, {1, 1}}, {}, {}, 1e-6));
}

TEST(Spline, FitsMeetTheirTolerance) {
  const Curve curve = twisted();
  const auto onCurve = [&](double t, Side side, Vec& point, Vec& derivative) {
    point = curve.position(t, side);
    derivative = curve.derivative(t, side);
  };
  // Only the ends are given as breaks, though the curve has knots at 1.2 and 2, so the fit has to
  // find where to refine.
  EXPECT_LT(gap(*fitCurve(onCurve, Numbers{1, 4}, 1e-6), curve), 1e-6);
  // No continuous curve can follow a jump of 1 within 1e-6, so refining must end in failure and
  // not go on for ever.
  const auto step = [](double t, Side, Vec& point, Vec& derivative) {
    point = {t < 0.3 ? 0.0 : 1.0};
    derivative = {};
  };
  EXPECT_FALSE(fitCurve(step, Numbers{0, 1}, 1e-6));

  const Surface surface = spun();
  const auto onSurface = [&](double u, double v, Side uSide, Side vSide) {
    // Order 2 is needed for the mixed derivative d[1][1], the last entry of the corner.
    SurfaceDerivatives values;
    surface.evaluate(u, v, 2, values, uSide, vSide);
    return Corner{values.d[0][0], values.d[1][0], values.d[0][1], values.d[1][1]};
  };
  const Surface fitted =
      *fitSurface(onSurface, Numbers{1, 1.2, 2, 4}, Numbers{0, 1, 2, 3, 4}, 1e-3);
  for (const double u : sampleParameters(fitted.knots(0), 3)) {
    for (const double v : sampleParameters(fitted.knots(1), 3)) {
      ASSERT_LT(distance(fitted.position(u, v), surface.position(u, v)), 1e-3);
    }
  }
  // Points taken without their derivatives make the same surface.
  const auto pointOnSurface = [&](double u, double v, Side uSide, Side vSide) {
    SurfaceDerivatives values;
    surface.evaluate(u, v, 0, values, uSide, vSide);
    return values.d[0][0];
  };
  EXPECT_EQ(
      *fitSurface(onSurface, pointOnSurface, Numbers{1, 1.2, 2, 4}, Numbers{0, 1, 2, 3, 4}, 1e-3),
      fitted);
}

TEST(Spline, MeasuresCurves) {
  EXPECT_NEAR(arcLength(circle(), 0, 4), 2 * kPi, 1e-9);
  // The normal may point either way, so only the size of its z is checked.
  EXPECT_NEAR(std::abs(planeNormal(circle(), 1e-6)->z), 1, 1e-14);
  EXPECT_FALSE(planeNormal(twisted(), 1e-6));
  for (const double t : {1.0, 1.13, 2.0, 3.99, 4.0}) {
    EXPECT_NEAR(nearestParameter(twisted(), twisted().position(t)), t, 1e-9);
  }
}

TEST(Spline, FindsALoopButNoSeam) {
  // The points mirror each other about x = 1, so the crossing lies on that line and its two
  // parameters add up to 1: they are about 0.173 and 0.827.
  const Curve loop =
      *Curve::make(3, Points{{0, 0}, {3, 2}, {-1, 2}, {2, 0}}, {}, Numbers{0, 0, 0, 0, 1, 1, 1, 1});
  const auto crossings = selfIntersections(loop, 1e-6);
  ASSERT_EQ(crossings.size(), 1u);
  EXPECT_NEAR(crossings[0].first + crossings[0].second, 1, 1e-9);
  EXPECT_NEAR(loop.position(crossings[0].first).x, 1, 1e-9);
  // The circle's ends meet at the seam, which must not count as a crossing.
  EXPECT_TRUE(selfIntersections(circle(), 1e-6).empty());
  EXPECT_TRUE(selfIntersections(twisted(), 1e-6).empty());
}

TEST(Spline, SpreadsCoincidentPointsButKeepsEndsAndPoles) {
  const Curve original = *Curve::make(3, Points{{0, 0}, {0, 0}, {1, 1}, {2, 0}, {2, 0}}, {},
                                      Numbers{0, 0, 0, 0, 1, 2, 2, 2, 2});
  Curve curve = original;
  EXPECT_TRUE(spreadCoincidentPoints(curve, 1e-6));
  // The second call finds nothing left to move, which shows that one pass is enough here.
  EXPECT_FALSE(spreadCoincidentPoints(curve, 1e-6));
  EXPECT_EQ(curve.point(0), original.point(0));
  EXPECT_EQ(curve.point(4), original.point(4));
  EXPECT_LT(gap(curve, original), 2e-6);
  Surface surface = spun();
  // The row at the pole is one point by design and must be left alone.
  EXPECT_FALSE(spreadCoincidentPoints(surface, 1e-6));
}

TEST(Spline, FindsCoincidentPointsWhereSpreadingWouldMoveThem) {
  // Each case moves the point at (i, j) to within a tenth of the tolerance of the one at (k, l).
  const struct {
    int i, j, k, l;
  } cases[] = {{2, 3, 2, 4}, {3, 1, 2, 1}, {3, 6, 3, 7}, {1, 0, 1, 1}};
  EXPECT_FALSE(hasCoincidentPoints(spun(), 1e-6));
  for (const auto& c : cases) {
    Surface surface = spun();
    surface.setPoint(c.i, c.j, surface.point(c.k, c.l) + Vec{1e-7, 0, 0}, surface.weight(c.i, c.j));
    // The search has to run before the spreading, which changes the surface; its answer must
    // foretell whether the spreading moves anything.
    const bool found = hasCoincidentPoints(surface, 1e-6);
    EXPECT_TRUE(found) << c.i << ' ' << c.j;
    EXPECT_EQ(found, spreadCoincidentPoints(surface, 1e-6));
    EXPECT_FALSE(hasCoincidentPoints(surface, 1e-6));
  }
  // A polynomial grid, along u and along v; a collapsed end row is a pole, no fault.
  std::vector<Vec> grid;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) grid.push_back({double(i), double(j), 0});
  }
  const Numbers knots{0, 0, 0, 0.5, 1, 1, 1};
  const Surface flat = *Surface::make(2, 2, 4, 4, grid, {}, knots, knots);
  ASSERT_FALSE(flat.rational());
  EXPECT_FALSE(hasCoincidentPoints(flat, 1e-6));
  for (const auto& c : {std::array{1, 2, 1, 3}, std::array{2, 1, 1, 1}}) {
    Surface surface = flat;
    surface.setPoint(c[0], c[1], surface.point(c[2], c[3]) + Vec{0, 1e-7, 0}, 1);
    EXPECT_TRUE(hasCoincidentPoints(surface, 1e-6)) << c[0] << ' ' << c[1];
  }
  Surface pole = flat;
  for (int j = 0; j < 4; ++j) pole.setPoint(0, j, {0, 0, 0}, 1);
  EXPECT_FALSE(hasCoincidentPoints(pole, 1e-6));

  // A curve: a run anywhere, the ends included, but not a polygon that is one point.
  EXPECT_FALSE(hasCoincidentPoints(twisted(), 1e-6));
  for (const auto& [i, k] : {std::pair{1, 2}, std::pair{0, 1}, std::pair{4, 3}}) {
    Curve curve = twisted();
    curve.setPoint(i, curve.point(k) + Vec{0, 0, 1e-7}, curve.weight(i));
    EXPECT_TRUE(hasCoincidentPoints(curve, 1e-6)) << i;
    EXPECT_TRUE(spreadCoincidentPoints(curve, 1e-6));
    EXPECT_FALSE(hasCoincidentPoints(curve, 1e-6));
  }
  Curve dot = twisted();
  for (int i = 0; i < dot.count(); ++i) dot.setPoint(i, {1, 1, 1}, dot.weight(i));
  EXPECT_FALSE(hasCoincidentPoints(dot, 1e-6));
  EXPECT_FALSE(spreadCoincidentPoints(dot, 1e-6));
}

TEST(Spline, APolynomialNetGivenWeightedMakesWhatItsPointsMake) {
  std::vector<Vec> grid;
  std::vector<Weighted> weighted;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      grid.push_back({double(i), double(j * j), double(i * j)});
      weighted.push_back(Weighted::of(grid.back()));
    }
  }
  // Unclamped along u, so that both are clamped.
  const Numbers u{-1, 0, 0.5, 1, 1.5, 2, 3}, v{0, 0, 0, 1, 1, 1};
  const auto made = Surface::make(2, 2, 4, 3, grid, {}, u, v);
  ASSERT_TRUE(made);
  // Equality here is exact, so both ways must clamp the u knots with the same arithmetic.
  EXPECT_EQ(Surface::makePolynomial(2, 2, 4, 3, weighted, u, v), made);
  // Twelve points would also fill a 3 by 4 net, but three points along u need six knots and u has
  // seven.
  EXPECT_FALSE(Surface::makePolynomial(2, 2, 3, 4, weighted, u, v));
  // In turn: a coordinate too large to square, one that is not a number, and a weight other than
  // the 1 that a polynomial net requires.
  for (const Weighted& wrong :
       {Weighted{1e300, 0, 0, 1}, Weighted{0, std::nan(""), 0, 1}, Weighted{0, 0, 0, 2}}) {
    std::vector<Weighted> faulty = weighted;
    faulty[5] = wrong;
    EXPECT_FALSE(Surface::makePolynomial(2, 2, 4, 3, faulty, u, v));
  }
}

}  // namespace
}  // namespace bspline
