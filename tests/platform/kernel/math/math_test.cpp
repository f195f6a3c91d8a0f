/*
 * Checks unit vectors, transforms and intervals on small cases whose answers can be worked out by
 * hand. The tests share no state.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "kernel/math/transf.h"

TEST(UnitVector, KeepsTheDirectionOfAVectorTooLongToSquareAndLeavesZeroAlone) {
  // Squaring 1e308 or 3e200 overflows a double, so a plain root of summed squares would be
  // infinite.
  const std::pair<ZEQvector, ZEQvector> cases[] = {
      {{0, 0, 1e308}, {0, 0, 1}},
      {{3e200, -4e200, 0}, {0.6, -0.8, 0}},
      {{3, 4, 0}, {0.6, 0.8, 0}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& [given, unit] : cases) {
    EXPECT_TRUE(same_vector(ZEQunit_vector(given), unit, 1e-15)) << given.x << ' ' << given.y;
  }
}

TEST(Transform, TurnsThenScalesThenMoves) {
  const ZEQtransf t = rotate_transf(std::numbers::pi / 2, {0, 0, 1}) * scale_transf(2) *
                      translate_transf({1, 2, 3});
  // (1, 0, 0) turns to (0, 1, 0), doubles to (0, 2, 0), then moves to (1, 4, 3).
  EXPECT_TRUE(same_point(ZEQposition(1, 0, 0) * t, {1, 4, 3}, 1e-14));
  EXPECT_TRUE(same_point(ZEQposition(1, 4, 3) * t.inverse(), {1, 0, 0}, 1e-14));
  // A direction takes only the turn, neither scale nor move.
  EXPECT_TRUE(same_vector(ZEQunit_vector(1, 0, 0) * t, {0, 1, 0}, 1e-14));
}

TEST(Transform, FindsItsNatureFromTheMatrix) {
  // The matrix's own factor 3 multiplies the given scale 2, making 6.
  const ZEQtransf mirror = restore_transf({{-3, 0, 0}, {0, 3, 0}, {0, 0, 3}}, {}, 2);
  EXPECT_TRUE(mirror.reflect());
  EXPECT_FALSE(mirror.shear());
  EXPECT_DOUBLE_EQ(mirror.scaling(), 6);

  EXPECT_TRUE(scale_transf(-1).reflect());
  // Unequal scaling along the axes counts as shear, even without skew.
  EXPECT_TRUE(restore_transf({{1, 0, 0}, {0, 2, 0}, {0, 0, 1}}, {}, 1).shear());
  EXPECT_TRUE(restore_transf({{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}, 1).singular());
}

TEST(Interval, KeepsEmptyAndUnboundedRangesApart) {
  EXPECT_EQ(-ZEQinterval(2, 5), ZEQinterval(-5, -2));
  // A default interval is empty, the identity for union.
  EXPECT_EQ(ZEQinterval() | ZEQinterval(7, 8), ZEQinterval(7, 8));
  EXPECT_TRUE((ZEQinterval() & ZEQinterval::unbounded()).empty());
  EXPECT_TRUE((ZEQinterval(0, 1) & ZEQinterval(2, 3)).empty());
  EXPECT_EQ((-ZEQinterval(interval_finite_below, 1, 0)).type(), interval_finite_above);
}
