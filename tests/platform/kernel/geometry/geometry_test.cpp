/*
 * Puts sample curves and surfaces through evaluation, inversion, bounding, transformation, fitting
 * and projection, and judges the results by measured distances and not by stored values. Most
 * tests loop over named samples, open a trace scope with the name, and compare one method with an
 * independent one: derivatives with finite differences, nearest feet with dense sampling, lengths
 * with polylines. Infinite ranges are first cut down by finitePart so that fractions from 0 to 1
 * can address them. The projection tests share a helper that measures the image against the curve
 * at equal parameters; others drive the tracer directly to bound its effort on torn nets.
 */
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/projection.h"
#include "kernel/geometry/uv_tracer.h"
#include "samples.h"

using namespace samples;

namespace {

// Works for positions, vectors and parameter pairs alike, since it needs only a difference with
// len(). A tolerance of 0.0 demands exact equality.
#define EXPECT_SAME(a, b, tol) EXPECT_LE(((a) - (b)).len(), tol)

// Kept well away from 0 and 1, so that the finite difference steps stay inside the range.
constexpr std::array kInside{0.13, 0.41, 0.58, 0.87};
// Besides the ends themselves it holds values just beside them, where seams and poles make
// inversion hardest.
constexpr std::array kUpToTheEnds{0.0, 1e-7, 1e-4, 0.13, 0.5, 0.87, 1 - 1e-7, 1.0};

// Pairs each fraction with each, so the work grows with the square: evenFractions(40) means 41 *
// 41 = 1681 visits.
template <class Fractions, class Visit>
void forGrid(const ZEQpar_box& box, const Fractions& fractions, Visit visit) {
  for (double a : fractions) {
    for (double b : fractions) visit(box.interpolate(a, b));
  }
}

// Gives steps + 1 values, with exact 0 and 1 at the ends. Callers often pass a prime such as 997,
// whose inner samples miss simple fractions like 1/2 or 1/4, where knots tend to lie.
std::vector<double> evenFractions(int steps) {
  std::vector<double> fractions;
  for (int i = 0; i <= steps; ++i) fractions.push_back(static_cast<double>(i) / steps);
  return fractions;
}

/// Points scattered round the geometry, the same on every run.
ZEQposition scattered(int i) {
  // The unrelated multipliers keep the three sines from running in step. Before the placement, x
  // and y stay within 9 of zero and z between -5 and 13.
  return ZEQposition(9 * std::sin(i * 1.3), 9 * std::sin(i * 2.9 + 1),
                     4 + 9 * std::sin(i * 0.7 + 2)) *
         generalPosition();
}

TEST(Curves, DerivativesAgreeWithFiniteDifferences) {
  constexpr double h = 1e-5;
  for (const auto& [name, c] : curves()) {
    SCOPED_TRACE(name);
    for (double f : kInside) {
      const double t = finitePart(c->param_range()).interpolate(f);
      // evaluate returns the position and fills the array from the first derivative on, so at[0]
      // is the first and at[2] the third.
      std::array<ZEQvector, 3> at, before, after;
      c->evaluate(t, at);
      const ZEQvector chord = c->evaluate(t + h, after) - c->evaluate(t - h, before);
      EXPECT_SAME(at[0], chord / (2 * h), 1e-6);
      // Each higher derivative is checked against the change in the one below it, so an error in
      // one order is not hidden by the others.
      for (int i : {1, 2}) EXPECT_SAME(at[i], (after[i - 1] - before[i - 1]) / (2 * h), 1e-5);
    }
  }
}

TEST(Curves, InversionFindsTheNearestPoint) {
  for (const auto& [name, c] : curves()) {
    SCOPED_TRACE(name);
    const ZEQinterval range = finitePart(c->param_range());
    for (double f : kUpToTheEnds) {
      const ZEQposition p = c->eval_position(range.interpolate(f));
      // Positions are compared, not parameters, because a closed curve has the same point at both
      // ends of its range and either answer is right.
      EXPECT_SAME(c->eval_position(c->param(p)), p, 1e-8);
      // The mirrored fraction puts the guess far from the answer, for instance at 0.87 for a point
      // at 0.13; the search must still reach the point.
      EXPECT_SAME(c->eval_position(c->param(p, range.interpolate(1 - f))), p, 1e-8);
      // With a close guess the parameter itself must come back. At f = 1 the guess lies 0.01
      // beyond the end, which on a closed curve is past the seam, and the end is still expected.
      EXPECT_NEAR(c->param(p, range.interpolate(f) + 0.01), range.interpolate(f), 1e-8);
    }
    const ZEQinterval part(range.interpolate(0.2), range.interpolate(0.7));
    for (int i = 0; i < 40; ++i) {
      const ZEQposition p = scattered(i);
      const curve_foot anywhere = c->point_perp(p), within = c->closest_point(p, part);
      // The foot on a part may be one of its ends, so the limit is checked apart from the
      // distance.
      EXPECT_TRUE(part.contains(within.param, 1e-12));
      for (double f : evenFractions(100)) {
        // No sample may be nearer than the foot found; 1e-9 only allows for rounding. A search
        // stuck in a local minimum fails here.
        ASSERT_LE(distance(p, anywhere.position),
                  distance(p, c->eval_position(range.interpolate(f))) + 1e-9);
        ASSERT_LE(distance(p, within.position),
                  distance(p, c->eval_position(part.interpolate(f))) + 1e-9);
      }
    }
  }
}

TEST(Curves, AWideArcIsInvertedFromNearItsCentre) {
  // Seen from here the distance is all but constant along the arc.
  const ellipse wide({}, kZ, 1e4 * kX);
  const intcurve arc(bs3_curve_make_ell(wide, 0, 2 * kPi, ZEQresfit));
  // Each query is 1 from the centre of a circle of radius 1e4, so the distances to the arc run
  // only from 9999 to 10001, yet the foot must lie in the query's own direction.
  for (const double angle : {0.3, 2.0, 4.1}) {
    const ZEQvector towards(std::cos(angle), std::sin(angle), 0);
    const curve_foot foot = arc.closest_point(ZEQposition() + towards, arc.param_range());
    EXPECT_SAME(foot.position, ZEQposition() + 1e4 * towards, ZEQresfit);
  }
}

TEST(Curves, AQueryWithinAReachGivesTheNearestFootOrNone) {
  for (const auto& [name, c] : curves()) {
    SCOPED_TRACE(name);
    const ZEQinterval range = finitePart(c->param_range());
    const ZEQinterval part(range.interpolate(0.2), range.interpolate(0.7));
    for (int i = 0; i < 40; ++i) {
      const ZEQposition p = scattered(i);
      const curve_foot nearest = c->closest_point(p, part);
      // The gap must be above zero. Were it zero, both reaches below would be zero, and the same
      // query would have to succeed and fail.
      const double gap = distance(p, nearest.position);
      const std::optional<curve_foot> inReach = c->closest_point_within(p, part, 1.01 * gap);
      ASSERT_TRUE(inReach);
      // Exact equality is meant: limiting the reach may only reject a foot, not change it.
      EXPECT_EQ(inReach->param, nearest.param);
      EXPECT_SAME(inReach->position, nearest.position, 0.0);
      EXPECT_FALSE(c->closest_point_within(p, part, 0.99 * gap));
    }
  }

  // From its centre every piece of a wide circle is as near as any other.
  const intcurve wide(bs3_curve_make_ell(ellipse({}, kZ, 1e6 * kX), 0, 2 * kPi, ZEQresfit));
  // Every point of the circle is 1e6 away, far over the reach of 1e3, so the answer is none
  // although no piece is nearer than another.
  EXPECT_FALSE(wide.closest_point_within(ZEQposition(), wide.param_range(), 1e3));
  // Half a unit inside the circle and 0.2 above it: the gap to (0, 1e6, 0) is sqrt(0.25 + 0.04),
  // about 0.54, and so within the reach of 1.
  const ZEQposition beside(0, 1e6 - 0.5, 0.2);
  const std::optional<curve_foot> foot = wide.closest_point_within(beside, wide.param_range(), 1);
  ASSERT_TRUE(foot);
  EXPECT_EQ(foot->param, wide.closest_point(beside, wide.param_range()).param);
  EXPECT_SAME(foot->position, ZEQposition(0, 1e6, 0), ZEQresfit);
}

TEST(Curves, AnEllipseSplineKeepsToTheEllipseAtEqualParametersOrIsNotMade) {
  for (const double radius : {1e3, 1e6, 2147483648.0}) {
    SCOPED_TRACE(radius);
    const ellipse circle(ZEQposition(0, 0, 0), kZ, radius * kX);
    double achieved = 0;
    const bs3_curve_ptr bs(bs3_curve_make_ell(circle, 0, 2 * kPi, ZEQresabs, &achieved));
    // Of the three radii only 2147483648 is above this bound. Neighbouring doubles of that size
    // are about 5e-7 apart, and the maker must return nothing instead of a poor fit.
    if (radius > 1e7) {
      EXPECT_FALSE(bs);
      continue;
    }
    ASSERT_TRUE(bs);
    EXPECT_LE(achieved, ZEQresfit);
    for (double f : evenFractions(997)) {
      const double t = 2 * kPi * f;
      // Compares points at the same parameter, which is stricter than being near the ellipse, and
      // holds the spline to the error it reported itself.
      ASSERT_LE(distance(bs3_curve_position(t, bs.get()), circle.eval_position(t)), achieved);
    }
  }
}

TEST(Curves, NegationTransformsBoundsLengthsAndBSplinesAgreeWithThePoints) {
  for (const auto& [name, c] : curves()) {
    SCOPED_TRACE(name);
    const ZEQinterval whole = finitePart(c->param_range());
    // On a periodic curve the range runs on to 1.2 and so crosses the seam; elsewhere it stops at
    // 0.9, inside the curve.
    const ZEQinterval range(whole.interpolate(0.3), whole.interpolate(c->periodic() ? 1.2 : 0.9));
    const auto changed = c->subset(range);
    changed->negate() *= scaledMirror();
    // Negation swaps and negates the ends: a range from 1 to 4 becomes -4 to -1. Hence the point
    // once at t is looked up at -t below.
    EXPECT_EQ(changed->param_range(), -range);
    EXPECT_FALSE(*changed == *c);
    EXPECT_TRUE(*c->make_copy() == *c);

    const intcurve fitted(bs3_curve_make_cur(*c, range.start_pt(), range.end_pt(), 1e-5));
    double polyline = 0;
    // Starts at the first sample, so the first step of the loop adds zero length.
    ZEQposition previous = c->eval_position(range.start_pt());
    for (double f : evenFractions(997)) {
      const double t = range.interpolate(f);
      const ZEQposition p = c->eval_position(t);
      ASSERT_LE(distance(changed->eval_position(-t), p * scaledMirror()), 1e-10);
      ASSERT_LE(distance(fitted.eval_position(t), p), 1e-5);
      // std::exchange hands over the old point and stores the new one in one step, so each chord
      // joins neighbouring samples.
      polyline += distance(std::exchange(previous, p), p);
    }
    for (double f : evenFractions(50))
      ASSERT_TRUE(c->bound(range).contains(c->eval_position(range.interpolate(f)), 1e-12));
    // The sum of the chords falls slightly short of the true length, so the tolerance is relative
    // to it.
    EXPECT_NEAR(c->length(range.start_pt(), range.end_pt()), polyline, 1e-4 * polyline);
  }
}

TEST(Curves, APeriodicCurveMeasuresManyTurnsAsWholeTurnsAndARest) {
  const ellipse oval({1, 2, 3}, kZ, 3 * kX, 0.4);
  // One turn and a quarter, by a fine polyline.
  const ZEQinterval some(-1, 2 * kPi + kPi / 2 - 1);
  double polyline = 0;
  ZEQposition previous = oval.eval_position(some.start_pt());
  for (double f : evenFractions(20000)) {
    const ZEQposition p = oval.eval_position(some.interpolate(f));
    polyline += distance(std::exchange(previous, p), p);
  }
  const double turn = oval.length(0, 2 * kPi);
  EXPECT_NEAR(oval.length(some.start_pt(), some.end_pt()), polyline, 1e-6 * polyline);
  // Swapped limits give the length with its sign reversed.
  EXPECT_NEAR(oval.length(some.end_pt(), some.start_pt()), -polyline, 1e-6 * polyline);
  // The start of -1 drops out over whole turns, leaving a thousand times the length of one.
  EXPECT_NEAR(oval.length(-1, 1000 * 2 * kPi - 1), 1000 * turn, 1e-9 * 1000 * turn);
  // A range far beyond what its numbers can place on the curve still has a length.
  EXPECT_NEAR(oval.length(-1e300, 1e300), 2e300 / (2 * kPi) * turn, 1e-9 * 2e300);
}

TEST(Curves, SplitOpensAPeriodicCurveAndThenCutsIt) {
  ellipse circle({}, kZ, kX);
  // The first split only moves the seam to 1: the circle stays closed but now has ends, at 1 and 1
  // + 2 * pi.
  ASSERT_TRUE(circle.split(1));
  EXPECT_FALSE(circle.periodic());
  EXPECT_TRUE(circle.closed());
  // The piece before the cut is returned and the circle itself keeps the rest.
  EXPECT_EQ(circle.split(4)->param_range(), ZEQinterval(1, 4));
  EXPECT_EQ(circle.param_range(), ZEQinterval(4, 1 + 2 * kPi));
  // Angle 0 lies outside the remaining range from 4 to about 7.28, so the same point must be
  // reported one turn on.
  EXPECT_NEAR(circle.param({1, 0, 0}), 2 * kPi, 1e-12);
  // The curve now starts at 4, so there is nothing to cut off in front of it.
  EXPECT_FALSE(circle.split(4));
  EXPECT_TRUE(vaseProfile().subset({5, 6})->undefined());
}

TEST(Curves, OnlyTrueBreaksAreDiscontinuitiesAndTheyFollowTheParameter) {
  const ZEQvector x = kX, y = kY;
  // Each node gives a parameter, a point and the derivatives on arriving and on leaving. Node 2
  // arrives along x and leaves along y, a break in direction.
  const space_node nodes[] = {{0, {0, 0, 0}, x, x},
                              {1, {1, 0, 0}, x, x},
                              {2, {2, 0, 0}, x, y},
                              {3, {2, 1, 0}, y, y},
                              {4, {3, 2, 0}, x, x}};
  intcurve kinked(make_hermite_bs3(nodes));
  // Node 1 joins two straight pieces of equal speed, so it is a node but no break.
  EXPECT_EQ(kinked.discontinuities(1), std::vector<double>{2});
  // At 3 the tangent is y on both sides, but the second derivative jumps: zero on the straight
  // piece before, 6 * (1, 1) - 4 * (0, 1) - 2 * (1, 0) = (4, 2) after.
  EXPECT_EQ(kinked.discontinuities(2), std::vector<double>{3});

  const spline spun(std::make_shared<rot_spl_sur>(kinked, ZEQposition(-1, 0, 0), kY));
  // The surface takes its u from the profile, so the kink at 2 reappears as a first-order break in
  // direction 0.
  EXPECT_EQ(spun.discontinuous_at(0, 2), 1);
  // At a break the side has to be named: below in u gives x, the derivative on arrival.
  EXPECT_SAME(spun.evaluate({2, 0}, 1, evaluate_surface_below_above).du, x, 1e-12);

  kinked.negate();
  EXPECT_EQ(kinked.all_discontinuities(3), (std::vector<double>{-3, -2}));
  // Below -2 is the side that was above 2, where the curve ran along y; the reversal turns that
  // into -y.
  EXPECT_SAME(kinked.eval_deriv(-2, evaluate_curve_below), -y, 1e-12);
  // The limit leaves -3 outside and makes -2 an end, and an end is no discontinuity.
  kinked.limit({-2, 0});
  EXPECT_TRUE(kinked.all_discontinuities(3).empty());
}

TEST(Surfaces, DerivativesAndNormalsAgreeWithFiniteDifferences) {
  constexpr double h = 1e-6;
  for (const auto& [name, s] : surfaces()) {
    SCOPED_TRACE(name);
    forGrid(finitePart(*s), kInside, [&, &s = s](const ZEQpar_pos& uv) {
      const surface_point at = s->eval(uv);
      const surface_point u0 = s->eval({uv.u - h, uv.v}), u1 = s->eval({uv.u + h, uv.v});
      const surface_point v0 = s->eval({uv.u, uv.v - h}), v1 = s->eval({uv.u, uv.v + h});
      // First derivatives are checked against positions, and the second ones below against the
      // first, all by central differences.
      EXPECT_SAME(at.du, (u1.position - u0.position) / (2 * h), 1e-6);
      EXPECT_SAME(at.dv, (v1.position - v0.position) / (2 * h), 1e-6);
      EXPECT_SAME(at.duu, (u1.du - u0.du) / (2 * h), 1e-6);
      EXPECT_SAME(at.duv, (v1.du - v0.du) / (2 * h), 1e-6);
      EXPECT_SAME(at.dvv, (v1.dv - v0.dv) / (2 * h), 1e-6);
      // On a left-handed surface the normal points against cross(du, dv), hence the change of
      // sign.
      EXPECT_SAME(s->eval_normal(uv),
                  normalise(cross(at.du, at.dv)) * (s->left_handed_uv() ? -1 : 1), 1e-9);
    });
  }
}

TEST(Surfaces, InversionGivesBackThePointAtSeamsAndPolesToo) {
  for (const auto& [name, s] : surfaces()) {
    SCOPED_TRACE(name);
    const ZEQpar_box box = finitePart(*s);
    forGrid(box, kUpToTheEnds, [&, &s = s](const ZEQpar_pos& uv) {
      SCOPED_TRACE(testing::Message() << uv.u << ", " << uv.v);
      const ZEQposition p = s->eval_position(uv);
      // At a pole or a seam several parameter pairs give one point, so the round trip is judged in
      // space.
      EXPECT_SAME(s->eval_position(s->param(p)), p, 1e-8);
      // One guess is close and two are generally far, a corner and the middle; the corner may
      // itself lie on a pole or a seam.
      for (const ZEQpar_pos guess : {uv + ZEQpar_vec(0.02, -0.02), box.low(), box.mid()}) {
        EXPECT_SAME(s->eval_position(s->param(p, guess)), p, 1e-8);
      }
    });
  }
}

TEST(Surfaces, InversionOfAFarPointBeatsEverySample) {
  for (const auto& [name, s] : surfaces()) {
    SCOPED_TRACE(name);
    std::vector<ZEQposition> points;
    forGrid(finitePart(*s), evenFractions(40),
            [&, &s = s](const ZEQpar_pos& uv) { points.push_back(s->eval_position(uv)); });
    for (int i = 0; i < 60; ++i) {
      const ZEQposition p = scattered(i);
      const surface_foot foot = s->point_perp(p);
      // The foot's parameters and position are returned together and must describe the same point.
      EXPECT_SAME(s->eval_position(foot.param), foot.position, 1e-8);
      EXPECT_TRUE(s->param_range().contains(foot.param, 1e-12));
      for (const ZEQposition& other : points)
        ASSERT_LE(distance(p, foot.position), distance(p, other) + 1e-7) << i;
    }
  }
}

TEST(Surfaces, NegationAndMirrorsKeepTheParametersAndCarryTheNormal) {
  for (const auto& [name, s] : surfaces()) {
    SCOPED_TRACE(name);
    const auto negated = s->make_copy(), mirrored = s->make_copy();
    // Equality is tested before the change and again after it, which also shows that the copy does
    // not share its sense with the sample.
    EXPECT_TRUE(*negated == *s);
    negated->negate();
    *mirrored *= scaledMirror();
    EXPECT_FALSE(*negated == *s);
    EXPECT_NE(negated->left_handed_uv(), s->left_handed_uv());
    // A mirror reverses cross(du, dv) against the carried normal, so handedness flips although the
    // parameters stay put.
    EXPECT_NE(mirrored->left_handed_uv(), s->left_handed_uv());
    forGrid(finitePart(*s), kInside, [&, &s = s](const ZEQpar_pos& uv) {
      EXPECT_SAME(negated->eval_position(uv), s->eval_position(uv), 1e-10);
      EXPECT_SAME(negated->eval_normal(uv), -s->eval_normal(uv), 1e-10);
      EXPECT_SAME(mirrored->eval_position(uv), s->eval_position(uv) * scaledMirror(), 1e-10);
      EXPECT_SAME(mirrored->eval_normal(uv), s->eval_normal(uv) * scaledMirror(), 1e-10);
    });
  }
}

TEST(Surfaces, BoundsParameterLinesAndPolesAgreeWithThePoints) {
  for (const auto& [name, s] : surfaces()) {
    SCOPED_TRACE(name);
    const ZEQpar_box whole = finitePart(*s),
                     part(whole.interpolate(0.1, 0.3), whole.interpolate(0.6, 0.95));
    const ZEQbox bound = s->bound(part);
    forGrid(part, evenFractions(23), [&, &s = s](const ZEQpar_pos& uv) {
      ASSERT_TRUE(bound.contains(s->eval_position(uv), 1e-12));
    });
    forGrid(whole, kInside, [&, &s = s](const ZEQpar_pos& uv) {
      // u_param_line takes the fixed v and runs in u; v_param_line does the reverse.
      EXPECT_SAME(s->u_param_line(uv.v)->eval_position(uv.u), s->eval_position(uv), 1e-10);
      EXPECT_SAME(s->v_param_line(uv.u)->eval_position(uv.v), s->eval_position(uv), 1e-10);
    });
    for (const surface_singularity& pole : s->singularities()) {
      // At a pole all values of v share one point, so the 1 is arbitrary.
      const ZEQpar_pos at(pole.value, 1);
      EXPECT_SAME(s->eval_position(at), pole.position, 1e-8);
      // The line along v shrinks to a point at the pole, so no curve is handed out.
      EXPECT_FALSE(s->v_param_line(pole.value));
      // One of the partial derivatives vanishes at the pole, so the normal there is checked
      // against one a hundred-thousandth of the way towards the middle.
      EXPECT_SAME(s->eval_normal(at),
                  s->eval_normal({pole.value + 1e-5 * (whole.mid().u - pole.value), 1}), 1e-3);
    }
  }
  EXPECT_TRUE(asNet(vase()).singular_u(0));
  EXPECT_TRUE(asNet(vase()).periodic_v());
}

TEST(Surfaces, AConeWidensAlongItsAxisWhenSineAndCosineAgree) {
  // With sine 0.6 and cosine 0.8 the radius changes by 0.75 per unit of height, so from radius 3
  // at z = 0 it reaches zero 4 below.
  cone c({}, kZ, 3 * kX, 1, 0.6, 0.8);
  EXPECT_SAME(c.get_apex(), ZEQposition(0, 0, -4), 1e-12);
  EXPECT_SAME(c.point_normal({3, 0, 0}), ZEQvector(0.8, 0, -0.6), 1e-12);
  EXPECT_SAME(c.negate().get_apex(), ZEQposition(0, 0, -4), 1e-12);
}

TEST(Surfaces, ALimitedSplineKeepsItsFeetWithinALimitThatCrossesTheSeam) {
  spline s = vase();
  s.limit_v({-1, 0.5});
  EXPECT_FALSE(s.periodic_v());
  // The same point also has a parameter one period higher; the one inside the limit must be
  // chosen.
  EXPECT_NEAR(s.param(vase().eval_position({2, -0.5})).v, -0.5, 1e-9);
  // A v of 0.9 is outside the limit, so the foot stops at the nearer end, 0.5.
  EXPECT_NEAR(s.param(vase().eval_position({2, 0.9})).v, 0.5, 1e-9);
}

TEST(Surfaces, TheBSplineFormIsFittedOnceForAllCopiesAndThreads) {
  const spline original(std::make_shared<off_spl_sur>(extrusion(), 0.2));
  std::array<bs3_surface, 4> forms{};
  {
    // A jthread joins when destroyed, so the end of this block guarantees that the forms are
    // written before they are read.
    std::vector<std::jthread> threads;
    for (bs3_surface& form : forms) {
      // Each thread owns its copy and writes its own element; what they can contend for is the
      // fitted form that the copies share.
      threads.emplace_back([&form, copy = original] {
        copy.param({1, 2, 3});
        form = copy.sur();
      });
    }
  }
  // Compares pointers, not shapes: one fit has to serve the copies and the original.
  for (bs3_surface form : forms) EXPECT_EQ(form, original.sur());

  const spline refitted(bs3_surface_copy(original.sur(2e-4)));
  // Checks the reported tolerance first, then measures the same bound on points that equal
  // parameters give.
  EXPECT_LE(original.fitol(), 2e-4);
  forGrid(original.param_range(), evenFractions(37), [&](const ZEQpar_pos& uv) {
    ASSERT_LE(distance(refitted.eval_position(uv), original.eval_position(uv)), 2e-4);
  });
}

TEST(Surfaces, MakeSurCoversTheRegionAndFollowsTheNormal) {
  for (const auto& [name, s] : surfaces()) {
    if (name.starts_with("offset")) continue;
    SCOPED_TRACE(name);
    const ZEQpar_box whole = finitePart(*s),
                     part(whole.interpolate(0.3, 0.2), whole.interpolate(0.7, 0.6));
    const spline made(bs3_surface_make_sur(*s, s->bound(part), 1.0));
    ASSERT_FALSE(made.undefined());
    forGrid(part, kInside, [&, &s = s](const ZEQpar_pos& uv) {
      // The made surface need not share the sample's parameters, so point and normal are looked up
      // by position. A dot product above 0.99 keeps the normals within about 8 degrees.
      EXPECT_TRUE(made.test_point(s->eval_position(uv), {}, ZEQresfit));
      EXPECT_GT(dot(made.point_normal(s->eval_position(uv)), s->eval_normal(uv)), 0.99);
    });
  }
}

/// Projects, and checks that the image follows the curve all along.
pcurve checkedProjection(const curve& c, const ZEQinterval& range, const surface& s,
                         double slack = 0) {
  // The returned pcurve must follow the curve at equal parameters, not merely trace the same path.
  const pcurve projected = project_curve(c, range, s);
  EXPECT_FALSE(projected.undefined());
  // EXPECT does not leave the function and ASSERT needs a void one, so the return keeps an
  // undefined pcurve from being sampled.
  if (projected.undefined()) return projected;
  double worst = 0;
  for (double f : evenFractions(1009)) {
    const double t = range.interpolate(f);
    worst =
        std::max(worst, distance(s.eval_position(projected.eval_position(t)), c.eval_position(t)));
  }
  EXPECT_LE(worst, ZEQresfit + slack);
  return projected;
}

TEST(Projection, FollowsASlantingCurveOverTheSeamOfEverySurface) {
  for (const auto& [name, s] : surfaces()) {
    SCOPED_TRACE(name);
    const ZEQpar_box box = finitePart(*s);
    // In a periodic direction the path goes beyond 1: u from 0.2 to 1.4 passes one seam, v from
    // 0.6 to 2.3 passes two.
    const ZEQpar_pos from = box.interpolate(0.2, 0.6),
                     to = box.interpolate(s->periodic_u() ? 1.4 : 0.8, s->periodic_v() ? 2.3 : 0.1);
    const ZEQpar_vec push = (to - from) * 0.3;
    const uv_node path[] = {{1, from, push, push}, {3, to, push, {push.du, 2 * push.dv}}};
    const pcurve projected = checkedProjection(intcurve(*s, make_hermite_bs2(path)), {1, 3}, *s);
    // The image may start a whole period away, so only the difference counts. It also shows that
    // the path was not folded back at a seam.
    EXPECT_SAME(projected.eval_position(3) - projected.eval_position(1), to - from, 1e-6);
  }
}

TEST(Projection, MakesParameterLinesExactlyUpToThePoles) {
  for (const auto& [name, s] : surfaces()) {
    SCOPED_TRACE(name);
    const ZEQpar_box box = finitePart(*s);
    // d is the direction the line runs in and 1 - d the one held fixed.
    for (int d : {0, 1}) {
      const double at = box.range(1 - d).interpolate(0.37);
      const pcurve projected = checkedProjection(*s->param_line(d, at), box.range(d), *s);
      EXPECT_EQ(projected.spans(box.range(d)).size(), 2u) << d;
      // If the line starts at a pole, its fixed parameter cannot be read from that point and must
      // come from the rest of the line.
      EXPECT_NEAR(projected.eval_position(box.range(d).start_pt())[1 - d], at, 1e-6);
    }
  }
}

TEST(Projection, EndsAtPassesThroughAndSkirtsAPole) {
  const sphere ball({}, 5);
  const spline net = asNet(ball);
  for (const surface* s : {static_cast<const surface*>(&ball), static_cast<const surface*>(&net)}) {
    // The circles lie on the true sphere, which the net matches only approximately, so the net is
    // allowed one more ZEQresfit.
    const double slack = s == &net ? ZEQresfit : 0;
    for (double lean : {0.0, 0.6}) {
      for (double miss : {0.0, 1e-5, 1e-3, 0.05}) {
        SCOPED_TRACE(testing::Message() << s->type_name() << ' ' << lean << ' ' << miss);
        // A circle of the sphere that comes nearest to the pole at t = 0.
        ellipse circle(
            ZEQposition(5 * std::sin(lean) * ZEQvector(std::cos(lean), 0, std::sin(lean))),
            {std::cos(lean), 0, std::sin(lean)},
            5 * std::cos(lean) * ZEQvector(-std::sin(lean), 0, std::cos(lean)));
        // Turning by miss / 5 shifts the circle along the sphere by an arc of length miss, as the
        // radius is 5. The turn about z keeps that gap and only changes the heading.
        circle *= rotate_transf(miss / 5, kY) * rotate_transf(2.5, kZ);
        // In turn the ranges end at the nearest point, start from it, run through it, and go once
        // round.
        for (const ZEQinterval range : {ZEQinterval(-1, 0), {0, 2}, {-1, 1.5}, {-2, 2 * kPi - 2}}) {
          checkedProjection(circle, range, *s, slack);
        }
      }
    }
  }
}

TEST(Projection, FollowsACurveThatLiesOffTheSurfaceAndTakesThePeriodAskedFor) {
  const spline s = asNet(vase());
  // The cast relies on a v line of this surface being an ellipse and is not checked. The copy is
  // taken before the temporaries behind the reference end.
  ellipse lifted = static_cast<const ellipse&>(*vase().v_param_line(2));
  // The shift is about 0.022 long, so the slack of 0.03 below covers it.
  lifted *= translate_transf({0.02, 0, 0.01});
  checkedProjection(lifted, {-1, 4}, s, 0.03);
  // The hint v = 13 is nearest to the turn that starts at 4 * pi, about 12.57, so the image must
  // start there and not at 0.
  EXPECT_NEAR(project_curve(lifted, {0, 1}, s, ZEQresfit, ZEQpar_pos(2, 13)).eval_position(0).v,
              4 * kPi, 0.01);
  EXPECT_TRUE(project_curve(lifted, ZEQinterval::unbounded(), s).undefined());
}

/// A flat quadratic net over [0, 4]², with the point at `peak` raised to `height`.
spline flatNet(double height = 0, std::array<int, 2> peak = {2, 1}) {
  // Degree 2 with 5 points needs 5 + 2 + 1 = 8 knots; the points below are listed with j running
  // fastest.
  const double knots[] = {0, 0, 0, 1, 2, 3, 3, 3};
  std::vector<ZEQposition> points;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j)
      points.emplace_back(i, j, i == peak[0] && j == peak[1] ? height : 0);
  }
  return spline(bs3_surface_from_ctrlpts({2, 5, knots}, {2, 5, knots}, points, {}));
}

