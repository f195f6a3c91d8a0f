/*
 * Checks how surfaces handed out by a `StubGeometry` arrive in the kernel, through the surface
 * importer and through the plain geometry importer. A typical test sets maps, span and options,
 * imports, and compares points at the source's (u, v) with values worked out by hand. The
 * fixture's `map` and `sameSense` describe just the latest import, so they must be read before the
 * next. Remembered offsets outlive an importer and are cleared after each test. Tests of the cone,
 * comparison and fitting helpers stand among the rest.
 */
#include <gtest/gtest.h>

#include <bit>

#include "KVORQelmGeometryImporter.h"
#include "KVORQelmSurfaceImporter.h"
#include "kernel/checks/geometry_check.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/spl_sur.h"
#include "qe_surfapproxutil.h"
#include "stub_geometry.h"
#include "toolkit/qelm/option_doc.h"

namespace {

// Starts at x = 1 and lies in the plane z = 0, so it shares no plane with the z axis; as a profile
// to spin about that axis it is bad data.
const auto kArch = bezier({{1, 0, 0}, {2, 2, 0}, {4, 2, 0}, {5, 0, 0}});

KVORConeData coneData(double radius, double halfAngle) {
  // With this sign the radius at height z is `radius` + z * tan(`halfAngle`), so a positive angle
  // widens the cone upwards.
  return {radius, halfAngle, -std::sin(halfAngle), kO, kX, kZ};
}

class SurfaceImport : public testing::Test {
 protected:
  ~SurfaceImport() override {
    // The remembered offsets are static and would otherwise carry over into the next test; they go
    // before the entities are freed.
    KVORQelmSurfaceImporter::ClearOffsetMaps();
    free_lost_entities();
  }

  // Gives null if no surface was made; the import's result is not checked here, unlike in the
  // curve tests.
  std::unique_ptr<surface> imported(const KVORIdentifier& id, double scale = 1) {
    KVORQelmSurfaceImporter importer(&source, id, true, span, KVORMorph3D(scale), ZEQresfit,
                                     makeG1);
    importer.Import();
    // Overwritten by each import, even one that makes nothing.
    map = importer.GetParamMap();
    sameSense = importer.IsSameSense();
    return importer.TakeSurface();
  }
  std::unique_ptr<surface> imported(StubGeometry::Data data, double scale = 1) {
    // Adds a new item each time, so importing the same data twice uses two identifiers. Use the
    // other overload to import one item again.
    return imported(source.add(std::move(data)), scale);
  }

  /// The point that the last import gives to the source's (u, v).
  ZEQposition pointAt(const surface& made, double u, double v) const {
    // The kernel's parameters may differ from the source's, so (u, v) goes through the last
    // import's map. Call it before importing anything else.
    const KVORPoint2D uv = map.apply({u, v});
    return made.eval_position({uv.u, uv.v});
  }

