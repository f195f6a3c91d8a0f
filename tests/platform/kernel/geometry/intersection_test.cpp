/*
 * Checks intersections, defect detection, surface extension and recognition on small shapes whose
 * answers can be worked out by hand. Bezier profiles and the walls drawn from them supply the
 * free-form cases, planes, cones, spheres and tori the analytic ones. Results are judged by count
 * and kind and then, where geometry is returned, by testing points of it against the inputs.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "kernel/checks/geometry_check.h"
#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/curve_intersection.h"
#include "kernel/geometry/extension.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/recognition.h"
#include "kernel/geometry/spl_sur.h"
#include "kernel/geometry/surface_intersection.h"

namespace {

constexpr double kPi = std::numbers::pi;
const ZEQunit_vector kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);
const ellipse kCircle({}, kZ, {10, 0, 0});

intcurve bezier(const std::vector<ZEQposition>& points) {
  // As many zeros as points, then as many ones, gives a single span over 0 to 1 of degree one less
  // than the point count.
  std::vector<double> knots(points.size(), 0);
  knots.resize(2 * points.size(), 1);
  return intcurve(bs3_curve_from_ctrlpts(static_cast<int>(points.size()) - 1, points, {}, knots));
}

/// The Bezier curve on `points`, drawn out along z.
spline wall(const std::vector<ZEQposition>& points) {
  std::vector<ZEQposition> net;
  // Each point is followed by its copy 5 higher, so the second direction is linear and z = 5 * v.
  for (const ZEQposition& p : points) net.insert(net.end(), {p, p + 5 * kZ});
  const intcurve profile = bezier(points);
  const int count = static_cast<int>(points.size());
  const double ends[] = {0, 0, 1, 1};
  return spline(bs3_surface_from_ctrlpts({count - 1, count, bs3_curve_knots(profile.cur())},
                                         {1, 2, ends}, net, {}));
}

const std::vector<ZEQposition> kArch{{0, 0, 0}, {3, 4, 0}, {7, 4, 0}, {10, 0, 0}};
// At t = 0.5 the velocity is 3 * ((2.5, 2.5) - (5, 0) + (2.5, -2.5)) = 0, which makes the cusp.
const std::vector<ZEQposition> kCusp{{0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}};

TEST(CurveIntersection, TellsCrossingsFromTouchesAndCommonStretches) {
  using Kinds = std::vector<curve_curve_rel>;
  const auto against = [](const curve& cu, const ZEQinterval& range) {
    Kinds kinds;
    // The circle is opened at -pi and pi, so the point (-10, 0) lies on its seam and must still be
    // reported once.
    for (const curve_curve_int& point : int_cur_cur(kCircle, {-kPi, kPi}, cu, range)) {
      EXPECT_TRUE(same_point(kCircle.eval_position(point.param1), cu.eval_position(point.param2)));
      kinds.push_back(point.kind);
    }
    return kinds;
  };
  const auto level = [](double y) { return straight({0, y, 0}, kX); };
  EXPECT_EQ(against(level(3), {-20, 20}), Kinds(2, cur_cur_crossing));
  EXPECT_EQ(against(level(0), {-20, 20}), Kinds(2, cur_cur_crossing)) << "through the seam";
  // The chord is only about 0.09 long here, as half of it is sqrt(100 - 9.9999 * 9.9999), about
  // 0.045. It must still count as two crossings, not a touch.
  EXPECT_EQ(against(level(9.9999), {-20, 20}), Kinds(2, cur_cur_crossing)) << "grazing";
  EXPECT_EQ(against(level(3), {0, 20}), Kinds{cur_cur_crossing});
  EXPECT_EQ(against(level(10), {-20, 20}), Kinds{cur_cur_tangent});
  EXPECT_EQ(against(straight({6, 8, 0}, {-8, 6, 0}), {-20, 21}), Kinds{cur_cur_tangent});
  EXPECT_EQ(against(level(10.001), {-20, 20}), Kinds{});
  // A common stretch is reported by its two ends.
  EXPECT_EQ(against(kCircle, {0.3, 2}), Kinds(2, cur_cur_coincident));
  // The curve starts at the centre and ends outside, so the number of crossings has to be odd.
  EXPECT_EQ(against(bezier({{0, 0, 0}, {40, 0, 0}, {-20, 5, 0}, {20, 5, 0}}), {0, 1}),
            Kinds(3, cur_cur_crossing));

  const auto common = int_cur_cur(level(0), {0, 5}, level(0), {2, 9});
  ASSERT_EQ(common.size(), 2u);
  // The ranges 0 to 5 and 2 to 9 share 2 to 5.
  EXPECT_NEAR(common[0].param1, 2, ZEQresabs);
  EXPECT_NEAR(common[1].param1, 5, ZEQresabs);
}

TEST(SurfaceIntersection, FindsEveryBranchOnBothSurfaces) {
  const plane floor({0, 0, 1}, kZ), side({3, 0, 0}, kX);
  const cone pipe({}, kZ, {10, 0, 0}), branch({}, kX, {0, 4, 0});
  const torus ring({}, kZ, 10, 3);
  const spline arch = wall(kArch);
  const plane lid({0, 0, 3}, kZ), far({0, 0, 2}, kZ);
  // The surfaces are held by reference, so they must outlive the table; it also lets the loop
  // recognise the arch by its address.
  const struct {
    const surface &a, &b;
    std::size_t count;
    curve_type type;
  } cases[] = {{floor, side, 1, straight_type},  {pipe, side, 2, straight_type},
               {pipe, floor, 1, ellipse_type},   {ring, floor, 2, ellipse_type},
               {pipe, branch, 2, intcurve_type}, {arch, floor, 1, intcurve_type},
               {ring, lid, 0, ellipse_type},     {floor, far, 0, straight_type}};
  for (const auto& [a, b, count, type] : cases) {
    SCOPED_TRACE(std::string(a.type_name()) + " and " + b.type_name());
    const auto curves = d3_sf_sf_int(a, b, {ZEQposition(-15, -15, -15), ZEQposition(15, 15, 15)});
    EXPECT_EQ(curves.size(), count);
    for (const auto& cu : curves) {
      EXPECT_EQ(cu->type(), type);
      EXPECT_EQ(cu->periodic(), type != straight_type && &a != &arch);
      // A straight has no finite range of its own to sample, so a fixed stretch is used.
      const ZEQinterval range = is_straight(*cu) ? ZEQinterval(0, 30) : cu->param_range();
      for (int i = 0; i <= 97; ++i) {
        const ZEQposition p = cu->eval_position(range.interpolate(i / 97.0));
        EXPECT_TRUE(a.test_point(p) && b.test_point(p));
      }
    }
  }
  // The plane meets the wall just along its top edge, v = 1; the curve must be found once and
  // reach both corners.
  const auto top = d3_sf_sf_int(arch, plane({0, 0, 5}, kZ), arch.bound(arch.param_range()));
  ASSERT_EQ(top.size(), 1u);
  EXPECT_TRUE(top[0]->test_point({0, 0, 5}) && top[0]->test_point({10, 0, 5}));
}

TEST(GeometryCheck, FindsEachDefectAndPassesSoundGeometry) {
  using List = check_status_list;
  EXPECT_EQ(d3_cu_check(bezier(kArch)), List{});
  EXPECT_TRUE(d3_cu_check(bezier(kCusp), {check_self_intersects}).starts_with(check_irregular));
  intcurve looped = bezier({{0, 0, 0}, {20, 10, 0}, {-10, 10, 0}, {10, 0, 0}});
  EXPECT_EQ(d3_cu_check(looped), List{check_self_intersects});
  // The curve is symmetric about t = 0.5 and crosses itself at t of about 0.113 and 0.887, so this
  // half holds only one of the two passes.
  looped.limit({0, 0.5});
  EXPECT_EQ(d3_cu_check(looped), List{});

  intcurve faulty = bezier({{0, 0, 0}, {0, 0, 0}, {7, 4, 0}, {10, 0, 0}});
  // The ends are 10 apart, so the closed mark is false, and the first two control points coincide:
  // one defect each.
  bs3_curve_set_closed(faulty.cur());
  EXPECT_EQ(d3_cu_check(faulty), (List{check_bad_closure, check_coincident_vertices}));
  EXPECT_EQ(d3_cu_check(faulty, check_fix(), {}), List{});

  EXPECT_FALSE(any_surface_errors(wall(kArch)));
  EXPECT_TRUE(any_surface_errors(wall(kCusp)));
  // At its top the parabola has radius 2.5: speed 10, second derivative 40. An offset of 1 to the
  // inner side fits, 5 folds over, and -5 goes outwards.
  const spline bent = wall({{0, 0, 0}, {5, 10, 0}, {10, 0, 0}});
  const auto offset = [&](double by) { return spline(std::make_shared<off_spl_sur>(bent, by)); };
  EXPECT_FALSE(any_surface_errors(offset(1)));
  EXPECT_FALSE(any_surface_errors(offset(-5)));
  EXPECT_TRUE(any_surface_errors(offset(5)));
}

TEST(Extension, CoversTheBoxAndKeepsTheOldRegion) {
  const intcurve profile = bezier(kArch);
  spline reversed = wall(kArch);
  reversed.negate();
  const spline originals[] = {
      reversed, spline(std::make_shared<off_spl_sur>(reversed, 0.5)),
      spline(std::make_shared<rot_spl_sur>(profile, ZEQposition(0, -90, 0), kX)),
      spline(std::make_shared<sum_spl_sur>(profile, straight({}, kZ), ZEQinterval(0, 1),
                                           ZEQinterval(0, 1)))};
  for (const spline& original : originals) {
    // The copy is grown and the original must keep its range, so the two may not share what the
    // extension changes.
    spline grown = original;
    // A periodic v starts at 0, as it needs no growth; otherwise both directions grow at both
    // ends.
    const ZEQpar_box box(ZEQinterval(-0.2, 3), ZEQinterval(original.periodic_v() ? 0 : -1, 2));
    const surface_extension result = extend_surface(grown, box);
    EXPECT_TRUE(result.reached.contains(box));
    EXPECT_EQ(result.info[0].break_order, 2);
    EXPECT_EQ(result.info[1].break_order, 0);
    EXPECT_EQ(original.param_range_u(), ZEQinterval(0, 1));
    // An offset surface is exempt because it depends on the normal of its base: a second-order
    // break there shows as a first-order one here.
    EXPECT_TRUE(grown.discontinuities_u(1).empty() || grown.kind() == off_spl_sur_id);
    for (const ZEQpar_pos uv : {ZEQpar_pos(0, 0), {0.3, 0.8}, {1, 1}}) {
      EXPECT_TRUE(same_point(grown.eval_position(uv), original.eval_position(uv), ZEQresnor));
      EXPECT_TRUE(same_vector(grown.eval_normal(uv), original.eval_normal(uv)));
    }
  }
}

TEST(Recognition, FindsTheAnalyticSurfaceUnderAPatch) {
  // The turn about a slanted axis keeps the shapes from lining up with the coordinate axes.
  const ZEQtransf placement = rotate_transf(0.7, {1, 2, 3}) * translate_transf({40, -7, 9});
  plane flat({}, kZ);
  cone pipe({}, kZ, {10, 0, 0}), funnel({}, kZ, {10, 0, 0}, 1, 0.6, 0.8);
  // The negative radius gives a hollow sphere, so the normal comparison below also checks that the
  // sense is recovered.
  sphere ball({}, -4);
  torus ring({}, kZ, 10, 3);
  for (surface* sf : std::initializer_list<surface*>{&flat, &pipe, &funnel, &ball, &ring}) {
    *sf *= placement;
    const auto found = recognise_surface(*sf, {ZEQinterval(0.1, 0.9), ZEQinterval(0, 1.2)}, 1e-6);
    ASSERT_TRUE(found) << sf->type_name();
    EXPECT_EQ(found->type(), sf->type());
    // This lies outside the patch, so agreement there shows that the whole surface was found and
    // not just a fit to the sampled region.
    const ZEQpar_pos elsewhere(1.3, -2);
    EXPECT_TRUE(found->test_point(sf->eval_position(elsewhere)));
    EXPECT_TRUE(
        same_vector(found->point_normal(sf->eval_position(elsewhere)), sf->eval_normal(elsewhere)));
  }
  // The cubic arch is no analytic shape, so nothing may be returned.
  const spline arch = wall(kArch);
  EXPECT_FALSE(recognise_surface(arch, arch.param_range(), ZEQresfit));
}

}  // namespace