TEST(Surfaces, ASplineTellsAfreshWhetherItClosesOnceItsNetIsChangedInPlace) {
  const spline net = flatNet();
  EXPECT_FALSE(net.closed(0));
  bspline::Surface& points = net.sur()->get_sur();
  // Laying the last row on the first closes the net in u only.
  for (int j = 0; j < 5; ++j) points.setPoint(4, j, points.point(0, j), 1);
  // The question was already answered once above; this call announces the direct edit, so that the
  // answer is worked out again.
  net.change_event();
  EXPECT_TRUE(net.closed(0));
  EXPECT_FALSE(net.closed(1));
}

TEST(Projection, GivesUpSoonOnACurveWhoseFeetNeverSettle) {
  // One point pulled out by far more than the net's size: on the spike, rounding alone moves the
  // feet of a curve of the surface by more than the tolerance at every step.
  const spline spike = flatNet(1e15);
  const std::unique_ptr<curve> across = spike.param_line(0, 1.3);
  uv_tracer tracer(*across, {0.2, 2.8}, spike, ZEQresfit);
  EXPECT_FALSE(tracer.trace({}));
  // Failing is not enough: the node count bounds the work spent before giving up.
  EXPECT_LT(tracer.nodes().size(), 1000u);
}

TEST(Projection, RefusesACurveFarOffTheSurface) {
  const spline flat = flatNet();
  for (const auto& [height, made] : {std::pair{0.5, true}, {50.0, false}}) {
    // The line stays over the inside of the net, so its height alone decides the outcome.
    const straight above({0.5, 1.5, height}, {1, 1, 0});
    EXPECT_EQ(!project_curve(above, {0, 2}, flat, ZEQresfit).undefined(), made) << height;
  }
}