  StubGeometry source;
  // Left unset, it gives the importer no bounds.
  std::optional<Gk_Span> span;
  bool makeG1 = false;
  Gk_BiLinMap map;
  bool sameSense = true;
};

TEST_F(SurfaceImport, KeepsTheSourcesParametersAtTheTargetsScale) {
  // `a` is the source's u and `b` its v throughout the table. `taper` is the cone's radius at u =
  // `a`, about 1.77, and `ring` the distance of the tube's point from the z axis, about 5.96.
  const double a = 0.3, b = 0.7, h = 0.4, c = std::cos(b), s = std::sin(b);
  const double taper = 2 * (1 - a * std::sin(h)), ring = 5 + std::cos(a);
  // The normal -y makes the circle (5 + cos t, 0, sin t), so spinning it about z gives the same
  // ring as the torus, turned the other way.
  const auto circle = source.add(KVORCircleData{1, 5 * kX, kX, -kY});
  const std::pair<StubGeometry::Data, ZEQvector> cases[] = {
      {KVORPlaneData{kZ, 2 * kX, kZ}, {2 * a, 2 * b, 1}},
      {KVORCylinderData{2, kO, kX, kZ}, {2 * c, 2 * s, -2 * a}},
      {coneData(2, h), {taper * c, taper * s, -2 * a * std::cos(h)}},
      {KVORSphereData{1, kO, kX, kZ}, {std::cos(a) * c, -std::cos(a) * s, std::sin(a)}},
      {KVORTorusData{5, 1, KVORToroidalType::Doughnut, kO, kX, kZ},
       {ring * c, -ring * s, std::sin(a)}},
      {wall(bezier({kO, kX})), {a, 0, b}},
      {KVORRevolvedData{kO, kZ, circle}, {ring * c, ring * s, std::sin(a)}},
      {KVORExtrudedData{3 * kY, circle}, {ring, 3 * b, std::sin(a)}},
  };
  for (const bool withSpan : {false, true}) {
    // The point (0.3, 0.7) lies inside this span, so the bounds may not change where it lands.
    if (withSpan) span = Gk_Span(Gk_Domain(0.1, 0.9), Gk_Domain(0.5, 2));
    for (const auto& [data, expected] : cases) {
      const auto made = imported(data, 25.4);
      ASSERT_TRUE(made) << data.index();
      // The expected values are in the source's unit, so a single factor of 25.4 serves all kinds.
      EXPECT_TRUE(same_point(pointAt(*made, a, b), ZEQposition(25.4 * expected))) << data.index();
    }
  }
}

TEST_F(SurfaceImport, ASweptLineKeepsItsOwnParameters) {
  const KVORScopedOption exact(Qe_OptionDoc::ApproximateSurf, false);
  source.curveMap = {2, 1};
  span = Gk_Span(Gk_Domain(0, 1), Gk_Domain(0, 1));
  const auto made = imported(KVORExtrudedData{kZ, source.add(KVORLineData{kO, kX})});
  // The line's map takes u = 0.5 to 2 * 0.5 + 1 = 2, which is its x, and v = 1 is one length of
  // the sweep along z.
  EXPECT_TRUE(same_point(pointAt(*made, 0.5, 1), {2, 0, 1}));
}

TEST_F(SurfaceImport, SenseFollowsTheSourceAndATorusItsMap) {
  const KVORTorusData lemon{1, 2, KVORToroidalType::Lemon, kO, kX, kZ};
  // A lemon torus, whose minor radius exceeds its major one, is held with a negative major radius.
  EXPECT_EQ(static_cast<torus&>(*imported(lemon)).major_radius, -1);
  EXPECT_TRUE(sameSense);
  // Swapping u and v turns the normal round, and for a torus that shows in the sense.
  source.surfaceMap = Gk_BiLinMap::crossed({}, {});
  imported(lemon);
  EXPECT_FALSE(sameSense);
  source.surfaceSense = false;
  // The crossed map is still set. If it turned the plane's sense too, the two turns would cancel
  // and give true, so the plane follows just the source.
  imported(KVORPlaneData{kO, kX, kZ});
  EXPECT_FALSE(sameSense);
}

TEST_F(SurfaceImport, AConeKeepsItsApexOnBothRoads) {
  KVORQelmGeometryImporter plain(&source, 1);
  for (const double h : {0.4, -0.4}) {
    // Radius 0 puts the apex at the cone's own origin; 5e-4 puts it about 0.0012 away, near enough
    // to be lost by careless rounding.
    for (const double radius : {0.0, 5e-4}) {
      const auto id = source.add(coneData(radius, h));
      cone viaPlain;
      ASSERT_TRUE(plain.ConvertCone(id, viaPlain).IsSuccess());
      // The braced list holds copies of both cones, so the surface returned by `imported` may go
      // away before the loop runs.
      for (const cone& made : {static_cast<cone&>(*imported(id)), viaPlain}) {
        EXPECT_TRUE(same_point(made.get_apex(), {0, 0, -radius / std::tan(h)}));
        // Three units from the origin on the widening side the radius has grown by 3 * tan(0.4),
        // about 1.27. `copysign` picks that side, below for the negative angle.
        EXPECT_TRUE(made.test_point({radius + 3 * std::tan(std::abs(h)), 0, std::copysign(3, h)}));
      }
    }
  }
}

TEST_F(SurfaceImport, OptionsBoundAPlaneTurnACylinderAndLengthenASpunLine) {
  const KVORInternalOptionManager::Snapshot options;
  Qe_OptionDoc::PlaneBound.SetValue(100.0);
  EXPECT_EQ(imported(KVORPlaneData{kO, kX, kZ})->param_range(),
            ZEQpar_box(ZEQinterval(0, 100), ZEQinterval(0, 100)));

  for (const bool turn : {false, true}) {
    Qe_OptionDoc::CheckConeAxisDirection.SetValue(turn);
    const auto made = imported(KVORCylinderData{2, kO, kX, kZ});
    // Turning reverses the stored axis and nothing else: the point at (1, 0) and the outward
    // normal there must come out the same both times.
    EXPECT_EQ(static_cast<const cone&>(*made).base.normal.z, turn ? -1 : 1);
    EXPECT_TRUE(same_point(made->eval_position({1, 0}), {2, 0, -2}));
    EXPECT_TRUE(same_vector(made->eval_normal({1, 0}), {1, 0, 0}));
  }

  Qe_OptionDoc::UseInfiniteCurveDomain.SetValue(true);
  KVORRevolvedData spun;
  spun.axis = kZ;
  spun.profile = source.add(KVORLineData{kX, kZ});
  const auto endless = imported(spun);
  // The profile is a line along z, so u is the height. The point (0, 1, 7) is a quarter turn round
  // from the profile and must still give u = 7.
  EXPECT_EQ(endless->param_range_u(), ZEQinterval(-10000, 10000));
  EXPECT_NEAR(endless->param({0, 1, 7}).u, 7, 1e-9);
}

TEST_F(SurfaceImport, MakesNothingOfBadDataOnBothRoads) {
  auto miscounted = wall(kArch), overflowing = wall(kArch);
  miscounted.uCount = -4;
  // Each multiplicity fits an int but their sum does not, so counting knots must not simply add
  // them.
  overflowing.uMultiplicities = {INT_MAX, INT_MAX};
  // Besides missing numbers there are directions that do not span a frame, such as a reference
  // along the normal, and sweeps that cover no proper surface: a line along itself, or a circle
  // within its own plane.
  const StubGeometry::Data bad[] = {KVORPlaneData{kO, kZ, kZ},
                                    KVORPlaneData{kO, kX, kO},
                                    KVORCylinderData{0, kO, kX, kZ},
                                    coneData(0, 0),
                                    coneData(1, NAN),
                                    KVORSphereData{NAN, kO, kX, kZ},
                                    KVORTorusData{5, 1, {}, kO, kO, kZ},
                                    miscounted,
                                    overflowing,
                                    KVORNurbsSurfaceData{},
                                    KVORExtrudedData{kX, source.add(KVORLineData{kO, kX})},
                                    KVORExtrudedData{kX, source.add(KVORCircleData{1, kO, kX, kZ})},
                                    KVORRevolvedData{kO, kZ, source.add(kArch)}};
  // `asNurbs` stays empty in this test, so falling back on NURBS cannot rescue an item; an empty
  // net is itself one of the cases.
  KVORQelmGeometryImporter plain(&source, 1);
  for (const auto& data : bad) {
    SURFACE* made = nullptr;
    EXPECT_FALSE(imported(data)) << &data - bad;
    // The plain importer reports failure and must leave the pointer null, while the surface
    // importer just gives no surface.
    EXPECT_TRUE(plain.ConvertSurface(source.add(data), made).IsFailure() && !made) << &data - bad;
  }
}

TEST_F(SurfaceImport, FallsBackOnNurbs) {
  source.asNurbs = wall(kArch);
  // A line without direction, so neither a spin nor a sweep can be built on it.
  const auto noCurve = source.add(KVORLineData{kO, kO});
  const auto first = source.add(KVOROffsetData{});
  // Makes a loop of two offsets, each the base of the other. The first needs its identifier before
  // its data can be written, hence the two steps. Following bases without end would hang here.
  StubGeometry::dataOf(first) = KVOROffsetData{1, source.add(KVOROffsetData{1, first})};
  // The last case moves a cone of radius 1 inwards by 2, past its own axis. Each case must give
  // the `asNurbs` net instead.
  const StubGeometry::Data unusable[] = {KVORRevolvedData{kO, kZ, noCurve},
                                         KVORExtrudedData{kZ, noCurve},
                                         KVOROffsetData{1, source.add(KVORPlaneData{kO, kO, kZ})},
                                         KVOROffsetData{-2, source.add(coneData(1, 0.4))}};
  for (const auto& data : unusable)
    EXPECT_TRUE(SUR_is_exact_spline(*imported(data))) << &data - unusable;
  EXPECT_TRUE(SUR_is_exact_spline(*imported(first)));
}

TEST_F(SurfaceImport, AnOffsetOfAnAnalyticSurfaceIsExactAndKeepsTheSourcesParameters) {
  const double a = 0.3, b = 0.7, scale = 25.4;
  const StubGeometry::Data bases[] = {
      KVORPlaneData{kZ, 2 * kX, kZ}, KVORCylinderData{2, kO, kX, kZ}, coneData(2, 0.4),
      KVORSphereData{1, kO, kX, kZ}, KVORTorusData{5, 1, KVORToroidalType::Doughnut, kO, kX, kZ}};
  for (const auto& data : bases) {
    for (const double distance : {0.5, -0.25}) {
      const auto base = source.add(data);
      const auto onBase = imported(base, scale);
      const KVORPoint2D uv = map.apply({a, b});
      // The kernel's normal, turned if the import reversed the sense, is the source's normal,
      // along which the offset is measured.
      const ZEQvector along = (sameSense ? 1 : -1) * onBase->eval_normal({uv.u, uv.v});
      // Worked out before the offset is imported, because that import replaces `map` and
      // `sameSense`.
      const ZEQposition expected = pointAt(*onBase, a, b) + scale * distance * along;

      const auto made = imported(KVOROffsetData{distance, base}, scale);
      ASSERT_TRUE(made) << data.index();
      EXPECT_EQ(made->type(), onBase->type()) << data.index();
      EXPECT_LT((pointAt(*made, a, b) - expected).len(), 1e-9) << data.index();
      // The result is of the base's own analytic type, so it is not remembered as an offset of
      // something else.
      EXPECT_FALSE(KVORQelmSurfaceImporter::FindOffsetBase(made.get()));
    }
  }
}

// The exact offset of a plane keeps the base plane's kernel parameters, and the offset's map is
// the base's composed after the offset's own; so no derivative needs rescaling. The figures here
// come from the source's definitions alone: the offset's data parameters are its base's, and the
// base is O + s X + t (N x X) there.
TEST_F(SurfaceImport, AnOffsetOfAPlaneLiesWhereTheSourcePutsItWhateverTheUnitsAndTheMaps) {
  const KVORPoint3D origin{1, 2, 3};
  // Besides the unit vector there are references of length 2 and 0.5, which show whether the
  // length still sets the speed in both directions.
  const KVORPoint3D references[] = {kX, 2 * kX, KVORPoint3D{0.3, 0.4, 0}};
  const Gk_BiLinMap maps[] = {Gk_BiLinMap(), Gk_BiLinMap::straight({2, 1}, {3, -1}),
                              Gk_BiLinMap::crossed({-1, 0.5}, {2, 0})};
  const KVORPoint2D samples[] = {{0.3, 0.7}, {1.1, -0.4}, {-2, 1.5}};
  for (const double scale : {1.0, 25.4}) {
    for (const KVORPoint3D& reference : references) {
      // Taken by reference, as the trace below finds a map's number by subtracting addresses; a
      // copy would break that.
      for (const Gk_BiLinMap& baseMap : maps) {
        // The offset's own map: its base's, as a model file gives it, or another.
        const Gk_BiLinMap offsetMaps[] = {baseMap, maps[0], maps[1]};
        for (const Gk_BiLinMap& offsetMap : offsetMaps) {
          for (const double distance : {0.5, -0.25}) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << scale << ", reference " << reference.x << " " << reference.y
                         << ", maps " << &baseMap - maps << " and " << &offsetMap - offsetMaps
                         << ", distance " << distance);
            const auto base = source.add(KVORPlaneData{origin, reference, kZ});
            const auto offset = source.add(KVOROffsetData{distance, base});
            // Replaces the whole table, so entries for earlier items are dropped and just these
            // two surfaces have maps of their own.
            source.surfaceMaps = {{base.GetNativeEntity(), baseMap},
                                  {offset.GetNativeEntity(), offsetMap}};
            const auto made = imported(offset, scale);
            ASSERT_TRUE(made);
            EXPECT_TRUE(is_plane(*made));
            for (const KVORPoint2D& uv : samples) {
              // Only the offset's map enters the expected point, so changing `baseMap` may not
              // move it. With map 1, (0.3, 0.7) gives s = 2 * 0.3 + 1 = 1.6 and t = 3 * 0.7 - 1 =
              // 1.1; for reference x, distance 0.5 and scale 1 the point is (2.6, 3.1, 3.5).
              const KVORPoint2D st = offsetMap.apply(uv);
              // This is z cross `reference`: a quarter turn within the plane, of the same length.
              const KVORPoint3D across{-reference.y, reference.x, 0};
              const KVORPoint3D expected =
                  scale * (origin + st.u * reference + st.v * across + distance * kZ);
              const ZEQposition got = pointAt(*made, uv.u, uv.v);
              // The bound grows with the scale: 1e-10 at 1 and 2.54e-9 at 25.4.
              EXPECT_LT((got - ZEQposition(expected.x, expected.y, expected.z)).len(),
                        1e-12 * scale * 100)
                  << uv.u << " " << uv.v;
            }
          }
        }
      }
    }
  }
}

