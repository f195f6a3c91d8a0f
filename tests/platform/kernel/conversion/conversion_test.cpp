/*
 * Converts solids to splines and back, converts them to quintic splines, and resurfaces a spline
 * face that has a cusp near or inside it. The two conversion tests run over the same bodies from
 * solids() and measure each one before it is changed in place, since the original shape is gone
 * afterwards. The list of geometry types records what the way back has to restore.
 */
#include <gtest/gtest.h>

#include "kernel/checks/geometry_check.h"
#include "kernel/edits/convert.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/measure.h"
#include "kernel/topology/walk.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"
#include "support/kernel/scratch.h"

namespace {

using Conversion = ScratchEntities;
using Resurfacing = ScratchEntities;

// Nine bodies: trace index 0 is the box, 1 to 4 are the round shapes with seams, 5 to 8 the same
// without.
std::vector<BODY*> solids() {
  const build::Placed placed;
  std::vector<BODY*> bodies{build::box({0, 0, 0}, {3, 4, 5})};
  for (const build::Seams seams : {build::Seams::with, build::Seams::without}) {
    bodies.insert(bodies.end(), {build::cylinder(5, 10, seams), build::cone(5, 10, seams),
                                 build::sphere(5, seams), build::torus(10, 3, seams)});
  }
  return bodies;
}

// Faces come first, then edges. Comparing two such lists therefore also compares the order in
// which the body is walked. An edge without a curve has no equation to ask and is left out.
std::vector<int> geometryTypes(const BODY* body) {
  std::vector<int> types;
  for (const FACE* face : facesOf(body)) types.push_back(face->geometry()->equation().type());
  for (const EDGE* edge : edgesOf(body)) {
    if (edge->geometry()) types.push_back(edge->geometry()->equation().type());
  }
  return types;
}

TEST_F(Conversion, ToSplinesAndBackKeepsTheSolid) {
  int index = 0;
  for (BODY* body : solids()) {
    SCOPED_TRACE(index++);
    const double volume = ent_volume(body);
    const std::vector<int> analytic = geometryTypes(body);

    ASSERT_TRUE(api_convert_to_spline(body).ok());
    for (const int type : geometryTypes(body))
      EXPECT_TRUE(type == spline_type || type == intcurve_type);
    for (const EDGE* edge : edgesOf(body)) EXPECT_FALSE(is_TEDGE(edge));
    EXPECT_TRUE(checksClean(body));
    EXPECT_NEAR(ent_volume(body), volume, 1e-6 * volume);

    ASSERT_TRUE(api_simplify_entity(body).ok());
    EXPECT_EQ(geometryTypes(body), analytic);
    EXPECT_TRUE(checksClean(body));
    EXPECT_NEAR(ent_volume(body), volume, 1e-6 * volume);
  }
}

TEST_F(Conversion, QuinticsArePolynomialAndWithinTheTolerance) {
  constexpr double kTolerance = 1e-3;
  int index = 0;
  for (BODY* body : solids()) {
    SCOPED_TRACE(index++);
    const double volume = ent_volume(body), area = ent_area_prop(body);
    sg_convert_to_spline_quintic_nub(body, kTolerance);
    for (const FACE* face : facesOf(body)) {
      const bspline::Surface& net = as<SPLINE>(face->geometry())->equation().sur()->get_sur();
      EXPECT_TRUE(!net.rational() && net.degree(0) == 5 && net.degree(1) == 5);
    }
    EXPECT_TRUE(checksClean(body));
    // A boundary that moves by up to the tolerance changes the volume by about area times
    // tolerance at most: for the box, 94 * 0.001 = 0.094.
    EXPECT_NEAR(ent_volume(body), volume, area * kTolerance);
  }
}

TEST_F(Resurfacing, CutsOffAFoldBesideTheFaceAndFailsOnOneInside) {
  // The profile has a cusp at u = 0.5.
  const ZEQposition net[] = {{0, 0, 0},  {0, 0, 5},  {10, 10, 0}, {10, 10, 5},
                             {0, 10, 0}, {0, 10, 5}, {10, 0, 0},  {10, 0, 5}};
  // With these knots the profile is one cubic Bezier piece. Its derivative at 0.5 is 3/4 of (P2 +
  // P3 - P0 - P1), which is zero in x and in y, hence the cusp.
  const double cubic[] = {0, 0, 0, 0, 1, 1, 1, 1}, linear[] = {0, 0, 1, 1};
  const spline folded(bs3_surface_from_ctrlpts({3, 4, cubic}, {1, 2, linear}, net, {}));

  // The face ends at u = 0.4, so the cusp lies on its surface but outside its boundary.
  FACE* beside = build::firstFace(build::patch(folded, {ZEQinterval(0, 0.4), ZEQinterval(0, 1)}));
  const double area = ent_area_prop(beside);
  ASSERT_TRUE(api_spline_resurface(beside).ok());
  EXPECT_FALSE(any_surface_errors(beside->geometry()->equation()));
  EXPECT_NEAR(ent_area_prop(beside), area, 1e-5);

  FACE* across = build::firstFace(build::patch(folded, folded.param_range()));
  const SURFACE* before = across->geometry();
  EXPECT_FALSE(api_spline_resurface(across).ok());
  // A failed call has to leave the face with the very same SURFACE object.
  EXPECT_EQ(across->geometry(), before);
}

}  // namespace