/// A flat net of degree 12 by 2 over x from 0 to 12 and y from 0 to 10, as a lofted side has,
/// with one of its middle points raised to `height`.
spline raisedNet(double height) {
  constexpr int kDegreeU = 12, kDegreeV = 2;
  // One more than the degree of zeros, then as many ones, makes a single Bezier span each way.
  std::vector<double> knotsU(kDegreeU + 1, 0.0), knotsV(kDegreeV + 1, 0.0);
  knotsU.resize(2 * kDegreeU + 2, 1.0);
  knotsV.resize(2 * kDegreeV + 2, 1.0);
  std::vector<ZEQposition> points;
  for (int i = 0; i <= kDegreeU; ++i) {
    for (int j = 0; j <= kDegreeV; ++j) points.emplace_back(i, 5 * j, 0);
  }
  // With three points to a row, index 8 * 3 + 1 = 25 is the point at x = 8, y = 5. The edge row y
  // = 0 stays flat.
  points[8 * (kDegreeV + 1) + 1].z = height;
  return spline(bs3_surface_from_ctrlpts({kDegreeU, kDegreeU + 1, knotsU},
                                         {kDegreeV, kDegreeV + 1, knotsV}, points, {}));
}

TEST(Projection, GivesUpSoonOnASurfaceThatAWildControlPointHasTorn) {
  // Raised to 1e15, the net climbs steeply from its edge y = 0, and the feet of a line beside
  // that edge race over it in steps far shorter than the line's.
  const straight besideTheEdge({0, 0.01, 0}, kX);
  const ZEQinterval range(0, 12);
  const spline flat = raisedNet(0);
  // The same line on the unraised net serves as a control: it must trace, and linearly, so the
  // failure below is due to the raised point.
  uv_tracer sound(besideTheEdge, range, flat, ZEQresfit);
  EXPECT_TRUE(sound.trace({}));
  EXPECT_TRUE(sound.linear());

  const spline torn = raisedNet(1e15);
  uv_tracer tracer(besideTheEdge, range, torn, ZEQresfit);
  EXPECT_FALSE(tracer.trace({}));
  EXPECT_LT(tracer.nodes().size(), 2000u);
  EXPECT_TRUE(project_curve(besideTheEdge, range, torn).undefined());
}