TEST_F(SurfaceImport, AnOffsetFollowsItsBasesOwnNormalAndIsRemembered) {
  source.surfaceSense = false;
  const auto made = imported(KVOROffsetData{0.5, source.add(wall(bezier({kO, kX})))}, 2);
  // The wall's own normal is x cross z = -y, and the source's sense turns it to +y. So the point
  // (2, 0, 2) moves by 0.5 * 2 = 1 to y = 1.
  EXPECT_TRUE(same_point(pointAt(*made, 1, 1), {2, 1, 2}));

  const auto found = KVORQelmSurfaceImporter::FindOffsetBase(made.get());
  ASSERT_TRUE(found);
  // Measured along the kernel's normal, which is -y here, and in the target's unit: hence -1 and
  // not 0.5.
  EXPECT_EQ(found->distance, -1);
  // A separately built offset of the same base and distance is found too, so the lookup goes by
  // equality and not by address.
  const spline equal(std::make_shared<off_spl_sur>(*found->base, -1));
  EXPECT_TRUE(KVORQelmSurfaceImporter::FindOffsetBase(&equal));
  EXPECT_FALSE(KVORQelmSurfaceImporter::FindOffsetBase(found->base.get()));
  KVORQelmSurfaceImporter::ClearOffsetMaps();
  EXPECT_FALSE(KVORQelmSurfaceImporter::FindOffsetBase(made.get()));
}

TEST_F(SurfaceImport, RepairsNetsAsTheOptionsSay) {
  const auto doubled = wall(bezier({kO, kO, kX, kY}));
  // The ends are 1e-4 apart although the net is marked as closed, which it becomes in the kernel
  // just with the repair on.
  auto gaping = wall(bezier({kO, {2, 2, 0}, {-2, 2, 0}, 1e-4 * kX}));
  gaping.uClosure = KVORClosureType::Closed;
  // Asks for v up to 1.5, while the nets end at 1.
  span = Gk_Span(Gk_Domain(0, 1), Gk_Domain(0, 1.5));
  for (const bool on : {false, true}) {
    const KVORScopedOption coincidence(Qe_OptionDoc::FixCntrlPtCoincidence, on);
    const KVORScopedOption closure(Qe_OptionDoc::FixBadSurfaceClosure, on);
    const KVORScopedOption resurface(Qe_OptionDoc::DoSplineResurface, on ? 2 : 1);
    makeG1 = on;
    // Each expectation compares with `on`, so it checks both that the repair works and that
    // nothing is mended without it.
    EXPECT_EQ(d3_sf_check(*imported(doubled), {check_coincident_vertices}).empty(), on);
    EXPECT_EQ(imported(gaping)->closed_u(), on);
    EXPECT_EQ(imported(wall(kArch))->param_range_v().contains(1.5), on);
    // The derivatives along u are taken on both sides of the joint at u = 1, where they differ by
    // about 0.01 radians unless `makeG1` smooths them.
    const auto creased = imported(wall(kinked(5e-4)));
    EXPECT_EQ(parallel(creased->evaluate({1, 0.5}, 1).du,
                       creased->evaluate({1, 0.5}, 1, evaluate_surface_below_below).du),
              on);
  }
}