TEST(Pcurves, ReversalAndOffsetSurviveSplittingAndBaking) {
  pcurve line(make_uv_line({0, 0}, {4, 2}, {1, 3}), 0, plane({}, kZ));
  // The line moves by (2, 1) per unit. After reversal -3 stands for the old 3, so the point there
  // is (4, 2) + (10, 0) = (14, 2).
  line.negate() += {10, 0};
  EXPECT_EQ(line.param_range(), ZEQinterval(-3, -1));
  EXPECT_SAME(line.eval_deriv(-2), ZEQpar_vec(-2, -1), 1e-12);
  EXPECT_SAME(pcurve(line.make_bs2(), 0, line.surf()).eval_position(-3), ZEQpar_pos(14, 2), 1e-12);

  const std::optional<pcurve> start = line.split(-2.5);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->param_range(), ZEQinterval(-3, -2.5));
  // The split leaves -2.5 to -1. At -2.5 the old parameter is 2.5, giving (3, 1.5), and the offset
  // makes it (13, 1.5).
  EXPECT_SAME(line.bound().high(), ZEQpar_pos(13, 1.5), 1e-12);
  // The new 1 stands for the old end -1, which is the original start (0, 0) plus the offset.
  line.reparam({0, 1});
  EXPECT_SAME(line.eval_position(1), ZEQpar_pos(10, 0), 1e-12);
}