TEST_F(SurfaceImport, ANetIsPlacedPointForPointAndNoCoordinateStaysMinusZero) {
  // Placing adds the translation last, which turns -0 into +0 at any scale, the identity's too.
  const auto data = wall(bezier({{-0.0, 3, -0.0}, {1, -0.0, 2.5}, {-4, 0.1, -0.0}}));
  for (const double scale : {1.0, 25.4}) {
    const auto made = imported(data, scale);
    ASSERT_TRUE(made);
    const bspline::Surface& net = static_cast<const spline&>(*made).sur()->get_sur();
    // Guards the indexing below: a net that gained or lost points would no longer match the source
    // one for one.
    ASSERT_EQ(net.count(0) * net.count(1), std::ssize(data.points));
    for (int i = 0; i < net.count(0); ++i) {
      for (int j = 0; j < net.count(1); ++j) {
        // v runs fastest in the source's list. The name hides the fixture's `source` within this
        // loop.
        const KVORPoint3D& source = data.points[i * net.count(1) + j];
        const bspline::Vec placed = net.point(i, j);
        const std::pair<double, double> coordinates[] = {
            {placed.x, source.x}, {placed.y, source.y}, {placed.z, source.z}};
        for (const auto& [made, given] : coordinates) {
          // Compares bits because -0.0 == 0.0 holds for doubles and would hide the sign. It also
          // demands the exact product, with no rounding beyond that of scale * given.
          EXPECT_EQ(std::bit_cast<std::uint64_t>(made),
                    std::bit_cast<std::uint64_t>(scale * given + 0.0))
              << scale << ": " << i << ", " << j;
        }
      }
    }
  }
}