TEST(Pcurves, OneTakenFromAnIntcurveRunsWithItOrAgainstIt) {
  const plane flat({}, kZ, kX);
  intcurve c(bs3_curve_make_str(straight({}, kX), 1, 3), 0, &flat, nullptr,
             make_uv_line({1, 0}, {3, 0}, {1, 3}));
  c.negate();
  EXPECT_SAME(flat.eval_position(pcurve(c, 1).eval_position(-2.5)), c.eval_position(-2.5), 1e-12);
  // Taken with -1 the pcurve runs against the curve, so its 2.5 belongs to the curve's -2.5.
  EXPECT_SAME(flat.eval_position(pcurve(c, -1).eval_position(2.5)), c.eval_position(-2.5), 1e-12);
  // The second surface was given as null, so there is no second pcurve to take.
  EXPECT_TRUE(pcurve(c, 2).undefined());
}

TEST(CurveInterp, RefinesUntilTheFitIsWithinTolerance) {
  struct Refit : curve_interp {
    const ellipse source{{}, kZ, 40 * kX, 0.3};
    // source is initialised after the base but before this body, so the body may use it. The ten
    // points include both 0 and 2 * pi, the same place, as a periodic fit needs.
    Refit() : curve_interp(1e-5) {
      for (double f : evenFractions(9))
        points.push_back(
            {2 * kPi * f, source.eval_position(2 * kPi * f), source.eval_deriv(2 * kPi * f)});
      periodic = true;
    }
    void true_point(fit_point& point) const override {
      // Moves a trial point to its foot on the ellipse, with the point's own parameter as the
      // guess, and takes the tangent there.
      const curve_foot foot = source.point_perp(point.position, point.param);
      point.position = foot.position;
      point.direction = source.eval_direction(foot.param);
    }
  } refit;
  refit.fit();
  const intcurve fitted(refit.obj_bs());
  EXPECT_TRUE(fitted.periodic());
  for (double f : evenFractions(997))
    ASSERT_TRUE(refit.source.test_point(fitted.eval_position(2 * kPi * f), {}, 1e-5));
}

}  // namespace