TEST_F(SurfaceImport, ThePlainRoadSharesScalesAndSmoothsSurfaces) {
  KVORQelmGeometryImporter plain(&source, 2);
  const auto id = source.add(wall(kinked(2e-4)));
  SURFACE *first = nullptr, *second = nullptr;
  // Both calls must run, so that both pointers are filled; the same identifier must give one
  // shared entity.
  ASSERT_TRUE((plain.ConvertSurface(id, first) & plain.ConvertSurface(id, second)).IsSuccess());
  EXPECT_EQ(first, second);
  // Left alone, the joint would sit at y = 2 * 2e-4 = 4e-4. Smoothing brings it to y = 0, while x
  // = 1.1 and z = 1 are doubled.
  EXPECT_TRUE(same_point(first->equation().eval_position({1, 1}), {2.2, 0, 2}));
  // Once is enough, as both pointers name the same entity.
  first->lose();
}

TEST(MakeCone, HoldsTheProfileAndFollowsTheNormal) {
  const straight axis({0, 0, 1}, {0, 0, 1});
  // In turn: parallel to the axis, which makes a cylinder; widening upwards; slightly narrowing;
  // widening downwards; starting on the axis; and crossing it, so that the point used lies beyond
  // the apex.
  const straight profiles[] = {{{2, 0, 0}, {0, 0, -1}},   {{2, 0, 0}, {1, 0, 2}},
                               {{2, 0, 9}, {-0.1, 0, 2}}, {{2, 0, 0}, {1, 0, -2}},
                               {{0, 0, 0}, {1, 0, 1}},    {{-1, 0, 0}, {1, 0, 1}}};
  for (const straight& profile : profiles) {
    for (const double side : {1, -1}) {
      // Perpendicular to the profile within the plane y = 0; `side` asks for a surface facing
      // either way.
      const ZEQvector normal = side * cross(profile.direction, {0, 1, 0});
      const auto made =
          Qe_SurfApproxUtil::makeCone(&axis, &profile, profile.eval_position(3), normal);
      ASSERT_TRUE(made);
      // The cone was made from the point at 3, so testing at 4 shows that it holds the line and
      // not just that point.
      EXPECT_TRUE(made->test_point(profile.eval_position(4))) << &profile - profiles;
      EXPECT_TRUE(same_vector(made->point_normal(profile.eval_position(4)), normal))
          << &profile - profiles;
    }
  }
  // The first line shares no plane with the axis, and the second is perpendicular to it and would
  // sweep a flat disc; neither gives a cone.
  for (const straight& other : {straight({2, 0, 0}, {0, 1, 1}), straight({2, 0, 0}, {1, 0, 0})}) {
    EXPECT_FALSE(Qe_SurfApproxUtil::makeCone(&axis, &other, other.root_point, {1, 0, 0}));
  }
}

TEST(IsSameSurface, LooksPastHowASurfaceIsGiven) {
  const ZEQunit_vector up(0, 0, 1);
  const cone funnel({}, up, {2, 0, 0}, 1, 0.6, 0.8);
  // The funnel's radius grows by 0.6 / 0.8 = 0.75 per unit of height, from 2 to 2 + 4 * 0.75 = 5
  // at z = 4. The second cone starts there with its axis reversed and narrows towards the funnel's
  // base.
  EXPECT_TRUE(IsSameSurface(funnel, cone({0, 0, 4}, -up, {0, 5, 0}, 1, -0.6, 0.8)));
  // Radius 2 at z = 4 is the same shape moved up, so it is another surface.
  EXPECT_FALSE(IsSameSurface(funnel, cone({0, 0, 4}, up, {2, 0, 0}, 1, 0.6, 0.8)));
  EXPECT_TRUE(IsSameSurface(plane({}, up), plane({3, 4, 0}, up)));
  // A plane's normal counts, while a torus keeps its outward normal when its axis is turned over.
  EXPECT_FALSE(IsSameSurface(plane({}, up), plane({}, -up)));
  EXPECT_TRUE(IsSameSurface(torus({}, up, 5, 1), torus({}, -up, 5, 1)));
}

TEST_F(SurfaceImport, AnApproximationKeepsPointsAndNormal) {
  const auto base = imported(wall(kArch));
  // Gives the base a reversed sense, which the fit must carry through the offset.
  base->negate();
  const spline offset(std::make_shared<off_spl_sur>(*base, 0.2));
  spline fitted;
  ApproximateSplineSurface(offset, fitted, nullptr);
  ASSERT_TRUE(fitted.exact());
  EXPECT_TRUE(
      same_point(fitted.eval_position({0.3, 0.6}), offset.eval_position({0.3, 0.6}), ZEQresfit));
  // Points alone would also match a fit that faces the other way; there this product would be near
  // -1.
  EXPECT_GT(dot(fitted.eval_normal({0.3, 0.6}), offset.eval_normal({0.3, 0.6})), 0.99);
}

}  // namespace
